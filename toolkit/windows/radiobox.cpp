#include "toolkit/windows/radiobox.h"

#include "core/utf.h"
#include "toolkit/radiobox.h"

namespace libvexa {

void pRadiobox::create(const core::array<vexa::Radiobox*>& group, uint32_t, uint32_t width, uint32_t height,
                       const char* text) {
    this->group = group;
    createNative(0, L"BUTTON", text, WS_VISIBLE | WS_TABSTOP | BS_RADIOBUTTON, width, height);
    useDefaultFont();
    // An empty group has no first element to compare.
    if (this->group.size() > 0 && this->group[0] == self) setChecked();
}

void pRadiobox::setText(const char* text) {
    SetWindowTextW(hwnd, core::utf16_copy(text));
}

bool pRadiobox::checked() {
    return SendMessageW(hwnd, BM_GETCHECK, 0, 0) != 0;
}

void pRadiobox::setChecked() {
    for (uint32_t i = 0; i < group.size(); i++) {
        vexa::Radiobox* member = group[i];
        // Members not created yet have no control to change.
        if (member && member != self && member->p.hwnd) {
            SendMessageW(member->p.hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
    // Checked also when its group does not list it: a box clicked is always checked.
    SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

void pRadiobox::command() {
    bool wasChecked = checked();
    setChecked();
    if (!wasChecked) vexa::raise(self->onPress, vexa::EventType::Press, checked() ? 1 : 0, *self);
}

}  // namespace libvexa
