#include "toolkit/windows/checkbox.h"

#include <oleacc.h>

#include "core/utf.h"
#include "toolkit/checkbox.h"

namespace libvexa {

void pCheckbox::create(uint32_t, uint32_t width, uint32_t height, const char* text) {
    createNative(0, L"BUTTON", text, WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX, width, height);
    useDefaultFont();
    // What Windows derives itself, with the checked state; Wine reports neither.
    accessible.setRole(hwnd, ROLE_SYSTEM_CHECKBUTTON);
}

void pCheckbox::setText(const char* text) {
    SetWindowTextW(hwnd, core::utf16_copy(text));
}

bool pCheckbox::checked() {
    return SendMessageW(hwnd, BM_GETCHECK, 0, 0) != 0;
}

void pCheckbox::setChecked(bool checked) {
    SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void pCheckbox::setUnchecked() {
    setChecked(false);
}

void pCheckbox::command() {
    // Toggled before raising, so a handler sees the new state: clicking an unchecked box raises
    // Press with 1.
    setChecked(!checked());
    vexa::raise(self->onPress, vexa::EventType::Press, checked() ? 1 : 0, *self);
}

}  // namespace libvexa
