#pragma once

#include <cstdint>

namespace tessmora::recovery {

// The memory the web content process may take before it is ended, in MiB: half the machine's memory, and no more
// than 3 GiB, WebKit's own cap. The studio needs about 1 GiB for a batch of its largest photos, so this is met only
// by work that cannot fit, which is then ended cleanly (and the studio loaded again) before the machine swaps or
// the kernel picks a process to kill.
std::uint32_t webContentMemoryLimit(std::uint64_t physicalBytes);

}  // namespace tessmora::recovery
