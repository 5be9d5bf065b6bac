// A PNG's image data stream: the layouts it may take, each filtered every way worth trying and compressed every
// way that wins on some images, the smallest kept.
#pragma once

#include <optional>
#include <span>

#include "heap_buffer.h"
#include "png_layout.h"
#include "png_reader.h"

namespace tessmora::pixels {

struct ImageData {
    const PngLayout* layout;  // one of `layouts`
    WrittenBytes stream;
};

std::optional<ImageData> smallestImageData(const CanvasPng& png, std::span<const PngLayout> layouts);

}  // namespace tessmora::pixels
