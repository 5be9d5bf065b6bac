#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge_contract.h"
#include "services/unique_fd.h"

namespace tessmora::drop {

// Files above this size reach the page with their size only; the studio refuses them unread.
inline constexpr std::uint64_t readableSizeLimit = contract::fileByteLimit;

// What the page learns about one dropped entry.
struct DroppedFile {
    std::string name;
    std::uint64_t size;
    std::int64_t lastModified;  // milliseconds since the Unix epoch, as File.lastModified
    std::string mediaType;      // from the name's extension, or empty
};

// A dropped entry is a file (whatever the shell could open of it), a folder it opened and listed, or, inside such a
// folder, something that is no regular file (a folder, a link, a pipe), which is named only.
enum class EntryKind { file, folder, other };

// One dropped entry as the drop happens: its description and, for a regular file within the size limit, the file
// opened then. The page's reads come later, at a moment the page chooses, and are served from this open file, so
// whatever a local process puts at the path meanwhile (a link to another file, a pipe) is never read.
struct OpenedEntry {
    EntryKind kind = EntryKind::file;
    DroppedFile file;
    std::optional<services::UniqueFd> content;
    // A folder's entries one level down, in byte order of their names: regular files and others.
    std::vector<OpenedEntry> entries;
};

// Opens a dropped path as a file (O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC; only a regular file is kept). An entry that
// cannot be opened so (a folder, a link, a pipe, a file without read permission or gone since) is still described,
// by its name, with no content: the page reads it as a file that cannot be read. A file above the size limit is
// described without being opened.
OpenedEntry openDroppedEntry(const std::filesystem::path& path);

// Whether a folder's entry is named as an image the studio imports (the contract's extensions, letter case aside).
bool isFolderImageName(std::string_view name);

// Opens the entries of one drop as it happens, holding at most `maxOpenFiles` files open in all, so that a drop of
// thousands of files, or of a huge folder, takes a bounded number of descriptors: the files past the bound are
// described only.
class DropOpener {
  public:
    explicit DropOpener(std::size_t maxOpenFiles) : left_(maxOpenFiles) {}

    // A folder (itself, never through a link) is opened and listed one level deep: at most the contract's entry
    // limit of its entries are looked at, each without following links; of its regular files, those named as
    // images within the size limit are opened (from the folder, O_NOFOLLOW), in byte order of their names as far
    // as the bound allows. Anything else as openDroppedEntry.
    OpenedEntry open(const std::filesystem::path& path);

  private:
    std::optional<OpenedEntry> openFolder(const std::filesystem::path& path);
    std::size_t left_;
};

}  // namespace tessmora::drop
