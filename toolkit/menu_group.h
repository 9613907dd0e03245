#pragma once

#include "toolkit/menu_control.h"

namespace libvexa {
class pMenuGroup;
}

namespace vexa {

// A pop-up menu: a heading of a window's menu bar (Window::attach) or a sub-menu
// inside another group. It raises no event of its own; its entries do. Disabling a
// group greys its heading, and the user can no longer open it.
class MenuGroup : public MenuControl {
public:
    MenuGroup();

    // Makes the group's pop-up menu. The text (UTF-8; "&" marks the access key) is its
    // heading in the menu bar or in the group that holds it.
    MenuGroup& create(const char* text);
    // Appends a created entry at the end of this group: an item, a check or radio item,
    // a separator, or another group as a sub-menu. An entry belongs in one place;
    // attached a second time it appears twice and acts on its last place.
    void attach(MenuControl& entry);

    libvexa::pMenuGroup& p;  // owned through the Widget part

private:
    explicit MenuGroup(libvexa::pMenuGroup& platform);
};

}  // namespace vexa
