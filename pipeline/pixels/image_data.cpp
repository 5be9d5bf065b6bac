#include "image_data.h"

#include <algorithm>
#include <vector>

#include "png_rows.h"
#include "zlib_streams.h"

namespace tessmora::pixels {

namespace {

struct Candidate {
    const PngLayout* layout;
    Filtering filtering;
};

// Large images are judged on a sample: blocks of rows spread over the image, about an eighth of it. Images up to
// the sample's size are compressed whole every way.
constexpr uint32_t kBlockRows = 16;
constexpr uint32_t kSampleShare = 8;
constexpr size_t kWholeImageBytes = size_t{1} << 20;

// A quick search for matches that comes this close to the best way without one suggests that a thorough search
// will win: it saves 5 to 15 % over the quick one on drawings, while on photos the quick search stays 9 % and
// more behind.
constexpr double kSearchMargin = 1.05;

struct Outcome {
    std::optional<WrittenBytes> smallest;
    Compression compression = Compression::huffmanOnly;
    size_t withoutSearch = SIZE_MAX;  // the least size of the ways without a search
    size_t quickSearch = SIZE_MAX;
};

Outcome compressEachWay(std::span<const uint8_t> rows, std::span<const Compression> ways) {
    Outcome best;
    for (Compression way : ways) {
        std::optional<WrittenBytes> stream = zlibStream(rows, way);
        if (!stream) continue;
        size_t& least = way == Compression::quickSearch ? best.quickSearch : best.withoutSearch;
        if (way != Compression::thoroughSearch) least = std::min(least, stream->size);
        if (!best.smallest || stream->size < best.smallest->size) {
            best.smallest = std::move(stream);
            best.compression = way;
        }
    }
    return best;
}

bool filterWhole(const CanvasPng& png, const Candidate& candidate, HeapBuffer<uint8_t>& rows) {
    return rows.allocate(filteredSize(png, *candidate.layout, png.height)) &&
           filterRows(png, *candidate.layout, candidate.filtering, 0, png.height, rows.get());
}

// The blocks of the sample, each filtered as it stands in the image.
bool filterSample(const CanvasPng& png, const Candidate& candidate, HeapBuffer<uint8_t>& rows) {
    const uint32_t blocks = std::max(1u, png.height / (kBlockRows * kSampleShare));
    const size_t blockBytes = filteredSize(png, *candidate.layout, kBlockRows);
    if (!rows.allocate(blockBytes * blocks)) return false;
    for (uint32_t block = 0; block < blocks; ++block) {
        const uint32_t first = static_cast<uint32_t>(static_cast<uint64_t>(png.height - kBlockRows) * block / blocks);
        if (!filterRows(png, *candidate.layout, candidate.filtering, first, kBlockRows, &rows[block * blockBytes])) {
            return false;
        }
    }
    return true;
}

std::span<const uint8_t> bytesOf(const HeapBuffer<uint8_t>& rows) { return {rows.get(), rows.size()}; }

}  // namespace

std::optional<ImageData> smallestImageData(const CanvasPng& png, std::span<const PngLayout> layouts) {
    std::vector<Candidate> candidates;
    for (const PngLayout& layout : layouts) {
        for (Filtering filtering : {Filtering::perRow, Filtering::none}) candidates.push_back({&layout, filtering});
    }
    // Small images are judged whole, large ones on the sample.
    const bool judgedWhole = filteredSize(png, layouts.front(), png.height) <= kWholeImageBytes ||
                             png.height < 2 * kBlockRows * kSampleShare;
    static constexpr Compression kQuickWays[] = {Compression::huffmanOnly, Compression::runsOnly,
                                                 Compression::quickSearch};
    const Candidate* chosen = nullptr;
    Outcome judged;
    for (const Candidate& candidate : candidates) {
        HeapBuffer<uint8_t> rows;
        if (!(judgedWhole ? filterWhole(png, candidate, rows) : filterSample(png, candidate, rows)))
            return std::nullopt;
        Outcome outcome = compressEachWay(bytesOf(rows), kQuickWays);
        if (!outcome.smallest) return std::nullopt;
        if (!judged.smallest || outcome.smallest->size < judged.smallest->size) {
            judged = std::move(outcome);
            chosen = &candidate;
        }
    }
    const bool searchPays = judged.quickSearch <= judged.withoutSearch * kSearchMargin;
    if (judgedWhole && !searchPays) return ImageData{chosen->layout, std::move(*judged.smallest)};

    // The two ways without a search cost little and are tried on the whole image, and a thorough search beside
    // them where it may pay.
    HeapBuffer<uint8_t> rows;
    if (!filterWhole(png, *chosen, rows)) return std::nullopt;
    static constexpr Compression kWithoutSearch[] = {Compression::huffmanOnly, Compression::runsOnly};
    static constexpr Compression kEveryWay[] = {Compression::huffmanOnly, Compression::runsOnly,
                                                Compression::thoroughSearch};
    Outcome outcome = compressEachWay(bytesOf(rows), searchPays ? std::span<const Compression>(kEveryWay)
                                                                : std::span<const Compression>(kWithoutSearch));
    if (!outcome.smallest) return std::nullopt;
    return ImageData{chosen->layout, std::move(*outcome.smallest)};
}

}  // namespace tessmora::pixels
