#pragma once

#include "toolkit/widget.h"

namespace libvexa {
class pMenuControl;
}

namespace vexa {

// The base of every menu entry (groups, items, check and radio items, separators).
// Entries own no native window: setVisible does nothing, visible is true, handle 0.
class MenuControl : public Widget {
public:
    MenuControl();

    void setEnabled(bool enabled);
    void disable();
    bool enabled();

    libvexa::pMenuControl& p;  // owned through the Widget part

protected:
    explicit MenuControl(libvexa::pMenuControl& platform);
};

}  // namespace vexa
