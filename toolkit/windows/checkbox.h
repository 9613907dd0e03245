#pragma once

#include <cstdint>

#include "toolkit/windows/form_control.h"

namespace vexa {
class Checkbox;
}

namespace libvexa {

class pCheckbox : public pFormControl {
public:
    // A "BUTTON" of the plain style BS_CHECKBOX: Windows leaves its state alone on a
    // click, and command toggles it.
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* text);
    void setText(const char* text);
    bool checked();
    void setChecked(bool checked);
    void setUnchecked();
    // Every WM_COMMAND from the box is a click: toggles, then raises Press.
    void command();

    vexa::Checkbox* self = nullptr;  // not owned
};

}  // namespace libvexa
