/*
 * Turns a row into differences from its predictions, and back again, in byte arithmetic that wraps
 * at 256. Filtering reads untouched source bytes and writes elsewhere, while unfiltering
 * overwrites the row itself and so depends on going from left to right. Both need `above` in
 * unfiltered form.
 */
#include "png_predict.h"

#include <algorithm>
#include <cstring>

namespace tessmora::pixels {

void filterRow(PngFilter filter, const uint8_t* row, const uint8_t* above, size_t length, size_t distance,
               uint8_t* out) {
    // The first pixel has no neighbour to its left, which counts as 0.
    const size_t head = std::min(distance, length);
    switch (filter) {
        case kNone:
            std::memcpy(out, row, length);
            return;
        case kSub:
            std::memcpy(out, row, head);
            // The cast wraps, and the reverse addition wraps back: 3 after 5 is stored as 254, and
            // 254 + 5 = 259 becomes 3 again.
            for (size_t i = head; i < length; ++i) out[i] = static_cast<uint8_t>(row[i] - row[i - distance]);
            return;
        case kUp:
            for (size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);
            return;
        case kAverage:
            for (size_t i = 0; i < head; ++i) out[i] = static_cast<uint8_t>(row[i] - (above[i] >> 1));
            for (size_t i = head; i < length; ++i) {
                // The sum is an int, so its ninth bit survives until the shift: 255 and 255
                // average to 255.
                out[i] = static_cast<uint8_t>(row[i] - ((row[i - distance] + above[i]) >> 1));
            }
            return;
        case kPaeth:
            // With left and upper left both 0, paeth returns the byte above, so the head needs no
            // call.
            for (size_t i = 0; i < head; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);
            for (size_t i = head; i < length; ++i) {
                out[i] = static_cast<uint8_t>(row[i] - paeth(row[i - distance], above[i], above[i - distance]));
            }
            return;
    }
}

bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* above, size_t length, size_t distance) {
    const size_t head = std::min(distance, length);
    switch (filter) {
        case kNone:
            return true;
        case kSub:
            // `row[i - distance]` has already been restored by an earlier step of this loop; the
            // first pixel was stored unchanged.
            for (size_t i = head; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - distance]);
            return true;
        case kUp:
            for (size_t i = 0; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
            return true;
        case kAverage:
            for (size_t i = 0; i < head; ++i) row[i] = static_cast<uint8_t>(row[i] + (above[i] >> 1));
            for (size_t i = head; i < length; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + ((row[i - distance] + above[i]) >> 1));
            }
            return true;
        case kPaeth:
            for (size_t i = 0; i < head; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
            for (size_t i = head; i < length; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + paeth(row[i - distance], above[i], above[i - distance]));
            }
            return true;
        // The filter number comes from the file's data, so it can be any byte; the row is left as
        // it was.
        default:
            return false;
    }
}

}  // namespace tessmora::pixels
