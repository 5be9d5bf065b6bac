/*
 * Takes half the byte count in whole MiB, rounded down, and caps it before narrowing, so the cast
 * to 32 bits loses nothing.
 */
#include "recovery/memory_limit.h"

#include <algorithm>

namespace tessmora::recovery {

std::uint32_t webContentMemoryLimit(std::uint64_t physicalBytes) {
    constexpr std::uint64_t mebibyte = 1024 * 1024;
    constexpr std::uint64_t cap = 3072;
    return static_cast<std::uint32_t>(std::min(physicalBytes / 2 / mebibyte, cap));
}

}  // namespace tessmora::recovery
