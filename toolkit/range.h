#pragma once

#include <cstdint>

namespace libvexa {

// The positions of a track bar: 0 to maximum, and how far Page Up and Page Down move.
struct SliderRange {
    uint32_t maximum;
    uint32_t pageSize;
};

// The largest position a track bar holds: its positions are signed 32-bit values.
constexpr uint32_t sliderLargestPosition = 0x7FFFFFFF;

// The range of a track bar of length positions: 0 to length - 1, with a page of an
// eighth of the length (0 below 8 positions). A length of 0 counts as 1, the single
// position 0. The maximum is capped at sliderLargestPosition.
SliderRange sliderRange(uint32_t length);

// A progress bar runs from 0 to 100; a position above 100 shows a full bar.
constexpr uint32_t progressMaximum = 100;
uint32_t progressPosition(uint32_t position);

}  // namespace libvexa
