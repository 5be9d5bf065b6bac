#include "colour_table.h"

namespace tessmora::pixels {

size_t ColourTable::slotOf(uint32_t colour) const {
    // Fibonacci hashing spreads the colours of gradients, which differ in their low bits only.
    size_t slot = (colour * 2654435769u) >> 23;
    while (places_[slot] >= 0 && colours_[slot] != colour) slot = (slot + 1) % kSlots;
    return slot;
}

void ColourTable::add(uint32_t colour) {
    if (overflowed_) return;
    const size_t slot = slotOf(colour);
    if (places_[slot] >= 0) return;
    if (order_.size() == kPaletteSize) {
        overflowed_ = true;
        return;
    }
    colours_[slot] = colour;
    places_[slot] = static_cast<int16_t>(order_.size());
    order_.push_back(colour);
}

int ColourTable::indexOf(uint32_t colour) const {
    const size_t slot = slotOf(colour);
    return places_[slot];
}

}  // namespace tessmora::pixels
