// Reads the PNG files a canvas writes: 8-bit RGB or RGBA, not interlaced, one zlib stream of filtered rows.
// Anything else is not for us to rewrite, and reading it fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "heap_buffer.h"

namespace tessmora::pixels {

// A chunk taken over as it stands: its type and a copy of its data.
struct KeptChunk {
    uint32_t type;
    std::vector<uint8_t> data;
};

// The image's rows, unfiltered in place: row y's pixels begin at rows[y * stride() + 1].
struct CanvasPng {
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0;  // 3 (RGB) or 4 (RGBA)
    HeapBuffer<uint8_t> rows;
    // What says how to show the pixels (colour space, gamma, pixel size), in file order.
    std::vector<KeptChunk> kept;

    size_t rowBytes() const { return static_cast<size_t>(width) * channels; }
    size_t stride() const { return rowBytes() + 1; }
    const uint8_t* row(uint32_t y) const { return &rows[y * stride() + 1]; }
};

// Nothing of the result points into `file`, which may go once it is read.
std::optional<CanvasPng> readCanvasPng(std::span<const uint8_t> file);

// Straight-alpha RGBA pixels as a canvas's PNG would hold them, with nothing kept; nothing when memory runs out.
std::optional<CanvasPng> canvasPngOf(const uint8_t* rgba, uint32_t width, uint32_t height);

// Whether two images hold exactly the same pixels, RGB read as opaque RGBA.
bool samePixels(const CanvasPng& a, const CanvasPng& b);

// The eight bytes every PNG file begins with.
inline constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t chunkType(const char (&name)[5]);

}  // namespace tessmora::pixels
