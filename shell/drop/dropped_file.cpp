#include "drop/dropped_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "drop/media_type.h"

namespace tessmora::drop {

std::expected<DroppedFile, std::string> describeDroppedFile(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::unexpected(path.string() + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) return std::unexpected(path.string() + ": not a regular file");
    const std::int64_t lastModified =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
    std::string name = path.filename().string();
    std::string mediaType = mediaTypeForName(name);
    return DroppedFile{path, std::move(name), static_cast<std::uint64_t>(status.st_size), lastModified,
                       std::move(mediaType)};
}

}  // namespace tessmora::drop
