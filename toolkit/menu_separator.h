#pragma once

#include "toolkit/menu_control.h"

namespace libvexa {
class pMenuSeparator;
}

namespace vexa {

// A line between the entries of a group; it cannot be chosen and raises nothing.
class MenuSeparator : public MenuControl {
public:
    MenuSeparator();

    MenuSeparator& create();

    libvexa::pMenuSeparator& p;  // owned through the Widget part

private:
    explicit MenuSeparator(libvexa::pMenuSeparator& platform);
};

}  // namespace vexa
