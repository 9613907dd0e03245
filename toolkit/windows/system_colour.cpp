#include "toolkit/system_colour.h"

#include <windows.h>

namespace vexa {

namespace {

int systemIndex(SystemColour colour) {
    switch (colour) {
    case SystemColour::buttonFace: break;
    }
    return COLOR_BTNFACE;
}

}  // namespace

uint32_t systemColour(SystemColour colour) {
    COLORREF value = GetSysColor(systemIndex(colour));
    return uint32_t{GetRValue(value)} << 16 | uint32_t{GetGValue(value)} << 8 | GetBValue(value);
}

}  // namespace vexa
