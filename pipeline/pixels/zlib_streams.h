// The ways of compressing a PNG's filtered rows into a zlib stream that win on the images a studio sees.
// Filtered photos are nearly noise to a match finder and compress best with Huffman codes alone or with runs
// only, which zlib offers; drawings and flat art need a search for matches, which libdeflate does smaller and
// faster than zlib.
#pragma once

#include <optional>
#include <span>

#include "heap_buffer.h"

namespace tessmora::pixels {

enum class Compression {
    huffmanOnly,
    runsOnly,
    // zlib's level 9 with its default strategy: on unfiltered rows of flat art, whose matches lie a row or more
    // back, it finds up to 6 % less than libdeflate's searches, in 30 to 130 ms for 1920 × 1280.
    zlibSearch,
    // libdeflate's levels on rows filtered per row: level 9 is as small as zlib's level 9 in a third of its time or
    // less (0.02 to 1 s for 1920 × 1280), level 8 takes about 60 % of that and comes out 2 to 5 % larger, level 6
    // a tenth, 5 to 10 % larger. The higher levels gain a few per cent more in seconds.
    libdeflate9,
    libdeflate8,
    libdeflate6,
};

std::optional<WrittenBytes> zlibStream(std::span<const uint8_t> rows, Compression compression);

}  // namespace tessmora::pixels
