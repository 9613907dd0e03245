/*
 * Provides the enabled state shared by menu entries, forwarding it to the platform part.
 */
#include "toolkit/menu_control.h"

#include "toolkit/windows/menu_control.h"

namespace vexa {

MenuControl::MenuControl() : MenuControl(*new libvexa::pMenuControl) {}

// Builds on Widget directly, not on FormControl, so entries have no size or focus calls.
MenuControl::MenuControl(libvexa::pMenuControl& platform) : Widget(platform), p(platform) {
    type = WidgetType::MenuControl;
    p.pMenuControl::self = this;
}

void MenuControl::setEnabled(bool enabled) {
    p.setEnabled(enabled);
}

void MenuControl::disable() {
    p.disable();
}

bool MenuControl::enabled() {
    return p.enabled();
}

}  // namespace vexa
