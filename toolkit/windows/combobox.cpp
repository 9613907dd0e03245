#include "toolkit/windows/combobox.h"

#include "core/utf.h"
#include "toolkit/combobox.h"
#include "toolkit/combobox_height.h"

namespace libvexa {

void pCombobox::create(uint32_t width, uint32_t height) {
    // Created as high as the opened list may grow; Windows makes the closed control
    // as high as its selection field, which is then fitted to the height asked. The
    // list scrolls when its entries do not fit.
    createNative(WS_EX_CLIENTEDGE, L"COMBOBOX", nullptr,
                 WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_HASSTRINGS | CBS_DROPDOWNLIST, width, 200);
    useDefaultFont();
    int32_t itemHeight = static_cast<int32_t>(SendMessageW(hwnd, CB_GETITEMHEIGHT, WPARAM(-1), 0));
    uint32_t field = selectionFieldHeight(height, windowHeight(), itemHeight);
    SendMessageW(hwnd, CB_SETITEMHEIGHT, WPARAM(-1), field);
    // Wine takes a field height two pixels higher than it reports it: the control's
    // own height after the change corrects that, against the field height given.
    int32_t fitted = windowHeight();
    if (fitted == static_cast<int32_t>(height)) return;
    SendMessageW(hwnd, CB_SETITEMHEIGHT, WPARAM(-1), selectionFieldHeight(height, fitted, int32_t(field)));
}

int32_t pCombobox::windowHeight() {
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    return rect.bottom - rect.top;
}

void pCombobox::addItem(const char* text) {
    SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(core::utf16_copy(text).data()));
    if (SendMessageW(hwnd, CB_GETCOUNT, 0, 0) == 1) setSelection(0);
}

void pCombobox::reset() {
    SendMessageW(hwnd, CB_RESETCONTENT, 0, 0);
}

void pCombobox::setSelection(int32_t row) {
    lastSelection = row;
    SendMessageW(hwnd, CB_SETCURSEL, WPARAM(row), 0);
}

int32_t pCombobox::selection() {
    return static_cast<int32_t>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
}

void pCombobox::command(WORD code) {
    if (code != CBN_SELCHANGE) return;
    int32_t row = selection();
    if (row == lastSelection || !self->onChange.bound()) return;
    lastSelection = row;
    vexa::raise(self->onChange, vexa::EventType::Change, static_cast<uint32_t>(row), *self);
}

}  // namespace libvexa
