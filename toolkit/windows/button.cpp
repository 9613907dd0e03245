#include "toolkit/windows/button.h"

#include "core/utf.h"
#include "toolkit/button.h"
#include "toolkit/windows/toolkit.h"

namespace libvexa {

void pButton::create(uint32_t, uint32_t width, uint32_t height, const char* text) {
    createNative(0, L"BUTTON", text, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, width, height);
    setUserData(hwnd, this);
    useDefaultFont();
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
    pWidget* widget = userData(focus);
    if (!widget || widget->self->type != vexa::WidgetType::Button) return 0;
    return MAKELRESULT(widget->id, DC_HASDEFID);
}

}  // namespace libvexa
