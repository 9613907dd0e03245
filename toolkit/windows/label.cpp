#include "toolkit/windows/label.h"

#include <oleacc.h>

#include "core/utf.h"

namespace libvexa {

void pLabel::create(uint32_t, uint32_t width, uint32_t height, const char* text) {
    createNative(0, L"STATIC", text, WS_VISIBLE | SS_LEFT, width, height);
    useDefaultFont();
    // What Windows derives itself; Wine reports a plain client area.
    accessible.setRole(hwnd, ROLE_SYSTEM_STATICTEXT);
}

void pLabel::setText(const char* text) {
    SetWindowTextW(hwnd, core::utf16_copy(text));
}

}  // namespace libvexa
