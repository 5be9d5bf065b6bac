#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "services/unique_fd.h"

namespace tessmora::services {

// Both take a resolved, checked path. Its folders are opened one by one without following symbolic links and the
// file is reached through the folder's descriptor, so a link that a local process swaps in after the check cannot
// redirect the write: it then fails, or replaces the link itself.

// Opens the file for streamed writing, created when it is missing and emptied when it is present. A link at the
// file's own name is refused, and so is anything but a regular file (a pipe, a device, a socket), without waiting.
std::expected<UniqueFd, std::string> openForWriting(const std::filesystem::path& path);

// Writes every byte, continuing after short writes. Failures name the path and the system's error.
std::expected<void, std::string> writeAll(const UniqueFd& file, std::span<const std::uint8_t> bytes,
                                          const std::filesystem::path& path);

// The file that a replace took the place of, held open by its owner. Freeing a large file's blocks takes the system
// tens of milliseconds; held here, that happens when the owner drops it, after the caller has reported the save,
// instead of inside the rename.
struct ReplacedFile {
    UniqueFd held{-1};
};

// Replaces the file as careful editors do: a new temporary file in the same folder takes every byte and the mode of
// the file it replaces, reaches the disk, and is then renamed over the file in one step. The file holds exactly
// `bytes` afterwards; a write that fails anywhere leaves the earlier file whole and no temporary file behind. Only
// a regular file (or nothing) is replaced.
std::expected<ReplacedFile, std::string> writeWholeFile(const std::filesystem::path& path,
                                                        std::span<const std::uint8_t> bytes);

}  // namespace tessmora::services
