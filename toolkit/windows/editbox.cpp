#include "toolkit/windows/editbox.h"

#include <commctrl.h>

#include <new>

#include "core/utf.h"
#include "toolkit/edit_text.h"
#include "toolkit/editbox.h"

namespace libvexa {

namespace {

const UINT_PTR readonlyKeysId = 0x7665;

// A multi-line field takes every key as its own, Tab, Enter and Escape among them, and
// would keep the focus on a Tab. A read-only one has no use for them: they go to its
// window as from any other control, so Tab moves on and Escape presses the window's
// cancel button. The arrows and the keys that select and copy stay the field's.
LRESULT CALLBACK readonlyKeys(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    LRESULT result = DefSubclassProc(hwnd, msg, wParam, lParam);
    if (msg == WM_GETDLGCODE) result &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    return result;
}

}  // namespace

pEditbox::~pEditbox() {
    if (hwnd) RemoveWindowSubclass(hwnd, readonlyKeys, readonlyKeysId);
}

void pEditbox::create(uint32_t flags, uint32_t width, uint32_t height, const char* text) {
    createNative(WS_EX_CLIENTEDGE, L"EDIT", "", vexa::editboxStyle(flags), width, height);
    useDefaultFont();
    const uint32_t readonlyLines = vexa::EditboxFlags::Multiline | vexa::EditboxFlags::Readonly;
    if ((flags & readonlyLines) == readonlyLines) SetWindowSubclass(hwnd, readonlyKeys, readonlyKeysId, 0);
    setText(text);
}

void pEditbox::setText(const char* text) {
    SetWindowTextW(hwnd, core::utf16_copy(vexa::editboxTextForControl(text).data()));
}

uint32_t pEditbox::text(char* buffer, uint32_t capacity) {
    if (!buffer || capacity == 0) return 0;
    // The whole text is read, so that the cut falls where the caller's buffer ends,
    // after the CRs are gone, and not where the wider form of the text would end.
    int length = GetWindowTextLengthW(hwnd);
    wchar_t* wide = new (std::nothrow) wchar_t[static_cast<size_t>(length > 0 ? length : 0) + 1]();
    if (!wide) return vexa::editboxTextFromControl(buffer, capacity, "");
    GetWindowTextW(hwnd, wide, length + 1);
    uint32_t stored = vexa::editboxTextFromControl(buffer, capacity, core::utf8_copy(wide));
    delete[] wide;
    return stored;
}

void pEditbox::command(uint32_t notification) {
    if (notification == EN_CHANGE) vexa::raise(self->onChange, vexa::EventType::Change, 0, *self);
}

}  // namespace libvexa
