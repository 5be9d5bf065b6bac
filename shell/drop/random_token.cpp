/*
 * Fills 16 bytes from getrandom and writes each as two hex digits, high half first, so 0xA7
 * becomes "a7".
 */
#include "drop/random_token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessmora::drop {

std::optional<std::string> randomToken() {
    std::array<std::uint8_t, 16> bits{};
    std::size_t filled = 0;
    while (filled < bits.size()) {
        const ssize_t got = ::getrandom(bits.data() + filled, bits.size() - filled, 0);
        // A signal can interrupt the call before it yields bytes; the same request is then
        // repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        // A call may yield fewer bytes than asked for, so the next one continues after them.
        filled += static_cast<std::size_t>(got);
    }
    constexpr std::string_view digits = "0123456789abcdef";
    std::string token;
    for (const std::uint8_t byte : bits) {
        token += digits[byte >> 4];
        token += digits[byte & 0xF];
    }
    return token;
}

}  // namespace tessmora::drop
