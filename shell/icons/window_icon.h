#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessmora::icons {

// The default window icon: 32 × 32 pixels, RGBA with 8 bits per channel and straight (not premultiplied) alpha,
// rows top to bottom. Rendered at build time from web/icons/tessmora.svg and stored in the executable.
inline constexpr int windowIconSize = 32;
inline constexpr std::size_t windowIconBytes = windowIconSize * windowIconSize * 4;

extern const std::array<std::uint8_t, windowIconBytes> windowIconPixels;

}  // namespace tessmora::icons
