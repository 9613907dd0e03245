/*
 * Greys or restores a native menu entry through its id, and turns the user's choice into Press
 * with value 0.
 */
#include "toolkit/windows/menu_item.h"

#include "toolkit/menu_item.h"

namespace libvexa {

void pMenuItem::setEnabled(bool enabled) {
    enableEntry(id, enabled);
}

void pMenuItem::disable() {
    setEnabled(false);
}

bool pMenuItem::enabled() {
    return entryEnabled(id);
}

void pMenuItem::command() {
    vexa::raise(self->onPress, vexa::EventType::Press, 0, *self);
}

}  // namespace libvexa
