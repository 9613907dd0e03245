/*
 * Greys or restores a separator's native entry through the id it was appended with.
 */
#include "toolkit/windows/menu_separator.h"

namespace libvexa {

void pMenuSeparator::setEnabled(bool enabled) {
    enableEntry(id, enabled);
}

void pMenuSeparator::disable() {
    setEnabled(false);
}

bool pMenuSeparator::enabled() {
    return entryEnabled(id);
}

}  // namespace libvexa
