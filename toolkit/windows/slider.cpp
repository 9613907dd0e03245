#include "toolkit/windows/slider.h"

#include <commctrl.h>

#include "toolkit/range.h"
#include "toolkit/slider.h"

namespace libvexa {

void pSlider::create(uint32_t flags, uint32_t width, uint32_t height, uint32_t length) {
    DWORD style = WS_VISIBLE | WS_TABSTOP | TBS_NOTICKS | TBS_BOTH;
    if (flags & vexa::Slider::Vertical) style |= TBS_VERT;
    createNative(0, TRACKBAR_CLASSW, nullptr, style, width, height);
    SliderRange range = sliderRange(length);
    // The 32-bit messages: a range set in one message would be cut to 16 bits.
    SendMessageW(hwnd, TBM_SETRANGEMIN, FALSE, 0);
    SendMessageW(hwnd, TBM_SETRANGEMAX, TRUE, static_cast<LPARAM>(range.maximum));
    SendMessageW(hwnd, TBM_SETPAGESIZE, 0, static_cast<LPARAM>(range.pageSize));
    SendMessageW(hwnd, TBM_SETPOS, TRUE, 0);
}

void pSlider::setPosition(uint32_t position) {
    SendMessageW(hwnd, TBM_SETPOS, TRUE,
                 static_cast<LPARAM>(position < sliderLargestPosition ? position : sliderLargestPosition));
    // Beyond the end the track bar stops at its last position: that is the position
    // a later notification compares with.
    lastPosition = this->position();
}

uint32_t pSlider::position() {
    return static_cast<uint32_t>(SendMessageW(hwnd, TBM_GETPOS, 0, 0));
}

void pSlider::scroll() {
    uint32_t now = position();
    if (now == lastPosition || !self->onChange.bound()) return;
    lastPosition = now;
    vexa::raise(self->onChange, vexa::EventType::Change, now, *self);
}

}  // namespace libvexa
