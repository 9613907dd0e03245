/*
 * Pairs each menu command with a platform object of its own, which takes the text in create until
 * attachment.
 */
#include "toolkit/menu_item.h"

#include "toolkit/windows/menu_item.h"

namespace vexa {

MenuItem::MenuItem() : MenuItem(*new libvexa::pMenuItem) {}

MenuItem::MenuItem(libvexa::pMenuItem& platform) : MenuControl(platform), p(platform) {
    type = WidgetType::MenuItem;
    p.pMenuItem::self = this;
}

MenuItem& MenuItem::create(const char* text) {
    p.copyText(text);
    return *this;
}

}  // namespace vexa
