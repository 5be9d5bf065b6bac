#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "services/unique_fd.h"

namespace tessmora::drop {

// Files above this size reach the page with their size only; the studio refuses them unread.
inline constexpr std::uint64_t readableSizeLimit = 33'554'432;

// What the page learns about one dropped entry.
struct DroppedFile {
    std::string name;
    std::uint64_t size;
    std::int64_t lastModified;  // milliseconds since the Unix epoch, as File.lastModified
    std::string mediaType;      // from the name's extension, or empty
};

// One dropped entry as the drop happens: its description and, for a regular file within the size limit, the file
// opened then. The page's reads come later, at a moment the page chooses, and are served from this open file, so
// whatever a local process puts at the path meanwhile (a link to another file, a pipe) is never read.
struct OpenedEntry {
    DroppedFile file;
    std::optional<services::UniqueFd> content;
};

// Opens a dropped path (O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC; only a regular file is kept). An entry that cannot be
// opened so (a folder, a link, a pipe, a file without read permission or gone since) is still described, by its
// name, with no content: the page reads it as a file that cannot be read. A file above the size limit is described
// without being opened.
OpenedEntry openDroppedEntry(const std::filesystem::path& path);

}  // namespace tessmora::drop
