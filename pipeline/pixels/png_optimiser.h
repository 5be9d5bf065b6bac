// Writes the pixels of a canvas's PNG again, as small as they allow: the fewest channels and bits that hold them
// exactly (grey, a palette, no alpha channel where one colour key or none will do), a filter chosen row by row and
// a strong deflate. Decoded, the new file gives exactly the pixels of the old one.
#pragma once

#include <cstdint>
#include <optional>

#include "heap_buffer.h"
#include "png_reader.h"

namespace tessmora::pixels {

// `png` as read from a canvas's PNG file of `fileSize` bytes (png_reader.h); nothing when memory runs out or the
// new file would not be smaller.
std::optional<WrittenBytes> optimisePng(const CanvasPng& png, size_t fileSize);

}  // namespace tessmora::pixels
