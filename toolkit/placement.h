#pragma once

#include <cstdint>

namespace libvexa {

// The outer rectangle of a framed window, in screen pixels.
struct WindowPlacement {
    int32_t x, y;
    uint32_t width, height;
};

// Where a framed window goes so that its client area is width × height:
// measuredWidth × measuredHeight is the client size that a twin window with the same
// frame, caption and menu bar has at the outer size width × height, so the frame adds
// the difference; statusHeight (0 when hidden) adds below the client area. The result
// is centred on the screen, each axis alone; an axis longer than the screen is cut to
// the screen and placed at 0.
WindowPlacement placeWindow(uint32_t width, uint32_t height, uint32_t measuredWidth, uint32_t measuredHeight,
                            uint32_t statusHeight, uint32_t screenWidth, uint32_t screenHeight);

}  // namespace libvexa
