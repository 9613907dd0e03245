/*
 * Shows a captioned native group box; create ignores its flags, and setText replaces the caption
 * of the existing window.
 */
#include "toolkit/windows/frame.h"

#include "core/utf.h"

namespace libvexa {

void pFrame::create(uint32_t, uint32_t width, uint32_t height, const char* text) {
    createNative(0, L"BUTTON", text, WS_VISIBLE | BS_GROUPBOX, width, height);
    useDefaultFont();
}

void pFrame::setText(const char* text) {
    SetWindowTextW(hwnd, core::utf16_copy(text));
}

}  // namespace libvexa
