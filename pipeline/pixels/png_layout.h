// What a canvas's pixels hold, and the smallest PNG colour type and bit depth that keep every pixel exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "png_reader.h"

namespace tessmora::pixels {

enum class ColourType : uint8_t { grey = 0, rgb = 2, palette = 3, greyAlpha = 4, rgba = 6 };

// Pixels as 0xRRGGBBAA.
using Rgba = uint32_t;

struct PngLayout {
    ColourType type = ColourType::rgba;
    int depth = 8;
    // The palette's colours, those with any transparency first, so that the transparency chunk stays short.
    std::vector<Rgba> palette;
    // The one colour (alpha 0) that every transparent pixel has and no other pixel has, kept as a colour key
    // instead of an alpha channel.
    std::optional<Rgba> key;

    int channels() const;
    // Bytes of one packed row, without its filter byte.
    size_t rowBytes(uint32_t width) const { return (static_cast<size_t>(width) * channels() * depth + 7) / 8; }
    // The distance in bytes to the pixel a filter compares with; 1 below 8 bits.
    size_t filterDistance() const { return depth < 8 ? 1 : static_cast<size_t>(channels()) * depth / 8; }
};

// The layouts worth trying, the one with the fewest bits per pixel first: grey before a palette, which needs a
// palette chunk besides, and either before full colour, which is the second to try when it is not the first:
// smooth gradients of few colours filter into less than their palette's indices. A colour profile must be a grey
// one for a grey image, so with `mayBeGrey` false no layout is grey.
std::vector<PngLayout> layoutsToTry(const CanvasPng& png, bool mayBeGrey);

}  // namespace tessmora::pixels
