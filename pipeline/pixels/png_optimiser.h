// Writes the pixels of a canvas's PNG again, as small as they allow: the fewest channels and bits that hold them
// exactly (grey, a palette, no alpha channel where one colour key or none will do), a filter chosen row by row and
// a strong deflate. Decoded, the new file gives exactly the pixels of the old one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "heap_buffer.h"
#include "png_layout.h"
#include "png_reader.h"

namespace tessmora::pixels {

// The image data of a PNG as small as it allows: the layout of its pixels and the compressed stream.
struct OptimisedImage {
    PngLayout layout;
    WrittenBytes stream;
};

// A colour profile must be a grey one for a grey image, so a PNG that carries one is never made grey.
bool mayBeGrey(const CanvasPng& png);

// Nothing when memory runs out.
std::optional<OptimisedImage> optimiseImage(const CanvasPng& png, bool mayBeGrey);

// The file of `image`, `width` × `height`, with the chunks that say how to show its pixels; nothing when memory runs
// out or it would not be smaller than `limit` bytes.
std::optional<WrittenBytes> writePng(uint32_t width, uint32_t height, const OptimisedImage& image,
                                     std::span<const KeptChunk> kept, size_t limit);

// `png` as read from a canvas's PNG file of `fileSize` bytes (png_reader.h); nothing when memory runs out or the
// new file would not be smaller.
std::optional<WrittenBytes> optimisePng(const CanvasPng& png, size_t fileSize);

}  // namespace tessmora::pixels
