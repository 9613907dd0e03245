#include "toolkit/windows/radiobox.h"

#include <oleacc.h>

#include "core/utf.h"
#include "toolkit/radiobox.h"
#include "toolkit/toolkit.h"
#include "toolkit/windows/toolkit.h"

namespace libvexa {

void pRadiobox::create(const core::array<vexa::Radiobox*>& group, uint32_t, uint32_t width, uint32_t height,
                       const char* text) {
    core::array<vexa::Radiobox*> listed = group;
    members.reset();
    for (uint32_t i = 0; i < listed.size(); i++) members.append(listed[i] ? listed[i]->p.id : 0);
    createNative(0, L"BUTTON", text, WS_VISIBLE | WS_TABSTOP | BS_RADIOBUTTON, width, height);
    useDefaultFont();
    // What Windows derives itself, with the checked state; Wine reports neither.
    accessible.setRole(hwnd, ROLE_SYSTEM_RADIOBUTTON);
    // An empty group has no first element to compare.
    if (members.size() > 0 && members[0] == id) setChecked();
}

void pRadiobox::setText(const char* text) {
    SetWindowTextW(hwnd, core::utf16_copy(text));
}

bool pRadiobox::checked() {
    return SendMessageW(hwnd, BM_GETCHECK, 0, 0) != 0;
}

void pRadiobox::setChecked() {
    for (uint32_t i = 0; i < members.size(); i++) {
        if (members[i] == id) continue;
        // Members destroyed since are gone from the registry; members not created yet
        // have no control to change.
        vexa::Widget* member = vexa::toolkit().p->lookup(members[i]);
        if (!member || member->type != vexa::WidgetType::Radiobox) continue;
        HWND control = static_cast<vexa::Radiobox*>(member)->p.hwnd;
        if (control) SendMessageW(control, BM_SETCHECK, BST_UNCHECKED, 0);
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
