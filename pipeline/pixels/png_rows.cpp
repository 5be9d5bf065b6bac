/*
 * Produces the bytes that go into the deflate stream: canvas pixels are repacked into the layout's
 * samples, then filtered against the row above. Prediction works on packed bytes, so that row must
 * be packed in the same layout. A range that starts further down packs its predecessor again,
 * which lets ranges be filtered apart and still join into the same bytes as one run.
 */
#include "png_rows.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "colour_table.h"
#include "png_predict.h"

namespace tessmora::pixels {

namespace {

// Packs one row of the canvas's pixels into the layout's samples.
class RowPacker {
  public:
    // Colours enter the table in the layout's order, since sampleAt writes their index there as
    // the sample. Both references are kept, so the image and the layout must outlive the packer.
    RowPacker(const CanvasPng& png, const PngLayout& layout) : png_(png), layout_(layout) {
        for (uint32_t colour : layout.palette) palette_.add(colour);
    }

    void pack(uint32_t y, uint8_t* out) const {
        const uint8_t* row = png_.row(y);
        const int channels = png_.channels;
        const size_t length = layout_.rowBytes(png_.width);
        switch (layout_.type) {
            case ColourType::rgba:  // only ever chosen for pixels with an alpha channel
                std::memcpy(out, row, length);
                return;
            case ColourType::rgb:
                for (uint32_t x = 0; x < png_.width; ++x)
                    std::memcpy(out + x * 3, row + static_cast<size_t>(x) * channels, 3);
                return;
            case ColourType::greyAlpha:  // likewise
                for (uint32_t x = 0; x < png_.width; ++x) {
                    out[x * 2] = row[static_cast<size_t>(x) * 4];
                    out[x * 2 + 1] = row[static_cast<size_t>(x) * 4 + 3];
                }
                return;
            case ColourType::grey:
            case ColourType::palette:
                // packSample only ORs bits in, so old contents must be cleared first; this also
                // leaves the unused bits of the last byte 0.
                std::memset(out, 0, length);
                for (uint32_t x = 0; x < png_.width; ++x) packSample(out, x, sampleAt(row, x));
                return;
        }
    }

  private:
    unsigned sampleAt(const uint8_t* row, uint32_t x) const {
        const uint8_t* p = row + static_cast<size_t>(x) * png_.channels;
        // The first channel stands for all three in a grey pixel. The divisor is the step between
        // levels: at depth 2 it is 255 / 3 = 85, so 170 becomes sample 2.
        if (layout_.type == ColourType::grey) return p[0] / (255 / ((1u << layout_.depth) - 1));
        // The key has red in the highest byte and alpha in the lowest, and must match how the
        // layout's palette packs its colours; RGB pixels count as opaque.
        const uint32_t alpha = png_.channels == 4 ? p[3] : 255;
        return static_cast<unsigned>(
            palette_.indexOf((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | alpha));
    }

    // Samples of fewer than 8 bits fill each byte from its highest bit.
    void packSample(uint8_t* out, uint32_t x, unsigned sample) const {
        const int depth = layout_.depth;
        const size_t bit = static_cast<size_t>(x) * depth;
        // At depth 2, pixel 1 starts at bit 2 and is shifted by 8 - 2 - 2 = 4, so sample 3 sets
        // 0x30.
        out[bit / 8] |= static_cast<uint8_t>(sample << (8 - depth - bit % 8));
    }

    const CanvasPng& png_;
    const PngLayout& layout_;
    ColourTable palette_;
};

uint64_t signedSum(const uint8_t* bytes, size_t length) {
    uint64_t sum = 0;
    // A difference of -2 is stored as 254 but counts as 2; -128 is widened to int before abs and
    // gives 128.
    for (size_t i = 0; i < length; ++i) sum += static_cast<uint64_t>(std::abs(static_cast<int8_t>(bytes[i])));
    return sum;
}

}  // namespace

bool filterRows(const CanvasPng& png, const PngLayout& layout, Filtering filtering, uint32_t first, uint32_t count,
                uint8_t* out) {
    const size_t length = layout.rowBytes(png.width);
    const size_t distance = layout.filterDistance();
    HeapBuffer<uint8_t> rows;  // the row above, the row in hand, and a candidate per filter
    // Seven rows: two for the packed pixels and five for the candidates.
    if (!rows.allocate(length * 7)) return false;
    uint8_t* above = rows.get();
    uint8_t* current = above + length;
    uint8_t* candidates = current + length;
    const RowPacker packer(png, layout);
    if (first == 0)
        std::memset(above, 0, length);
    else
        packer.pack(first - 1, above);
    for (uint32_t y = 0; y < count; ++y) {
        packer.pack(first + y, current);
        uint8_t* line = out + y * (length + 1);
        int chosen = 0;
        if (filtering == Filtering::perRow) {
            uint64_t least = UINT64_MAX;
            for (int filter = 0; filter < 5; ++filter) {
                uint8_t* candidate = candidates + filter * length;
                filterRow(static_cast<PngFilter>(filter), current, above, length, distance, candidate);
                const uint64_t sum = signedSum(candidate, length);
                // A tie keeps the lower filter number, so a row of zeros below another stays
                // unfiltered.
                if (sum < least) least = sum, chosen = filter;
            }
            std::memcpy(line + 1, candidates + chosen * length, length);
        } else {
            std::memcpy(line + 1, current, length);
        }
        line[0] = static_cast<uint8_t>(chosen);
        // The packed row, not its filtered form, becomes the next row's neighbour; the older
        // buffer is overwritten by the next pack.
        std::swap(above, current);
    }
    return true;
}

}  // namespace tessmora::pixels
