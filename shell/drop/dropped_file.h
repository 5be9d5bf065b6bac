#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace tessmora::drop {

// Files above this size reach the page with their size only; the studio refuses them unread.
inline constexpr std::uint64_t readableSizeLimit = 33'554'432;

// What the page learns about one dropped file, and where the shell reads it from.
struct DroppedFile {
    std::filesystem::path path;
    std::string name;
    std::uint64_t size;
    std::int64_t lastModified;  // milliseconds since the Unix epoch, as File.lastModified
    std::string mediaType;      // from the name's extension, or empty

    bool readable() const { return size <= readableSizeLimit; }
};

// Looks at a dropped path without reading it; only regular files (after following links) can be dropped.
std::expected<DroppedFile, std::string> describeDroppedFile(const std::filesystem::path& path);

}  // namespace tessmora::drop
