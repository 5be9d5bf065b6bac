// The prediction of PNG's Paeth filter, which writing and reading must compute alike.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace tessmora::pixels {

// Of the left, upper and upper-left neighbours, the one nearest to left + upper − upper-left.
inline uint8_t paeth(uint8_t left, uint8_t up, uint8_t upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up),
              toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return left;
    return toUp <= toUpLeft ? up : upLeft;
}

}  // namespace tessmora::pixels
