#pragma once

#include <cstdint>

namespace libvexa {

// The item height to give a drop-down list's selection field so that the closed
// control stands height pixels high, when it now stands windowHeight high with a
// field of itemHeight: the border around the field stays as it is. Kept between 1
// and 255, the heights Windows accepts for the field.
uint32_t selectionFieldHeight(uint32_t height, int32_t windowHeight, int32_t itemHeight);

}  // namespace libvexa
