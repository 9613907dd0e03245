/*
 * Forwards a checkable menu entry's text and mark to its platform part, where the state is kept.
 */
#include "toolkit/menu_check_item.h"

#include "toolkit/windows/menu_check_item.h"

namespace vexa {

MenuCheckItem::MenuCheckItem() : MenuCheckItem(*new libvexa::pMenuCheckItem) {}

MenuCheckItem::MenuCheckItem(libvexa::pMenuCheckItem& platform) : MenuControl(platform), p(platform) {
    type = WidgetType::MenuCheckItem;
    p.pMenuCheckItem::self = this;
}

// Hands over the text alone, since the entry joins a menu later; returning the item lets creation
// and attaching stand in one expression.
MenuCheckItem& MenuCheckItem::create(const char* text) {
    p.copyText(text);
    return *this;
}

bool MenuCheckItem::checked() {
    return p.checked();
}

void MenuCheckItem::setChecked(bool checked) {
    p.setChecked(checked);
}

// Takes the same path as setChecked(false), so both ways of clearing the mark behave alike.
void MenuCheckItem::setUnchecked() {
    p.setChecked(false);
}

}  // namespace vexa
