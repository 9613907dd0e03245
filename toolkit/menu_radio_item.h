#pragma once

#include "core/array.h"
#include "toolkit/menu_control.h"

namespace libvexa {
class pMenuRadioItem;
}

namespace vexa {

// A menu entry of a group of entries that exclude one another: checking one unchecks
// the others. Every member is created with the same group, and they all sit in the
// same menu; the first member of the group starts checked. Choosing an unchecked
// member checks it and raises Press with 1; choosing the checked one raises nothing.
class MenuRadioItem : public MenuControl {
public:
    // Not owned: the members of one group, this entry among them.
    using Group = core::array<MenuRadioItem*>;

    MenuRadioItem();

    // Keeps a copy of the group (its members must exist already) and the text (UTF-8;
    // "&" marks the access key) until the item is attached.
    MenuRadioItem& create(const Group& group, const char* text);
    // False until the item is attached.
    bool checked();
    // Checks this entry and unchecks the rest of its group; acts once attached.
    void setChecked();

    Callback onPress;            // Press, param 1
    libvexa::pMenuRadioItem& p;  // owned through the Widget part

private:
    explicit MenuRadioItem(libvexa::pMenuRadioItem& platform);
};

}  // namespace vexa
