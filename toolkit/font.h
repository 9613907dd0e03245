#pragma once

#include <cstdint>

namespace libvexa {

// The font height in logical units asked of Windows for a size in points: negative,
// so that it is the character height. The screen is taken as 96 dots per inch,
// whatever its real resolution: 8 points give -11.
int32_t fontHeight(uint32_t points);

}  // namespace libvexa
