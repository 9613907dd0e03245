#pragma once

#include <cstdint>

namespace libvexa {

// The font height in pixels asked of Windows for a size in points on a screen of dpi
// dots per inch: negative, so that it is the character height, -trunc(points × dpi /
// 72 + 0.5). 8 points give -11 at 96 dpi and -16 at 144.
int32_t fontHeight(uint32_t points, uint32_t dpi);

}  // namespace libvexa
