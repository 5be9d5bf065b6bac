// Reduces straight-alpha RGBA pixels to a smaller size with a Lanczos-3 filter, separable and in premultiplied
// alpha, so that detail finer than the new grid averages out instead of folding into moiré.
#pragma once

#include <cstdint>

namespace tessmora::pixels {

struct PixelSize {
    int width;
    int height;
};

// `from` holds from.width × from.height × 4 bytes, `to` room for to.width × to.height × 4; neither side of `to`
// may exceed that of `from`. With `whiteMatte` the result is composited over opaque white, as a JPEG needs.
// Returns false when memory for the filter runs out; `to` is then left unwritten.
bool reduceRgba(const uint8_t* from, PixelSize fromSize, uint8_t* to, PixelSize toSize, bool whiteMatte);

}  // namespace tessmora::pixels
