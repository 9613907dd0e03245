/*
 * Passes the application's drop-down calls on to the platform object behind p, so this class keeps
 * no copy of the entries or the selection.
 */
#include "toolkit/combobox.h"

#include "toolkit/windows/combobox.h"

namespace vexa {

Combobox::Combobox() : Combobox(*new libvexa::pCombobox) {}

Combobox::Combobox(libvexa::pCombobox& platform) : FormControl(platform), p(platform) {
    // The FormControl constructor has already set its own type, so this assignment must run after
    // it.
    type = WidgetType::Combobox;
    p.pCombobox::self = this;
}

void Combobox::create(uint32_t, uint32_t width, uint32_t height, const char*) {
    p.create(width, height);
}

void Combobox::addItem(const char* text) {
    p.addItem(text);
}

void Combobox::reset() {
    p.reset();
}

void Combobox::setSelection(int32_t row) {
    p.setSelection(row);
}

int32_t Combobox::selection() {
    return p.selection();
}

}  // namespace vexa
