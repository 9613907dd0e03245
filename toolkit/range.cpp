/*
 * Computes the limits of track bars and progress bars.
 */
#include "toolkit/range.h"

namespace libvexa {

SliderRange sliderRange(uint32_t length) {
    // Without this, 0 - 1 would wrap to 0xFFFFFFFF.
    if (length == 0) length = 1;
    uint32_t maximum = length - 1;
    // Length 100 gives maximum 99 and page 12.
    return SliderRange{maximum < sliderLargestPosition ? maximum : sliderLargestPosition, length / 8};
}

uint32_t progressPosition(uint32_t position) {
    return position < progressMaximum ? position : progressMaximum;
}

}  // namespace libvexa
