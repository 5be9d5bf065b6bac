// PNG's five filters, which predict each byte from its neighbours to the left (`distance` bytes back, one pixel),
// above and above left: writing keeps the difference to the prediction, reading adds it back. Each filter has a
// loop of its own, without a branch inside, which the compiler can turn into vector instructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace tessmora::pixels {

enum PngFilter : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// Of the left, upper and upper-left neighbours, the one nearest to left + upper − upper-left.
inline uint8_t paeth(uint8_t left, uint8_t up, uint8_t upLeft) {
    const int toLeft = std::abs(up - upLeft), toUp = std::abs(left - upLeft),
              toUpLeft = std::abs(left + up - 2 * upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// `out` := `row` filtered; `above` is the row above as it stands unfiltered (zeros for the first row).
void filterRow(PngFilter filter, const uint8_t* row, const uint8_t* above, size_t length, size_t distance,
               uint8_t* out);

// `row` filtered with `filter` is restored in place; false for a filter PNG does not have.
bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* above, size_t length, size_t distance);

}  // namespace tessmora::pixels
