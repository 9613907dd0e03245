#include "toolkit/windows/menu_control.h"

#include <cstring>

#include "toolkit/toolkit.h"

namespace libvexa {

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

}  // namespace libvexa
