#include "png_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "libdeflate.h"
#include "png_predict.h"

namespace tessmora::pixels {

namespace {

// Beyond the limits of the studio (8192 pixels a side); such a file is not one of ours.
constexpr uint32_t kMaxSide = 16384;

uint32_t readU32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool isCritical(uint32_t type) { return (type & 0x20000000u) == 0; }

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Undoes each row's filter in place, using the row above as it is once unfiltered (zeros above the first).
bool unfilter(CanvasPng& png) {
    const size_t length = png.rowBytes();
    std::vector<uint8_t> zeros(length, 0);
    const uint8_t* above = zeros.data();
    for (uint32_t y = 0; y < png.height; ++y) {
        uint8_t* row = &png.rows[y * png.stride()];
        if (!unfilterRow(row[0], row + 1, above, length, static_cast<size_t>(png.channels))) return false;
        above = row + 1;
    }
    return true;
}

}  // namespace

uint32_t chunkType(const char (&name)[5]) { return readU32(reinterpret_cast<const uint8_t*>(name)); }

std::optional<CanvasPng> readCanvasPng(std::span<const uint8_t> file) {
    if (file.size() < kPngSignature.size() || !std::equal(kPngSignature.begin(), kPngSignature.end(), file.begin())) {
        return std::nullopt;
    }
    static const uint32_t kIhdr = chunkType("IHDR"), kIdat = chunkType("IDAT"), kIend = chunkType("IEND"),
                          kPlte = chunkType("PLTE");
    // The chunks that say how the pixels are shown; every other ancillary chunk (text, time, a suggested palette)
    // says nothing of the pixels and is left behind.
    static const std::array<uint32_t, 5> kShowing = {chunkType("gAMA"), chunkType("cHRM"), chunkType("sRGB"),
                                                     chunkType("iCCP"), chunkType("pHYs")};
    CanvasPng png;
    std::vector<std::span<const uint8_t>> idat;
    size_t idatBytes = 0;
    bool headerSeen = false;
    bool ended = false;
    for (size_t p = kPngSignature.size(); !ended;) {
        if (file.size() - p < 12) return std::nullopt;
        const uint32_t length = readU32(&file[p]);
        const uint32_t type = readU32(&file[p + 4]);
        if (length > file.size() - p - 12) return std::nullopt;
        const std::span<const uint8_t> data = file.subspan(p + 8, length);
        p += 12 + static_cast<size_t>(length);
        if (!headerSeen) {
            if (type != kIhdr || length != 13) return std::nullopt;
            png.width = readU32(&data[0]);
            png.height = readU32(&data[4]);
            const uint8_t depth = data[8], colourType = data[9];
            if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) return std::nullopt;
            // Compression, filter method and interlacing must all be 0: deflate, the five filters, no Adam7.
            if (depth != 8 || (colourType != 2 && colourType != 6) || data[10] || data[11] || data[12]) {
                return std::nullopt;
            }
            png.channels = colourType == 6 ? 4 : 3;
            headerSeen = true;
        } else if (type == kIdat) {
            idat.push_back(data);
            idatBytes += length;
        } else if (type == kIend) {
            ended = true;
        } else if (std::find(kShowing.begin(), kShowing.end(), type) != kShowing.end()) {
            png.kept.push_back({type, std::vector<uint8_t>(data.begin(), data.end())});
        } else if (isCritical(type) && type != kPlte) {
            return std::nullopt;  // a chunk that changes the pixels in a way we do not know
        } else if (type == chunkType("tRNS") || type == chunkType("acTL")) {
            return std::nullopt;  // a colour key or an animation: more than plain rows of pixels
        }
    }
    if (idat.empty()) return std::nullopt;

    // Image data in several chunks is one stream, joined; data in one chunk is read where it stands.
    HeapBuffer<uint8_t> joined;
    const uint8_t* stream = idat.front().data();
    if (idat.size() > 1) {
        if (!joined.allocate(idatBytes)) return std::nullopt;
        size_t at = 0;
        for (const auto& part : idat) {
            std::copy(part.begin(), part.end(), joined.get() + at);
            at += part.size();
        }
        stream = joined.get();
    }
    const size_t expected = static_cast<size_t>(png.height) * png.stride();
    if (!png.rows.allocate(expected)) return std::nullopt;
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) return std::nullopt;
    size_t produced = 0;
    if (libdeflate_zlib_decompress(decompressor.get(), stream, idatBytes, png.rows.get(), expected, &produced) !=
            LIBDEFLATE_SUCCESS ||
        produced != expected) {
        return std::nullopt;
    }
    if (!unfilter(png)) return std::nullopt;
    return png;
}

std::optional<CanvasPng> canvasPngOf(const uint8_t* rgba, uint32_t width, uint32_t height) {
    CanvasPng png;
    png.width = width;
    png.height = height;
    png.channels = 4;
    if (!png.rows.allocate(static_cast<size_t>(height) * png.stride())) return std::nullopt;
    for (uint32_t y = 0; y < height; ++y) {
        png.rows[y * png.stride()] = kNone;
        std::memcpy(&png.rows[y * png.stride() + 1], rgba + static_cast<size_t>(y) * png.rowBytes(), png.rowBytes());
    }
    return png;
}

bool samePixels(const CanvasPng& a, const CanvasPng& b) {
    if (a.width != b.width || a.height != b.height) return false;
    if (a.channels == b.channels) {
        for (uint32_t y = 0; y < a.height; ++y) {
            if (std::memcmp(a.row(y), b.row(y), a.rowBytes()) != 0) return false;
        }
        return true;
    }
    const CanvasPng& rgb = a.channels == 3 ? a : b;
    const CanvasPng& rgba = a.channels == 3 ? b : a;
    for (uint32_t y = 0; y < a.height; ++y) {
        const uint8_t* three = rgb.row(y);
        const uint8_t* four = rgba.row(y);
        for (uint32_t x = 0; x < a.width; ++x) {
            if (std::memcmp(three + x * 3, four + x * 4, 3) != 0 || four[x * 4 + 3] != 255) return false;
        }
    }
    return true;
}

}  // namespace tessmora::pixels
