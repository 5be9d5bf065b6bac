#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessmora::icons {

// Renderings of the icon at build time from web/icons/tessmora.svg, stored in the executable: square, RGBA with 8
// bits per channel and straight (not premultiplied) alpha, rows top to bottom.

// The default window icon: 32 × 32 pixels.
inline constexpr int windowIconSize = 32;
inline constexpr std::size_t windowIconBytes = windowIconSize * windowIconSize * 4;

extern const std::array<std::uint8_t, windowIconBytes> windowIconPixels;

struct IconRendering {
    int size;  // pixels a side
    std::span<const std::uint8_t> pixels;
};

// Every size the package installs into the icon theme that an X11 window icon can hold (16 to 256, the default one
// among them), smallest first: the window offers all of them, so a desktop never scales a small one up.
inline constexpr std::size_t windowIconSetSize = 6;
extern const std::array<IconRendering, windowIconSetSize> windowIconSet;

}  // namespace tessmora::icons
