#include "toolkit/placement.h"

namespace libvexa {

namespace {

// The frame's share of a length: what the twin lost of it. A twin larger inside than
// out (which Windows never reports) adds nothing rather than wrapping around.
uint32_t frame(uint32_t length, uint32_t measured) {
    return length > measured ? length - measured : 0;
}

// Centres length on screen; a length longer than the screen is cut to it at 0.
void fit(uint32_t& length, uint32_t screen, int32_t& position) {
    if (screen >= length) {
        position = static_cast<int32_t>((screen - length) / 2);
    } else {
        position = 0;
        length = screen;
    }
}

}  // namespace

WindowPlacement placeWindow(uint32_t width, uint32_t height, uint32_t measuredWidth, uint32_t measuredHeight,
                            uint32_t statusHeight, uint32_t screenWidth, uint32_t screenHeight) {
    WindowPlacement placement;
    placement.width = width + frame(width, measuredWidth);
    placement.height = height + frame(height, measuredHeight) + statusHeight;
    fit(placement.width, screenWidth, placement.x);
    fit(placement.height, screenHeight, placement.y);
    return placement;
}

}  // namespace libvexa
