#pragma once

#include <cstdint>

#include "toolkit/windows/form_control.h"

namespace vexa {
class Slider;
}

namespace libvexa {

class pSlider : public pFormControl {
public:
    void create(uint32_t flags, uint32_t width, uint32_t height, uint32_t length);
    void setPosition(uint32_t position);
    uint32_t position();
    // A scroll notification of the track bar (WM_HSCROLL or WM_VSCROLL).
    void scroll();

    vexa::Slider* self = nullptr;  // not owned: the public Slider
    // The position last reported through onChange or set by the program: a
    // notification that leaves it as it is raises nothing.
    uint32_t lastPosition = 0;
};

}  // namespace libvexa
