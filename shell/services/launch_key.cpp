/*
 * Draws a launch key from the system's random generator and spells it in lower-case hexadecimal.
 */
#include "services/launch_key.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tessmora::services {

std::expected<std::string, std::string> makeLaunchKey() {
    std::array<unsigned char, 32> random{};
    // One call fills the whole buffer or fails; it accepts up to 256 bytes, so 32 need no loop.
    if (getentropy(random.data(), random.size()) != 0) {
        return std::unexpected(std::string("no random bytes from the system: ") + std::strerror(errno));
    }
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string key;
    key.reserve(random.size() * 2);
    for (const unsigned char byte : random) {
        // High half first: 0xA7 becomes "a7".
        key.push_back(digits[byte >> 4]);
        key.push_back(digits[byte & 0x0F]);
    }
    return key;
}

}  // namespace tessmora::services
