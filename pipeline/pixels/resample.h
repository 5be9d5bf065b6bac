// Reduces straight-alpha RGBA pixels to a smaller size with a Lanczos-3 filter, separable and in premultiplied
// alpha, so that detail finer than the new grid averages out instead of folding into moiré.
#pragma once

#include <cstdint>

namespace tessmora::pixels {

struct PixelSize {
    int width;
    int height;
};

struct RowRange {
    int first;
    int count;
};

// The rows `part` of the reduction of an image of `fromSize` to `toSize`, into `to` (room for to.width ×
// part.count × 4 bytes), from `from`: the image's rows `band` (from.width × band.count × 4 bytes). Neither side of
// `toSize` may exceed that of `fromSize`, the part lies within `toSize`, and the band must hold every source row
// the part draws on. Parts computed apart join into exactly the whole. With `whiteMatte` the result is composited
// over opaque white, as a JPEG needs. False when the band falls short or memory for the filter runs out; `to` is
// then left unwritten.
bool reduceRgba(const uint8_t* from, PixelSize fromSize, RowRange band, uint8_t* to, PixelSize toSize, RowRange part,
                bool whiteMatte);

}  // namespace tessmora::pixels
