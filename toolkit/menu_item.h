#pragma once

#include "toolkit/menu_control.h"

namespace libvexa {
class pMenuItem;
}

namespace vexa {

// A plain menu command: choosing it raises Press with 0.
class MenuItem : public MenuControl {
public:
    MenuItem();

    // Keeps the text (UTF-8; "&" marks the access key) until the item is attached.
    MenuItem& create(const char* text);

    Callback onPress;       // Press, param 0
    libvexa::pMenuItem& p;  // owned through the Widget part

private:
    explicit MenuItem(libvexa::pMenuItem& platform);
};

}  // namespace vexa
