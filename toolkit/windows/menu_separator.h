#pragma once

#include "toolkit/windows/menu_control.h"

namespace vexa {
class MenuSeparator;
}

namespace libvexa {

class pMenuSeparator : public pMenuControl {
public:
    void setEnabled(bool enabled) override;
    void disable() override;
    bool enabled() override;

    vexa::MenuSeparator* self = nullptr;  // not owned: the public MenuSeparator
};

}  // namespace libvexa
