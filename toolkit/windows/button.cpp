#include "toolkit/windows/button.h"

#include <oleacc.h>

#include "core/utf.h"
#include "toolkit/button.h"
#include "toolkit/toolkit.h"
#include "toolkit/windows/toolkit.h"

namespace libvexa {

void pButton::create(uint32_t, uint32_t width, uint32_t height, const char* text) {
    createNative(0, L"BUTTON", text, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, width, height);
    useDefaultFont();
    // What Windows derives itself; Wine reports a plain client area.
    accessible.setRole(hwnd, ROLE_SYSTEM_PUSHBUTTON);
}

void pButton::setText(const char* text) {
    SetWindowTextW(hwnd, core::utf16_copy(text));
}

void pButton::command() {
    vexa::raise(self->onPress, vexa::EventType::Press, 0, *self);
}

LRESULT focusedDefaultButton(HWND window) {
    HWND focus = GetFocus();
    if (!focus || !IsChild(window, focus)) return 0;
    // The focused window may belong to another library, whose user data is its own.
    vexa::Widget* widget = vexa::toolkit().p->owner(focus);
    if (!widget || widget->type != vexa::WidgetType::Button) return 0;
    // The dialog manager looks the button up again by these 16 bits (GetDlgItem): a
    // longer identifier would lead it to another control.
    if (widget->p.id > 0xFFFF) return 0;
    return MAKELRESULT(widget->p.id, DC_HASDEFID);
}

}  // namespace libvexa
