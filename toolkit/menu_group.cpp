/*
 * Builds menus by linking the platform parts of groups, entries and windows.
 */
#include "toolkit/menu_group.h"

#include "toolkit/window.h"
#include "toolkit/windows/menu_group.h"
#include "toolkit/windows/window.h"

namespace vexa {

MenuGroup::MenuGroup() : MenuGroup(*new libvexa::pMenuGroup) {}

MenuGroup::MenuGroup(libvexa::pMenuGroup& platform) : MenuControl(platform), p(platform) {
    type = WidgetType::MenuGroup;
    p.pMenuGroup::self = this;
}

MenuGroup& MenuGroup::create(const char* text) {
    p.create(text);
    return *this;
}

// Uses the p of the MenuControl base, so any entry kind fits, including another group as a
// submenu.
void MenuGroup::attach(MenuControl& entry) {
    p.attach(entry.p);
}

// A Window member defined here, where the platform headers of both the window and the group are
// included.
void Window::attach(MenuGroup& group) {
    p.attach(group.p);
}

}  // namespace vexa
