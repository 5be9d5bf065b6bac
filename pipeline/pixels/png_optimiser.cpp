/*
 * Turns a canvas's pixels into the bytes of a smaller PNG in two steps: one picks a layout and
 * compresses the pixels, the other wraps that stream in chunks. The steps can run apart, because
 * the image passed between them holds its own layout and stream; size and kept chunks are supplied
 * again when writing. An empty result means a step failed or the file would not come out below the
 * limit.
 */
#include "png_optimiser.h"

#include <algorithm>
#include <cstring>

#include "image_data.h"
#include "libdeflate.h"
#include "png_layout.h"
#include "png_reader.h"

namespace tessmora::pixels {

namespace {

// Appends to memory it neither owns nor measures: the caller must provide 8 bytes for the
// signature and 12 plus the data for each chunk.
class ChunkWriter {
  public:
    explicit ChunkWriter(uint8_t* out) : out_(out) {}

    void signature() {
        std::memcpy(out_ + at_, kPngSignature.data(), kPngSignature.size());
        at_ += kPngSignature.size();
    }

    void chunk(uint32_t type, std::span<const uint8_t> data) {
        writeU32(static_cast<uint32_t>(data.size()));
        const size_t typeAt = at_;
        writeU32(type);
        // An empty span, as IEND has, may carry a null pointer, which memcpy must not be given.
        if (!data.empty()) std::memcpy(out_ + at_, data.data(), data.size());
        at_ += data.size();
        // The checksum covers the type and the data but not the length, hence the start at typeAt
        // and the 4 extra bytes.
        writeU32(static_cast<uint32_t>(libdeflate_crc32(0, out_ + typeAt, 4 + data.size())));
    }

    size_t written() const { return at_; }

  private:
    void writeU32(uint32_t value) {
        // PNG integers go most significant byte first: 13 becomes 0, 0, 0, 13.
        for (int shift = 24; shift >= 0; shift -= 8) out_[at_++] = static_cast<uint8_t>(value >> shift);
    }

    uint8_t* out_;
    size_t at_ = 0;
};

std::vector<uint8_t> headerOf(uint32_t width, uint32_t height, const PngLayout& layout) {
    std::vector<uint8_t> header(13, 0);
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    header[8] = static_cast<uint8_t>(layout.depth);
    header[9] = static_cast<uint8_t>(layout.type);
    return header;  // deflate, the five filters, no interlacing
}

std::vector<uint8_t> paletteChunk(const PngLayout& layout) {
    std::vector<uint8_t> data;
    for (Rgba colour : layout.palette) {
        data.insert(data.end(), {static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour >> 16),
                                 static_cast<uint8_t>(colour >> 8)});
    }
    return data;
}

// A palette's alphas up to its last transparent entry, or the colour key in the layout's samples.
std::vector<uint8_t> transparencyChunk(const PngLayout& layout) {
    std::vector<uint8_t> data;
    if (layout.type == ColourType::palette) {
        for (Rgba colour : layout.palette) {
            // Relies on the palette being sorted by alpha: alphas 0, 128, 255, 255 give two bytes,
            // and decoders take the entries left out as opaque.
            if ((colour & 0xff) == 255) break;
            data.push_back(static_cast<uint8_t>(colour & 0xff));
        }
    } else if (layout.key) {
        const Rgba key = *layout.key;
        if (layout.type == ColourType::grey) {
            // Scales the 8-bit grey down to a sample of the layout's depth: at depth 2 the divisor
            // is 255 / 3 = 85, so grey 170 is stored as 2.
            data = {0, static_cast<uint8_t>((key >> 24) / (255 / ((1u << layout.depth) - 1)))};
        } else {
            data = {0, static_cast<uint8_t>(key >> 24), 0, static_cast<uint8_t>(key >> 16),
                    0, static_cast<uint8_t>(key >> 8)};
        }
    }
    return data;
}

}  // namespace

bool mayBeGrey(const CanvasPng& png) {
    static const uint32_t kIccp = chunkType("iCCP");
    return std::none_of(png.kept.begin(), png.kept.end(), [](const KeptChunk& chunk) { return chunk.type == kIccp; });
}

std::optional<OptimisedImage> optimiseImage(const CanvasPng& png, bool mayBeGrey) {
    const std::vector<PngLayout> layouts = layoutsToTry(png, mayBeGrey);
    std::optional<ImageData> data = smallestImageData(png, layouts);
    if (!data) return std::nullopt;
    // The chosen layout points into the local `layouts`, so it is copied out before that vector
    // goes.
    return OptimisedImage{*data->layout, std::move(data->stream)};
}

std::optional<WrittenBytes> writePng(uint32_t width, uint32_t height, const OptimisedImage& image,
                                     std::span<const KeptChunk> kept, size_t limit) {
    const PngLayout& layout = image.layout;
    const WrittenBytes& stream = image.stream;
    const std::vector<uint8_t> header = headerOf(width, height, layout);
    const std::vector<uint8_t> palette = paletteChunk(layout);
    const std::vector<uint8_t> transparency = transparencyChunk(layout);
    // Must add up exactly the chunks written below, since the buffer gets this size: a 100-byte
    // stream alone makes 8 + 25 + 112 + 12 = 157.
    size_t total = 8 + 12 + header.size() + 12 + stream.size + 12;
    for (const KeptChunk& chunk : kept) total += 12 + chunk.data.size();
    if (!palette.empty()) total += 12 + palette.size();
    if (!transparency.empty()) total += 12 + transparency.size();
    // An equal size is refused too, before anything is allocated.
    if (total >= limit) return std::nullopt;

    WrittenBytes result;
    if (!result.buffer.allocate(total)) return std::nullopt;
    ChunkWriter writer(result.buffer.get());
    writer.signature();
    writer.chunk(chunkType("IHDR"), header);
    // Order matters: a colour profile has to precede PLTE, and tRNS has to stand between PLTE and
    // IDAT.
    for (const KeptChunk& chunk : kept) writer.chunk(chunk.type, chunk.data);
    if (!palette.empty()) writer.chunk(chunkType("PLTE"), palette);
    if (!transparency.empty()) writer.chunk(chunkType("tRNS"), transparency);
    writer.chunk(chunkType("IDAT"), std::span<const uint8_t>(stream.buffer.get(), stream.size));
    writer.chunk(chunkType("IEND"), {});
    result.size = writer.written();
    return result;
}

std::optional<WrittenBytes> optimisePng(const CanvasPng& png, size_t fileSize) {
    const std::optional<OptimisedImage> image = optimiseImage(png, mayBeGrey(png));
    if (!image) return std::nullopt;
    return writePng(png.width, png.height, *image, png.kept, fileSize);
}

}  // namespace tessmora::pixels
