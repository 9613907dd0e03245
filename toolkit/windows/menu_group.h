#pragma once

#include <windows.h>

#include "toolkit/windows/menu_control.h"

namespace vexa {
class MenuGroup;
}

namespace libvexa {

class pMenuGroup : public pMenuControl {
public:
    // Greys or restores the group's heading; a menu bar is redrawn at once.
    void setEnabled(bool enabled) override;
    void disable() override;
    bool enabled() override;

    void create(const char* text);
    // Appends entry to the pop-up menu by the entry's kind; entry's parent becomes it.
    void attach(pMenuControl& entry);
    // Windows knows a pop-up entry by its menu handle, which stands for a command
    // identifier.
    UINT identifier();

    vexa::MenuGroup* self = nullptr;  // not owned: the public MenuGroup
    HMENU hmenu = nullptr;            // the pop-up menu, null until created; never destroyed
    // Not owned: the window whose menu bar holds the group; null when the group sits
    // in another group or nowhere.
    HWND barWindow = nullptr;
};

}  // namespace libvexa
