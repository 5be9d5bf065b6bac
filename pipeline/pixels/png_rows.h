// The image data of a PNG before compression: each row of the layout's samples behind the filter that predicts
// it from its neighbours.
#pragma once

#include "heap_buffer.h"
#include "png_layout.h"
#include "png_reader.h"

namespace tessmora::pixels {

enum class Filtering {
    none,
    // The filter whose output has the least sum of bytes read as signed: the usual guess at what compresses best.
    perRow,
};

// Rows `first` to `first + count` as the image data stream holds them, a filter byte ahead of each, written to
// `out` (room for filteredSize bytes); false when memory runs out. The row above `first` is what its filters
// compare with, as in the whole image.
bool filterRows(const CanvasPng& png, const PngLayout& layout, Filtering filtering, uint32_t first, uint32_t count,
                uint8_t* out);

inline size_t filteredSize(const CanvasPng& png, const PngLayout& layout, uint32_t count) {
    return (layout.rowBytes(png.width) + 1) * count;
}

}  // namespace tessmora::pixels
