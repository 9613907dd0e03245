#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>

#include "toolkit/windows/form_control.h"

namespace vexa {
class Button;
}

namespace libvexa {

class pButton : public pFormControl {
public:
    // Stops the button's focus changes from reaching its window: the native button
    // outlives this object.
    ~pButton() override;
    // A "BUTTON" of style BS_PUSHBUTTON with a tab stop, whose focus changes its window
    // hears (pWindow::showDefault).
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* text);
    void setText(const char* text);
    // Every WM_COMMAND from the button is a press.
    void command();
    // NM_CUSTOMDRAW from the button, answered for each stage of its drawing: after the
    // system has drawn it, a disabled button's text is drawn again in the disabled text
    // colour under high contrast (where the system embosses it in colours that are one,
    // smearing it), and the focus rectangle is widened to the display's scale (1 pixel
    // at 96 dpi, 2 at 192).
    LRESULT customDraw(const NMCUSTOMDRAW& draw);

    vexa::Button* self = nullptr;  // not owned
};

// DM_GETDEFID for window: when the keyboard focus is on a toolkit push button inside
// it, that button is the default one, so that Enter presses it (the dialog manager
// then sends its BN_CLICKED). 0, no default button, otherwise, and also for a button
// whose identifier does not fit the answer's 16 bits.
LRESULT focusedDefaultButton(HWND window);

}  // namespace libvexa
