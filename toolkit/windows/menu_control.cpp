#include "toolkit/windows/menu_control.h"

#include <cstring>

#include "toolkit/toolkit.h"

namespace libvexa {

namespace {

// The Windows state bits (MFS_CHECKED, MFS_GRAYED) of the entry that identifier names
// by command in menu; 0 without a menu or when the query fails.
UINT stateOf(HMENU menu, UINT identifier) {
    if (!menu) return 0;
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    if (!GetMenuItemInfoW(menu, identifier, FALSE, &info)) return 0;
    return info.fState;
}

}  // namespace

pMenuControl::pMenuControl() {
    // The toolkit comes first so that it outlives every menu entry.
    vexa::toolkit();
}

pMenuControl::~pMenuControl() {
    delete[] text;
}

void pMenuControl::setEnabled(bool) {}

void pMenuControl::disable() {}

bool pMenuControl::enabled() {
    return true;
}

void pMenuControl::copyText(const char* source) {
    if (!source) source = "";
    size_t length = strlen(source);
    char* copy = new char[length + 1];
    memcpy(copy, source, length + 1);
    delete[] text;
    text = copy;
}

void pMenuControl::enableEntry(UINT identifier, bool enabled) {
    if (!parent) return;
    EnableMenuItem(parent, identifier, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool pMenuControl::entryEnabled(UINT identifier) {
    return (stateOf(parent, identifier) & MFS_DISABLED) == 0;
}

bool pMenuControl::entryChecked(UINT identifier) {
    return (stateOf(parent, identifier) & MFS_CHECKED) != 0;
}

}  // namespace libvexa
