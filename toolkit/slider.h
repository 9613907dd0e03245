#pragma once

#include <cstdint>

#include "toolkit/form_control.h"

namespace libvexa {
class pSlider;
}

namespace vexa {

// A track bar with positions 0 to length - 1. When the user moves it to another
// position, onChange receives the new position.
class Slider : public FormControl {
public:
    // create's flags: the track bar stands upright.
    static constexpr uint32_t Vertical = 2;

    Slider();

    // Makes the track bar width × height (96-dpi units) at position 0 with length
    // positions (0 counts as 1); Page Up and Page Down move it an eighth of the length.
    void create(uint32_t flags, uint32_t width, uint32_t height, uint32_t length);
    // Moves it to position, or to its last position when position lies beyond. Raises nothing.
    void setPosition(uint32_t position);
    uint32_t position();

    Callback onChange;    // Change, param the new position
    libvexa::pSlider& p;  // owned through the Widget part

private:
    explicit Slider(libvexa::pSlider& platform);
};

}  // namespace vexa
