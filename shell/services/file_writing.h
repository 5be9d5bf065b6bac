#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "services/unique_fd.h"

namespace tessmora::services {

// Both take a resolved, checked path. Its folders are opened one by one without following symbolic links and the
// file is reached through the folder's descriptor, so a link that a local process swaps in after the check cannot
// redirect the write: it then fails, or replaces the link itself.

// Runs `change`, the step that changes what the file holds (the rename of a replace, the emptying of a file written
// in place), only while the page that asked for the write is still the page shown, and holds off a new page while
// it runs; false, and nothing run, once that page is gone. Without one, every change runs.
using ChangeGate = std::function<bool(const std::function<void()>& change)>;

// Opens the file for streamed writing, created when it is missing and emptied (through `gate`) when it is present. A
// link at the file's own name is refused, and so is anything but a regular file (a pipe, a device, a socket),
// without waiting.
std::expected<UniqueFd, std::string> openForWriting(const std::filesystem::path& path, const ChangeGate& gate = {});

// Writes every byte, continuing after short writes. Failures name the path and the system's error.
std::expected<void, std::string> writeAll(const UniqueFd& file, std::span<const std::uint8_t> bytes,
                                          const std::filesystem::path& path);

// The file that a replace took the place of, held open by its owner. Freeing a large file's blocks takes the system
// tens of milliseconds; held here, that happens when the owner drops it, after the caller has reported the save,
// instead of inside the rename.
struct ReplacedFile {
    UniqueFd held{-1};
};

// Replaces the file as careful editors do: a new temporary file in the same folder takes every byte, the mode of
// the file it replaces (never its setuid and setgid bits) and, where the process may set them, its owner and
// group; it reaches the disk and is then renamed over the file in one step, through `gate`. The file holds exactly
// `bytes` afterwards; a write that fails anywhere, or whose page is gone before the rename, leaves the earlier file
// whole and no temporary file behind. Only a regular file (or nothing) is replaced.
//
// Where a new file cannot take the place of the old one without changing what it is (it has other names, which
// would keep the old bytes, or its folder takes no new file) the file is written in place instead: emptied through
// `gate`, written and put on the disk. A write that fails then may leave it partly written.
std::expected<ReplacedFile, std::string> writeWholeFile(const std::filesystem::path& path,
                                                        std::span<const std::uint8_t> bytes,
                                                        const ChangeGate& gate = {});

}  // namespace tessmora::services
