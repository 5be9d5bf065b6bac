/*
 * Turns a dropped path into a description and, where the rules allow, an open descriptor for its
 * content. DropOpener::open tries the path as a folder first and falls back to fileEntry, which
 * openDroppedEntry also uses, without a budget. A folder is listed and described, then sorted, and
 * only then are its images opened. The budget left_ carries over from one open call to the next on
 * the same DropOpener.
 */
#include "drop/dropped_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "bridge_contract.h"
#include "drop/media_type.h"

namespace tessmora::drop {
namespace {

// Whole milliseconds, the rest cut off: 5 s and 250'999'999 ns give 5250.
std::int64_t millisecondsOf(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
}

void describe(DroppedFile& file, const struct stat& status) {
    // For a folder, link or pipe st_size is no content length, so it counts as 0.
    file.size = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
    file.lastModified = millisecondsOf(status.st_mtim);
}

DroppedFile named(std::string name) {
    DroppedFile file{std::move(name), 0, 0, ""};
    // Reads file.name because `name` has been moved from by now.
    file.mediaType = mediaTypeForName(file.name);
    return file;
}

// Opens `name` relative to `folder` (AT_FDCWD for a path of its own) when it is a regular file within the size
// limit. What was opened is what counts: the path may have changed since it was looked at.
std::optional<services::UniqueFd> openRegularFile(int folder, const char* name, DroppedFile& file) {
    // Without O_NONBLOCK, opening a pipe that has no writer would hang the drop.
    services::UniqueFd content(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (content.get() < 0 || ::fstat(content.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    // Replaces what an earlier lstat or fstatat reported, so size and time belong to the opened
    // file, even when the size check below then rejects it.
    describe(file, status);
    if (file.size > readableSizeLimit) return std::nullopt;
    return content;
}

struct ListingCloser {
    void operator()(DIR* listing) const { ::closedir(listing); }
};
using Listing = std::unique_ptr<DIR, ListingCloser>;

// A dropped path taken as a file: described, and opened when `mayOpen` and it is a regular file within the limit.
OpenedEntry fileEntry(const std::filesystem::path& path, bool mayOpen) {
    OpenedEntry entry{EntryKind::file, named(path.filename().string()), std::nullopt, {}};
    struct stat status {};
    // On failure the entry keeps its name and media type, with size and time 0.
    if (::lstat(path.c_str(), &status) != 0) return entry;
    describe(entry.file, status);
    if (!mayOpen || !S_ISREG(status.st_mode) || entry.file.size > readableSizeLimit) return entry;
    entry.content = openRegularFile(AT_FDCWD, path.c_str(), entry.file);
    return entry;
}

}  // namespace

OpenedEntry openDroppedEntry(const std::filesystem::path& path) { return fileEntry(path, true); }

bool isFolderImageName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // ".png" has no extension here, while "a.b.PNG" yields "png" below.
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string extension(name.substr(dot + 1));
    std::ranges::transform(extension, extension.begin(),
                           [](char letter) { return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter; });
    return std::ranges::find(contract::folderImageExtensions, extension) != std::end(contract::folderImageExtensions);
}

OpenedEntry DropOpener::open(const std::filesystem::path& path) {
    if (std::optional<OpenedEntry> folder = openFolder(path)) return std::move(*folder);
    OpenedEntry entry = fileEntry(path, left_ > 0);
    // Only a file that was really opened uses up the budget; a failed attempt costs nothing.
    if (entry.content) --left_;
    return entry;
}

std::optional<OpenedEntry> DropOpener::openFolder(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;  // no folder, a link, or one that cannot be read: a file as before
    // On success the listing owns the descriptor and closes it on return; on failure it is still
    // ours to close.
    const Listing listing(::fdopendir(descriptor));
    if (!listing) {
        ::close(descriptor);
        return std::nullopt;
    }
    OpenedEntry folder{EntryKind::folder, named(path.filename().string()), std::nullopt, {}};
    // A folder may be called "trip.png", and must not pass for an image.
    folder.file.mediaType.clear();
    struct stat status {};
    if (::fstat(descriptor, &status) == 0) folder.file.lastModified = millisecondsOf(status.st_mtim);

    // Counts the entries kept, so "." and ".." or vanished ones use up none of the limit. In a
    // larger folder, readdir's order decides which entries are kept.
    while (folder.entries.size() < contract::folderEntryLimit) {
        const dirent* found = ::readdir(listing.get());
        if (!found) break;
        const std::string_view name = found->d_name;
        if (name == "." || name == "..") continue;
        OpenedEntry entry{EntryKind::other, named(std::string(name)), std::nullopt, {}};
        if (::fstatat(descriptor, found->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        if (S_ISREG(status.st_mode)) {
            entry.kind = EntryKind::file;
            describe(entry.file, status);
        }
        folder.entries.push_back(std::move(entry));
    }
    // Must come before the opening loop, which spends the budget from the front.
    std::ranges::sort(folder.entries, {},
                      [](const OpenedEntry& entry) -> const std::string& { return entry.file.name; });
    for (OpenedEntry& entry : folder.entries) {
        if (left_ == 0) break;
        if (entry.kind != EntryKind::file || entry.file.size > readableSizeLimit ||
            !isFolderImageName(entry.file.name)) {
            continue;
        }
        // Opening relative to the descriptor stays in the listed folder even if its path is
        // renamed or replaced meanwhile.
        entry.content = openRegularFile(descriptor, entry.file.name.c_str(), entry.file);
        if (entry.content) --left_;
    }
    return folder;
}

}  // namespace tessmora::drop
