#include "toolkit/font.h"

namespace libvexa {

int32_t fontHeight(uint32_t points, uint32_t dpi) {
    double height = points * double(dpi) / 72.0 + 0.5;
    // Sizes beyond any font keep to what the result can hold.
    if (height >= 2147483647.0) return -2147483647;
    return -static_cast<int32_t>(height);
}

}  // namespace libvexa
