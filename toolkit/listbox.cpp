/*
 * Connects the application's list to the platform list control. Rows, columns and selection are
 * handled behind p, and the methods here pass row and column numbers on without checking them.
 */
#include "toolkit/listbox.h"

#include "toolkit/windows/listbox.h"

namespace vexa {

Listbox::Listbox() : Listbox(*new libvexa::pListbox) {}

Listbox::Listbox(libvexa::pListbox& platform) : FormControl(platform), p(platform) {
    type = WidgetType::Listbox;
    p.pListbox::self = this;
}

// Header and text go down whole; they are not split into titles, rows or cells at this level.
void Listbox::create(uint32_t flags, uint32_t width, uint32_t height, const char* header, const char* text) {
    p.create(flags, width, height, header, text);
}

void Listbox::addItem(const char* text) {
    p.addItem(text);
}

void Listbox::setItem(int32_t row, const char* text) {
    p.setItem(row, text);
}

void Listbox::reset() {
    p.reset();
}

void Listbox::setSelection(int32_t row) {
    p.setSelection(row);
}

// Asked of the platform part on each call, so there is no stored index here to keep in step with
// the user's clicks.
int32_t Listbox::selection() {
    return p.selection();
}

void Listbox::setColumnWidth(uint32_t column, uint32_t width) {
    p.setColumnWidth(column, width);
}

void Listbox::autosizeColumns() {
    p.autosizeColumns();
}

}  // namespace vexa
