#pragma once

#include <windows.h>

#include "toolkit/widget.h"

namespace vexa {
class MenuControl;
}

namespace libvexa {

// The platform base of every menu entry. Its widget identifier is its command
// identifier; parent is the native menu it was appended to.
class pMenuControl : public pWidget {
public:
    pMenuControl();
    ~pMenuControl() override;  // releases text
    virtual void setEnabled(bool enabled);
    virtual void disable();
    virtual bool enabled();

    // Replaces text with a copy of the UTF-8 text (null counts as empty).
    void copyText(const char* text);

    // The entry kinds' enable and state operations, on the native entry that
    // identifier names in parent (by command: an item's id, a group's pop-up menu).
    // Nothing happens before the entry is appended.
    void enableEntry(UINT identifier, bool enabled);
    // Read from the entry's state; before it is appended, or when the query fails,
    // an entry reads as enabled and unchecked.
    bool entryEnabled(UINT identifier);
    bool entryChecked(UINT identifier);

    vexa::MenuControl* self = nullptr;  // not owned: the public MenuControl part
    HMENU parent = nullptr;             // not owned; null until appended
    char* text = nullptr;               // owned (new[]): the entry's UTF-8 text, null until created
};

}  // namespace libvexa
