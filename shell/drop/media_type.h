#pragma once

#include <string>
#include <string_view>

namespace tessmora::drop {

// The media type a browser gives a dropped file from its name's extension (letter case ignored), or empty when
// the extension is unknown or missing, as a browser leaves it.
std::string mediaTypeForName(std::string_view name);

}  // namespace tessmora::drop
