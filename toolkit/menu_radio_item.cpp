/*
 * Forwards the radio entry's calls to the platform object made with it, which answers for the
 * checked state.
 */
#include "toolkit/menu_radio_item.h"

#include "toolkit/windows/menu_radio_item.h"

namespace vexa {

MenuRadioItem::MenuRadioItem() : MenuRadioItem(*new libvexa::pMenuRadioItem) {}

MenuRadioItem::MenuRadioItem(libvexa::pMenuRadioItem& platform) : MenuControl(platform), p(platform) {
    type = WidgetType::MenuRadioItem;
    // The Widget constructor has already stored its own pointer in pWidget::self.
    p.pMenuRadioItem::self = this;
}

MenuRadioItem& MenuRadioItem::create(const Group& group, const char* text) {
    p.create(group, text);
    return *this;
}

bool MenuRadioItem::checked() {
    return p.checked();
}

void MenuRadioItem::setChecked() {
    p.setChecked();
}

}  // namespace vexa
