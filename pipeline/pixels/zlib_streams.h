// The ways of compressing a PNG's filtered rows into a zlib stream that win on the images a studio sees.
// Filtered photos are nearly noise to a match finder and compress best with Huffman codes alone or with runs
// only, which zlib offers; drawings and flat art need a search for matches, which libdeflate does smaller and
// faster than zlib.
#pragma once

#include <optional>
#include <span>

#include "heap_buffer.h"

namespace tessmora::pixels {

enum class Compression { huffmanOnly, runsOnly, quickSearch, thoroughSearch };

std::optional<WrittenBytes> zlibStream(std::span<const uint8_t> rows, Compression compression);

}  // namespace tessmora::pixels
