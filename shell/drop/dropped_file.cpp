/*
 * Describes a dropped path by name and metadata, and keeps it open only if it is a regular file
 * within the size limit both before and after opening.
 */
#include "drop/dropped_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "drop/media_type.h"

namespace tessmora::drop {
namespace {

std::int64_t millisecondsOf(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
}

void describe(DroppedFile& file, const struct stat& status) {
    file.size = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
    file.lastModified = millisecondsOf(status.st_mtim);
}

}  // namespace

OpenedEntry openDroppedEntry(const std::filesystem::path& path) {
    OpenedEntry entry{{path.filename().string(), 0, 0, ""}, std::nullopt};
    entry.file.mediaType = mediaTypeForName(entry.file.name);
    struct stat status {};
    // lstat reports a link as itself, not its target. On failure the entry keeps its name and
    // type, with zero size and time.
    if (::lstat(path.c_str(), &status) != 0) return entry;
    describe(entry.file, status);
    if (!S_ISREG(status.st_mode) || entry.file.size > readableSizeLimit) return entry;
    // Should the path have been swapped meanwhile, a link is refused and a pipe does not block.
    services::UniqueFd content(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // What was opened is what counts: the path may have changed since it was looked at.
    if (content.get() < 0 || ::fstat(content.get(), &status) != 0 || !S_ISREG(status.st_mode)) return entry;
    describe(entry.file, status);
    if (entry.file.size <= readableSizeLimit) entry.content = std::move(content);
    return entry;
}

}  // namespace tessmora::drop
