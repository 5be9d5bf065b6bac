// A PNG written ahead of the canvas's own: the pixels the canvas was given, optimised while the canvas encodes
// them, and used once the canvas's PNG turns out to hold exactly those pixels (an opaque image's always do; where
// alpha is partial, the canvas's premultiplied store may change colours). The canvas's PNG still decides.
#pragma once

#include <cstdint>
#include <optional>

#include "heap_buffer.h"
#include "png_optimiser.h"
#include "png_reader.h"

namespace tessmora::pixels {

class WrittenAhead {
  public:
    // False when memory runs out; nothing is kept then.
    bool write(const uint8_t* rgba, uint32_t width, uint32_t height);

    // The optimised file of `png`, a canvas's PNG of `fileSize` bytes: from what was written ahead when it holds the
    // same pixels, otherwise written now; nothing when there is no smaller file. What was written ahead is used once.
    std::optional<WrittenBytes> fileFor(const CanvasPng& png, size_t fileSize);

    // For a file that is no canvas's PNG, which nothing written ahead can stand for.
    void forget();

  private:
    std::optional<CanvasPng> pixels_;
    std::optional<OptimisedImage> image_;
};

}  // namespace tessmora::pixels
