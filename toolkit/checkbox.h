#pragma once

#include <cstdint>

#include "toolkit/form_control.h"

namespace libvexa {
class pCheckbox;
}

namespace vexa {

// A check box, unchecked after create. A click (or Space while it has the focus)
// toggles it, then onPress receives Press with the new state, 1 or 0.
class Checkbox : public FormControl {
public:
    Checkbox();

    // Makes the native check box as Button::create makes a button.
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* text);
    void setText(const char* text);
    bool checked();
    // Changes the state without raising anything.
    void setChecked(bool checked);
    void setUnchecked();

    Callback onPress;
    libvexa::pCheckbox& p;  // owned through the Widget part

private:
    explicit Checkbox(libvexa::pCheckbox& platform);
};

}  // namespace vexa
