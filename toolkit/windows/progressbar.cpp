#include "toolkit/windows/progressbar.h"

#include <commctrl.h>
#include <oleacc.h>

#include "toolkit/progressbar.h"
#include "toolkit/range.h"

namespace libvexa {

void pProgressbar::create(uint32_t width, uint32_t height) {
    createNative(0, PROGRESS_CLASSW, nullptr, WS_VISIBLE | PBS_SMOOTH, width, height);
    SendMessageW(hwnd, PBM_SETRANGE, 0, MAKELPARAM(0, progressMaximum));
    SendMessageW(hwnd, PBM_SETSTEP, 1, 0);
    // What Windows derives itself; Wine reports a plain client area.
    accessible.setRole(hwnd, ROLE_SYSTEM_PROGRESSBAR);
}

void pProgressbar::setPosition(uint32_t position) {
    SendMessageW(hwnd, PBM_SETPOS, progressPosition(position), 0);
}

uint32_t pProgressbar::position() {
    return progressPosition(static_cast<uint32_t>(SendMessageW(hwnd, PBM_GETPOS, 0, 0)));
}

}  // namespace libvexa
