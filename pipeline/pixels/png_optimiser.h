// Writes the pixels of a canvas's PNG again, as small as they allow: the fewest channels and bits that hold them
// exactly (grey, a palette, no alpha channel where one colour key or none will do), a filter chosen row by row and
// a strong deflate. Decoded, the new file gives exactly the pixels of the old one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "heap_buffer.h"

namespace tessmora::pixels {

// Nothing when the file is not a canvas's PNG (png_reader.h), memory runs out, or the new file would not be
// smaller than `file`.
std::optional<WrittenBytes> optimisePng(std::span<const uint8_t> file);

}  // namespace tessmora::pixels
