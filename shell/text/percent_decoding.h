#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessmora::text {

// Decodes every "%XX" escape into its byte; a "%" not followed by two hex digits stays as it is.
// The result is raw bytes and may not be valid UTF-8.
std::string percentDecode(std::string_view text);

// Replaces every byte sequence that is not valid UTF-8 with U+FFFD.
std::string repairUtf8(std::string_view bytes);

bool isValidUtf8(std::string_view bytes);

// Percent-decodes and insists on valid UTF-8, for values that must name something exactly (a file path).
std::optional<std::string> percentDecodeUtf8(std::string_view text);

}  // namespace tessmora::text
