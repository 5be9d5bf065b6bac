#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tessmora::assets {

// The media type of a served file: its leading bytes first (except for SVG, whose text would pass for other
// markup), then the extension of the requested path, then "application/octet-stream".
// Whether the path names a script file by its extension (".js" or ".mjs").
bool isScriptPath(std::string_view path);

std::string_view contentTypeFor(std::string_view path, std::span<const std::uint8_t> bytes);

}  // namespace tessmora::assets
