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
    // Reads the control's own style bit, so it still counts as visible while its parent is hidden,
    // which IsWindowVisible would deny.
    return (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

uintptr_t pFormControl::handle() {
    return reinterpret_cast<uintptr_t>(hwnd);
}

pFormControl::~pFormControl() {
    clearUserData(hwnd, this);
}

void pFormControl::setSize(uint32_t width, uint32_t height) {
    bounds.width = width;
    bounds.height = height;
    // bounds keeps its x and y here, so the native size is the one its edges have at its present
    // place.
    Bounds native = scaled(bounds, dpi);
    SetWindowPos(hwnd, nullptr, 0, 0, static_cast<int>(native.width), static_cast<int>(native.height),
                 SWP_NOZORDER | SWP_NOMOVE);
}

void pFormControl::place(int32_t x, int32_t y, uint32_t dpi) {
    if (showsText && dpi != this->dpi) {
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(vexa::toolkit().p->fontFor(dpi)), TRUE);
    }
    // Worked out before bounds and dpi are overwritten, because the old native size is needed for
    // the comparison below.
    Bounds before = scaled(bounds, this->dpi);
    bounds.x = x;
    bounds.y = y;
    this->dpi = dpi;
    Bounds native = scaled(bounds, dpi);
    // Each edge is scaled on its own, so a new place alone may change the size by a
    // pixel; a size that stays is left alone (a drop-down list's native height is not
    // the one it was made with).
    UINT flags = SWP_NOZORDER;
    // At 144 dpi a width of 101 spans 0 to 151.5 from x 0 but 1.5 to 153 from x 1, so rounding can
    // give 151 or 152.
    if (native.width == before.width && native.height == before.height) flags |= SWP_NOSIZE;
    SetWindowPos(hwnd, nullptr, native.x, native.y, static_cast<int>(native.width),
                 static_cast<int>(native.height), flags);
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

void pFormControl::setAccessibleName(const char* name) {
    accessible.setName(hwnd, name);
}

void pFormControl::setAccessibleDescription(const char* description) {
    accessible.setDescription(hwnd, description);
}

void pFormControl::createNative(DWORD extendedStyle, const wchar_t* windowClass, const char* text,
                                DWORD style, uint32_t width, uint32_t height) {
    core::utf16_copy wideText(text);
    pToolkit& toolkit = *vexa::toolkit().p;
    bounds = {0, 0, width, height};
    dpi = toolkit.systemDpi;
    Bounds native = scaled(bounds, dpi);
    // For a child window the menu argument carries the child identifier, which Windows sends back
    // in WM_COMMAND. hwnd is null if creation fails.
    hwnd = CreateWindowExW(extendedStyle, windowClass, wideText, WS_CHILD | style, 0, 0,
                           static_cast<int>(native.width), static_cast<int>(native.height),
                           toolkit.defaultParent, reinterpret_cast<HMENU>(uintptr_t(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

void pFormControl::useDefaultFont() {
    // From here on place sends a new font when the dpi changes.
    showsText = true;
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(vexa::toolkit().p->fontFor(dpi)), 0);
}

}  // namespace libvexa
