#include "toolkit/windows/form_control.h"

#include "core/utf.h"
#include "toolkit/toolkit.h"
#include "toolkit/windows/toolkit.h"

namespace libvexa {

pFormControl::pFormControl() {
    // The toolkit comes first so that it outlives every control.
    vexa::toolkit();
}

void pFormControl::setVisible(bool visible) {
    ShowWindow(hwnd, visible ? SW_SHOWNORMAL : SW_HIDE);
}

void pFormControl::hide() {
    setVisible(false);
}

bool pFormControl::visible() {
    return (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

uintptr_t pFormControl::handle() {
    return reinterpret_cast<uintptr_t>(hwnd);
}

pFormControl::~pFormControl() {
    clearUserData(hwnd, this);
}

void pFormControl::setSize(uint32_t width, uint32_t height) {
    SetWindowPos(hwnd, nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
                 SWP_NOZORDER | SWP_NOMOVE);
}

void pFormControl::setEnabled(bool enabled) {
    EnableWindow(hwnd, enabled);
}

void pFormControl::disable() {
    setEnabled(false);
}

bool pFormControl::enabled() {
    return (GetWindowLongW(hwnd, GWL_STYLE) & WS_DISABLED) == 0;
}

void pFormControl::focus() {
    SetFocus(hwnd);
}

void pFormControl::createNative(DWORD extendedStyle, const wchar_t* windowClass, const char* text,
                                DWORD style, uint32_t width, uint32_t height) {
    core::utf16_copy wideText(text);
    hwnd =
        CreateWindowExW(extendedStyle, windowClass, wideText, WS_CHILD | style, 0, 0, static_cast<int>(width),
                        static_cast<int>(height), vexa::toolkit().p->defaultParent,
                        reinterpret_cast<HMENU>(uintptr_t(id)), GetModuleHandleW(nullptr), nullptr);
}

void pFormControl::useDefaultFont() {
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(vexa::toolkit().p->font), 0);
}

}  // namespace libvexa
