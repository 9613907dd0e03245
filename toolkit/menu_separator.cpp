/*
 * Makes the separator's platform object and tags its type; create has nothing to prepare and
 * returns the entry for chaining.
 */
#include "toolkit/menu_separator.h"

#include "toolkit/windows/menu_separator.h"

namespace vexa {

MenuSeparator::MenuSeparator() : MenuSeparator(*new libvexa::pMenuSeparator) {}

MenuSeparator::MenuSeparator(libvexa::pMenuSeparator& platform) : MenuControl(platform), p(platform) {
    type = WidgetType::MenuSeparator;
    p.pMenuSeparator::self = this;
}

MenuSeparator& MenuSeparator::create() {
    return *this;
}

}  // namespace vexa
