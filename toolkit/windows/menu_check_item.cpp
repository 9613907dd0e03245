/*
 * Toggles and reads a check mark that is stored in the native menu entry alone. Until parent is
 * set, checked reads false and setChecked does nothing, so command then raises Press with 0.
 */
#include "toolkit/windows/menu_check_item.h"

#include "toolkit/menu_check_item.h"

namespace libvexa {

void pMenuCheckItem::setEnabled(bool enabled) {
    enableEntry(id, enabled);
}

void pMenuCheckItem::disable() {
    setEnabled(false);
}

bool pMenuCheckItem::enabled() {
    return entryEnabled(id);
}

bool pMenuCheckItem::checked() {
    return entryChecked(id);
}

void pMenuCheckItem::setChecked(bool checked) {
    if (!parent) return;
    CheckMenuItem(parent, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void pMenuCheckItem::command() {
    setChecked(!checked());
    vexa::raise(self->onPress, vexa::EventType::Press, checked() ? 1 : 0, *self);
}

}  // namespace libvexa
