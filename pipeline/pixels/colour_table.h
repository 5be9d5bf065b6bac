// The distinct colours of an image, up to a palette's 256, each with the place it was first seen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessmora::pixels {

class ColourTable {
  public:
    static constexpr size_t kPaletteSize = 256;

    // Counts a colour; past 256 distinct ones the table stops counting and is overflowed.
    void add(uint32_t colour);
    // The colour's place in the order of first appearance, or -1.
    int indexOf(uint32_t colour) const;
    bool overflowed() const { return overflowed_; }
    size_t size() const { return order_.size(); }
    const std::vector<uint32_t>& inOrderOfAppearance() const { return order_; }

  private:
    // Open addressing at a load of at most one half.
    static constexpr size_t kSlots = 2 * kPaletteSize;
    size_t slotOf(uint32_t colour) const;

    std::array<uint32_t, kSlots> colours_{};
    std::array<int16_t, kSlots> places_ = filledWithEmpty();
    std::vector<uint32_t> order_;
    bool overflowed_ = false;

    static std::array<int16_t, kSlots> filledWithEmpty() {
        std::array<int16_t, kSlots> places{};
        places.fill(-1);
        return places;
    }
};

}  // namespace tessmora::pixels
