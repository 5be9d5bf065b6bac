#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessmora::services {

// The "path" header as the page sends it: percent-encoded UTF-8 of a path or of a "file:" URL. The decoded text
// must be valid UTF-8, because it has to name one file exactly.
std::expected<std::filesystem::path, std::string> pathFromHeader(std::string_view headerValue);

// A "file:" URL (local host only) becomes its path; any other text is the path itself.
std::expected<std::filesystem::path, std::string> pathFromText(std::string_view text);

// Symbolic links and "." and ".." resolved as far as the path exists; for a file that does not exist yet this is
// the resolved folder joined with the file name.
std::expected<std::filesystem::path, std::string> resolvePath(const std::filesystem::path& path);

}  // namespace tessmora::services
