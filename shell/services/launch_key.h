#pragma once

#include <expected>
#include <string>

namespace tessmora::services {

// A fresh random key for this launch: 256 bits from the system's generator as 64 hexadecimal digits. Only the
// page's start-up script receives it; a request without it is refused.
std::expected<std::string, std::string> makeLaunchKey();

}  // namespace tessmora::services
