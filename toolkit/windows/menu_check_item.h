#pragma once

#include "toolkit/windows/menu_control.h"

namespace vexa {
class MenuCheckItem;
}

namespace libvexa {

class pMenuCheckItem : public pMenuControl {
public:
    void setEnabled(bool enabled) override;
    void disable() override;
    bool enabled() override;

    bool checked();
    void setChecked(bool checked);
    // The user chose the item: the mark toggles, then Press reports it.
    void command();

    vexa::MenuCheckItem* self = nullptr;  // not owned: the public MenuCheckItem
};

}  // namespace libvexa
