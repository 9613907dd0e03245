#pragma once

#include "toolkit/windows/menu_control.h"

namespace vexa {
class MenuItem;
}

namespace libvexa {

class pMenuItem : public pMenuControl {
public:
    void setEnabled(bool enabled) override;
    void disable() override;
    bool enabled() override;

    // The user chose the item.
    void command();

    vexa::MenuItem* self = nullptr;  // not owned: the public MenuItem
};

}  // namespace libvexa
