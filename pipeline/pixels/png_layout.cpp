#include "png_layout.h"

#include <algorithm>
#include <tuple>

#include "colour_table.h"

namespace tessmora::pixels {

namespace {

Rgba pixelAt(const uint8_t* row, uint32_t x, int channels) {
    const uint8_t* p = row + static_cast<size_t>(x) * channels;
    const uint8_t alpha = channels == 4 ? p[3] : 255;
    return (Rgba{p[0]} << 24) | (Rgba{p[1]} << 16) | (Rgba{p[2]} << 8) | alpha;
}

constexpr Rgba kColourMask = 0xffffff00u;

// The least bit depth (1, 2, 4 or 8) at which a grey value is a whole sample: decoders scale a sample s of depth
// d to s × 255 ÷ (2^d − 1).
int greyDepthOf(uint8_t value) {
    if (value % 255 == 0) return 1;
    if (value % 85 == 0) return 2;
    if (value % 17 == 0) return 4;
    return 8;
}

int paletteDepthFor(size_t colours) {
    if (colours <= 2) return 1;
    if (colours <= 4) return 2;
    if (colours <= 16) return 4;
    return 8;
}

struct PixelFacts {
    bool opaque = true;
    bool grey = true;
    int greyDepth = 1;
    bool binaryAlpha = true;          // every alpha 0 or 255
    std::optional<Rgba> transparent;  // the colour of the first fully transparent pixel
    bool transparentUniform = true;   // every fully transparent pixel has that colour
    ColourTable colours;              // the distinct pixels, up to 256
};

PixelFacts factsOf(const CanvasPng& png) {
    PixelFacts facts;
    for (uint32_t y = 0; y < png.height; ++y) {
        const uint8_t* row = png.row(y);
        Rgba previous = 0;
        for (uint32_t x = 0; x < png.width; ++x) {
            const Rgba pixel = pixelAt(row, x, png.channels);
            // Runs of one colour are common in what is worth optimising; they need looking at once.
            if (x > 0 && pixel == previous) continue;
            previous = pixel;
            const uint8_t r = pixel >> 24, g = pixel >> 16, b = pixel >> 8, alpha = pixel & 0xff;
            if (facts.grey && (r != g || g != b)) facts.grey = false;
            if (facts.grey) facts.greyDepth = std::max(facts.greyDepth, greyDepthOf(r));
            if (alpha != 255) facts.opaque = false;
            if (alpha != 0 && alpha != 255) facts.binaryAlpha = false;
            if (alpha == 0) {
                if (!facts.transparent)
                    facts.transparent = pixel;
                else if (*facts.transparent != pixel)
                    facts.transparentUniform = false;
            }
            facts.colours.add(pixel);
        }
    }
    return facts;
}

// Whether no visible pixel has the transparent pixels' colour, so that the colour alone can say "transparent".
bool colourIsFree(const CanvasPng& png, Rgba colour) {
    for (uint32_t y = 0; y < png.height; ++y) {
        const uint8_t* row = png.row(y);
        for (uint32_t x = 0; x < png.width; ++x) {
            const Rgba pixel = pixelAt(row, x, png.channels);
            if ((pixel & 0xff) != 0 && (pixel & kColourMask) == (colour & kColourMask)) return false;
        }
    }
    return true;
}

// Neighbouring pixels of a smooth image should get neighbouring indices, which filters can predict: the entries
// are ordered by alpha, then by brightness. Transparent entries come first, so the transparency chunk ends early.
std::vector<Rgba> paletteOf(const ColourTable& colours) {
    std::vector<Rgba> palette = colours.inOrderOfAppearance();
    auto order = [](Rgba colour) {
        const uint32_t luma = 299 * (colour >> 24) + 587 * ((colour >> 16) & 0xff) + 114 * ((colour >> 8) & 0xff);
        return std::tuple{colour & 0xff, luma, colour};
    };
    std::sort(palette.begin(), palette.end(), [&](Rgba a, Rgba b) { return order(a) < order(b); });
    return palette;
}

}  // namespace

int PngLayout::channels() const {
    switch (type) {
        case ColourType::grey:
        case ColourType::palette:
            return 1;
        case ColourType::greyAlpha:
            return 2;
        case ColourType::rgb:
            return 3;
        case ColourType::rgba:
            return 4;
    }
    return 4;
}

std::vector<PngLayout> layoutsToTry(const CanvasPng& png, bool mayBeGrey) {
    const PixelFacts facts = factsOf(png);
    const bool keyed = !facts.opaque && facts.binaryAlpha && facts.transparent && facts.transparentUniform &&
                       colourIsFree(png, *facts.transparent);
    const bool needsAlphaChannel = !facts.opaque && !keyed;
    std::optional<Rgba> key;
    if (keyed) key = facts.transparent;

    const PngLayout fullColour{needsAlphaChannel ? ColourType::rgba : ColourType::rgb, 8, {}, key};
    PngLayout fewest = fullColour;
    int fewestBits = fullColour.depth * fullColour.channels();
    if (facts.grey && mayBeGrey) {
        const PngLayout grey = needsAlphaChannel ? PngLayout{ColourType::greyAlpha, 8, {}, std::nullopt}
                                                 : PngLayout{ColourType::grey, facts.greyDepth, {}, key};
        const int bits = grey.depth * grey.channels();
        if (bits < fewestBits) {
            fewest = grey;
            fewestBits = bits;
        }
    }
    if (!facts.colours.overflowed()) {
        const int depth = paletteDepthFor(facts.colours.size());
        if (depth < fewestBits) fewest = PngLayout{ColourType::palette, depth, paletteOf(facts.colours), std::nullopt};
    }
    if (fewest.type == fullColour.type) return {fullColour};
    return {fewest, fullColour};
}

}  // namespace tessmora::pixels
