#pragma once

#include <windows.h>

#include <cstdint>

#include "toolkit/windows/form_control.h"

namespace vexa {
class Button;
}

namespace libvexa {

class pButton : public pFormControl {
public:
    // A "BUTTON" of style BS_PUSHBUTTON with a tab stop.
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* text);
    void setText(const char* text);
    // Every WM_COMMAND from the button is a press.
    void command();

    vexa::Button* self = nullptr;  // not owned
};

// DM_GETDEFID for window: when the keyboard focus is on a toolkit push button inside
// it, that button is the default one, so that Enter presses it (the dialog manager
// then sends its BN_CLICKED). 0, no default button, otherwise, and also for a button
// whose identifier does not fit the answer's 16 bits.
LRESULT focusedDefaultButton(HWND window);

}  // namespace libvexa
