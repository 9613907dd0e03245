#include "toolkit/windows/combobox.h"

#include <commctrl.h>

#include "core/utf.h"
#include "toolkit/combobox.h"
#include "toolkit/combobox_height.h"

namespace libvexa {

namespace {

// How high the control and its opened list stand together, in 96-dpi units.
constexpr uint32_t openedHeight = 200;

}  // namespace

void pCombobox::create(uint32_t width, uint32_t height) {
    // Created as high as the opened list may grow; Windows makes the closed control
    // as high as its selection field, which is then fitted to the height asked. The
    // list scrolls when its entries do not fit.
    createNative(WS_EX_CLIENTEDGE, L"COMBOBOX", nullptr,
                 WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_HASSTRINGS | CBS_DROPDOWNLIST, width,
                 openedHeight);
    useDefaultFont();
    fieldHeight = height;
    fitField();
}

void pCombobox::place(int32_t x, int32_t y, uint32_t dpi) {
    // A new font gives the field the height of its letters again.
    bool refit = dpi != this->dpi;
    pFormControl::place(x, y, dpi);
    if (refit) fitField();
}

void pCombobox::fitField() {
    uint32_t height = static_cast<uint32_t>(scaled(static_cast<int32_t>(fieldHeight), dpi));
    int32_t itemHeight = static_cast<int32_t>(SendMessageW(hwnd, CB_GETITEMHEIGHT, WPARAM(-1), 0));
    uint32_t field = selectionFieldHeight(height, windowHeight(), itemHeight);
    SendMessageW(hwnd, CB_SETITEMHEIGHT, WPARAM(-1), field);
    // Wine takes a field height two pixels higher than it reports it: the control's
    // own height after the change corrects that, against the field height given.
    int32_t fitted = windowHeight();
    if (fitted != static_cast<int32_t>(height)) {
        SendMessageW(hwnd, CB_SETITEMHEIGHT, WPARAM(-1),
                     selectionFieldHeight(height, fitted, int32_t(field)));
    }
    // Version 6 of the common controls opens the list for 30 entries, whatever height
    // the control was made with: as many entries as that height has room for, below
    // the closed control and within the list's border, at least one.
    int32_t entry = static_cast<int32_t>(SendMessageW(hwnd, CB_GETITEMHEIGHT, 0, 0));
    int32_t room = scaled(static_cast<int32_t>(openedHeight), dpi) - windowHeight() - 2;
    if (entry > 0) SendMessageW(hwnd, CB_SETMINVISIBLE, WPARAM(room / entry > 1 ? room / entry : 1), 0);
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
