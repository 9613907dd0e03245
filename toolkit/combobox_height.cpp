/*
 * Finds the height of a drop-down list's selection field by taking the measured border off the
 * wanted height.
 */
#include "toolkit/combobox_height.h"

namespace libvexa {

uint32_t selectionFieldHeight(uint32_t height, int32_t windowHeight, int32_t itemHeight) {
    int64_t border = int64_t(windowHeight) - itemHeight;
    // Signed 64 bits let a height smaller than the border go negative and end as 1 instead of
    // wrapping; 30, 24 and 18 give 30 - 6 = 24.
    int64_t field = int64_t(height) - border;
    if (field < 1) return 1;
    if (field > 255) return 255;
    return static_cast<uint32_t>(field);
}

}  // namespace libvexa
