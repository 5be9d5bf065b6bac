#include "image_data.h"

#include <algorithm>
#include <vector>

#include "png_rows.h"
#include "zlib_streams.h"

namespace tessmora::pixels {

namespace {

// A way of writing the image data: a layout, a filtering and a compression.
struct Candidate {
    const PngLayout* layout;
    Filtering filtering;
    Compression compression;
};

// Large images are judged on a sample: blocks of rows spread over the image, a sixteenth of it (an eighth chose
// no better). Smaller ones are judged whole.
constexpr uint32_t kBlockRows = 16;
constexpr uint32_t kSampleShare = 16;
constexpr size_t kSampledBytes = size_t{1} << 20;

// Filtered photos compress to a third of their rows or so, best without a search for matches; drawings and flat
// art to a quarter and far less, and only they are worth the search, with the compressor that wins on the
// filtering. The more they compress, the more a thorough search finds (on drawings compressing four to five times
// libdeflate's level 8 comes as close to optipng as level 9 does on the rest); beyond 1920 × 1280 and twice as
// much again it would take seconds (zlib's search on unfiltered rows stays fast: they repeat).
constexpr double kDrawingRatio = 4.0;
constexpr double kFlatArtRatio = 5.0;
constexpr size_t kThoroughSearchBytes = size_t{16} << 20;

Compression searchFor(Filtering filtering, size_t rowBytes, double ratio) {
    if (filtering == Filtering::none) return Compression::zlibSearch;
    if (rowBytes > kThoroughSearchBytes) return Compression::libdeflate6;
    return ratio >= kFlatArtRatio ? Compression::libdeflate9 : Compression::libdeflate8;
}

enum class Extent { sample, whole };

bool filterWhole(const CanvasPng& png, const PngLayout& layout, Filtering filtering, HeapBuffer<uint8_t>& rows) {
    return rows.allocate(filteredSize(png, layout, png.height)) &&
           filterRows(png, layout, filtering, 0, png.height, rows.get());
}

// The blocks of the sample, each filtered as it stands in the image.
bool filterSample(const CanvasPng& png, const PngLayout& layout, Filtering filtering, HeapBuffer<uint8_t>& rows) {
    const uint32_t blocks = std::max(1u, png.height / (kBlockRows * kSampleShare));
    const size_t blockBytes = filteredSize(png, layout, kBlockRows);
    if (!rows.allocate(blockBytes * blocks)) return false;
    for (uint32_t block = 0; block < blocks; ++block) {
        const uint32_t first = static_cast<uint32_t>(static_cast<uint64_t>(png.height - kBlockRows) * block / blocks);
        if (!filterRows(png, layout, filtering, first, kBlockRows, &rows[block * blockBytes])) return false;
    }
    return true;
}

// The candidate that gave the smallest stream, how large the rows it compressed were, and the stream.
struct Judgement {
    Candidate candidate;
    size_t rowBytes = 0;
    WrittenBytes stream;

    double ratio() const { return static_cast<double>(rowBytes) / static_cast<double>(stream.size); }
};

// Each candidate's rows over `extent`, compressed its way; the rows of one layout and filtering are made once for
// all the candidates that share them, which follow each other. Nothing when memory runs out.
std::optional<Judgement> judge(const CanvasPng& png, std::span<const Candidate> candidates, Extent extent) {
    std::optional<Judgement> best;
    HeapBuffer<uint8_t> rows;
    const Candidate* filtered = nullptr;
    for (const Candidate& candidate : candidates) {
        if (!filtered || filtered->layout != candidate.layout || filtered->filtering != candidate.filtering) {
            const bool made = extent == Extent::whole ? filterWhole(png, *candidate.layout, candidate.filtering, rows)
                                                      : filterSample(png, *candidate.layout, candidate.filtering, rows);
            if (!made) return std::nullopt;
            filtered = &candidate;
        }
        std::optional<WrittenBytes> stream = zlibStream({rows.get(), rows.size()}, candidate.compression);
        if (!stream) return std::nullopt;
        if (!best || stream->size < best->stream.size) best = Judgement{candidate, rows.size(), std::move(*stream)};
    }
    return best;
}

}  // namespace

std::optional<ImageData> smallestImageData(const CanvasPng& png, std::span<const PngLayout> layouts) {
    const size_t rowBytes = filteredSize(png, layouts.front(), png.height);
    const Extent extent =
        rowBytes <= kSampledBytes || png.height < 2 * kBlockRows * kSampleShare ? Extent::whole : Extent::sample;
    std::vector<Candidate> candidates;
    for (const PngLayout& layout : layouts) {
        for (Filtering filtering : {Filtering::perRow, Filtering::none}) {
            for (Compression way : {Compression::huffmanOnly, Compression::runsOnly}) {
                candidates.push_back({&layout, filtering, way});
            }
        }
    }
    std::optional<Judgement> best = judge(png, candidates, extent);
    if (!best) return std::nullopt;
    if (best->ratio() >= kDrawingRatio) {
        const size_t withoutSearch = candidates.size();
        for (size_t i = 0; i < withoutSearch; i += 2) {
            const Candidate& candidate = candidates[i];
            candidates.push_back(
                {candidate.layout, candidate.filtering, searchFor(candidate.filtering, rowBytes, best->ratio())});
        }
        std::optional<Judgement> searched =
            judge(png, std::span<const Candidate>(candidates).subspan(withoutSearch), extent);
        if (!searched) return std::nullopt;
        if (searched->stream.size < best->stream.size) best = std::move(searched);
    }
    if (extent == Extent::sample) {
        // The whole image the way that won on the sample.
        const Candidate chosen = best->candidate;
        best = judge(png, std::span<const Candidate>(&chosen, 1), Extent::whole);
        if (!best) return std::nullopt;
    }
    return ImageData{best->candidate.layout, std::move(best->stream)};
}

}  // namespace tessmora::pixels
