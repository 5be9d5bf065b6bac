/*
 * Looks up a media type by the text after a name's last dot, lower-cased, in a fixed table; only
 * the name counts, so a renamed file gets the type of its new extension.
 */
#include "drop/media_type.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tessmora::drop {
namespace {

// Keys are lower case and without the dot, as the lookup compares them whole with an extension
// prepared that way. The length 22 has to grow with an added row.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> typesByExtension = {{
    {"avif", "image/avif"},     {"bmp", "image/bmp"},         {"gif", "image/gif"},
    {"heic", "image/heic"},     {"heif", "image/heif"},       {"ico", "image/vnd.microsoft.icon"},
    {"jfif", "image/jpeg"},     {"jpe", "image/jpeg"},        {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},      {"json", "application/json"}, {"jxl", "image/jxl"},
    {"pdf", "application/pdf"}, {"pjpeg", "image/jpeg"},      {"png", "image/png"},
    {"svg", "image/svg+xml"},   {"tif", "image/tiff"},        {"tiff", "image/tiff"},
    {"txt", "text/plain"},      {"webp", "image/webp"},       {"xml", "text/xml"},
    {"zip", "application/zip"},
}};

}  // namespace

std::string mediaTypeForName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string extension(name.substr(dot + 1));
    // Only A to Z change, whatever the locale: 'P' becomes 80 - 65 + 97 = 112, which is 'p'.
    std::ranges::transform(extension, extension.begin(),
                           [](char letter) { return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter; });
    const auto* found =
        std::ranges::find(typesByExtension, extension, &std::pair<std::string_view, std::string_view>::first);
    return found == typesByExtension.end() ? std::string() : std::string(found->second);
}

}  // namespace tessmora::drop
