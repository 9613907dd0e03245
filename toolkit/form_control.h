#pragma once

#include <cstdint>

#include "toolkit/widget.h"

namespace libvexa {
class pFormControl;
}

namespace vexa {

// The base of every control that lives in a window (buttons, fields, lists, canvas).
// A control is made by its kind's create under the toolkit's hidden parent window
// and placed into a window with Window::attach; it has no position of its own. Its
// size is in 96-dpi units, which the toolkit scales by its window's dots per inch.
class FormControl : public Widget {
public:
    FormControl();

    // The control's size in 96-dpi units; its position stays.
    void setSize(uint32_t width, uint32_t height);
    void setEnabled(bool enabled);
    void disable();
    bool enabled();
    // Gives the control the keyboard focus.
    void focus();
    // The name screen readers give the control (UTF-8), in place of the one Windows
    // derives from its text or from the label before it; null or empty gives that back.
    void setAccessibleName(const char* name);
    // What screen readers read after the control's name and role (UTF-8), as a message
    // box's default button carries its message; null or empty gives none.
    void setAccessibleDescription(const char* description);

    libvexa::pFormControl& p;  // owned through the Widget part

protected:
    explicit FormControl(libvexa::pFormControl& platform);
};

}  // namespace vexa
