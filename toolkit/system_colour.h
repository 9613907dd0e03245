#pragma once

#include <cstdint>

namespace vexa {

// The colours the player's system paints its controls with, the high-contrast themes'
// included.
enum class SystemColour : uint32_t {
    buttonFace,  // the face of buttons and dialogs: what a window's background shows
};

// The colour as 0xRRGGBB, as it is now (the player may change it while the program runs).
uint32_t systemColour(SystemColour colour);

}  // namespace vexa
