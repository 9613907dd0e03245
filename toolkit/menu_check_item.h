#pragma once

#include "toolkit/menu_control.h"

namespace libvexa {
class pMenuCheckItem;
}

namespace vexa {

// A menu entry with a check mark of its own. Choosing it toggles the mark, whether or
// not anyone listens, then raises Press with the new state (1 checked, 0 not). It
// starts unchecked.
class MenuCheckItem : public MenuControl {
public:
    MenuCheckItem();

    // Keeps the text (UTF-8; "&" marks the access key) until the item is attached.
    MenuCheckItem& create(const char* text);
    // False until the item is attached.
    bool checked();
    // Act once the item is attached.
    void setChecked(bool checked = true);
    void setUnchecked();

    Callback onPress;            // Press, param the new state
    libvexa::pMenuCheckItem& p;  // owned through the Widget part

private:
    explicit MenuCheckItem(libvexa::pMenuCheckItem& platform);
};

}  // namespace vexa
