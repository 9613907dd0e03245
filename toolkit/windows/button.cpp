#include "toolkit/windows/button.h"

#include <commctrl.h>
#include <oleacc.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <new>

#include "core/utf.h"
#include "toolkit/button.h"
#include "toolkit/toolkit.h"
#include "toolkit/windows/toolkit.h"
#include "toolkit/windows/window.h"

namespace libvexa {

namespace {

const UINT_PTR focusMovesId = 0x7662;

// A push button taking or losing the focus tells the toolkit window it lives in, which
// draws the focused push button as its default while it has one.
LRESULT CALLBACK focusMoves(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    LRESULT result = DefSubclassProc(hwnd, msg, wParam, lParam);
    if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) {
        pWidget* parent = userData(GetParent(hwnd));
        if (parent && parent->self->type == vexa::WidgetType::Window) {
            static_cast<pWindow*>(parent)->showDefault(msg == WM_SETFOCUS ? hwnd
                                                                          : reinterpret_cast<HWND>(wParam));
        }
    }
    return result;
}

}  // namespace

pButton::~pButton() {
    if (hwnd) RemoveWindowSubclass(hwnd, focusMoves, focusMovesId);
}

void pButton::create(uint32_t, uint32_t width, uint32_t height, const char* text) {
    createNative(0, L"BUTTON", text, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, width, height);
    useDefaultFont();
    // What Windows derives itself; Wine reports a plain client area.
    accessible.setRole(hwnd, ROLE_SYSTEM_PUSHBUTTON);
    SetWindowSubclass(hwnd, focusMoves, focusMovesId, 0);
}

void pButton::setText(const char* text) {
    SetWindowTextW(hwnd, core::utf16_copy(text));
}

void pButton::command() {
    vexa::raise(self->onPress, vexa::EventType::Press, 0, *self);
}

namespace {

// Windows' high-contrast setting, or a scheme whose light and dark edges are one colour,
// as every high-contrast scheme's are: embossed text cannot be read in it.
bool highContrast() {
    HIGHCONTRASTW contrast = {};
    contrast.cbSize = sizeof contrast;
    if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
        (contrast.dwFlags & HCF_HIGHCONTRASTON))
        return true;
    return GetSysColor(COLOR_BTNHIGHLIGHT) == GetSysColor(COLOR_BTNSHADOW);
}

// The disabled button's text in COLOR_GRAYTEXT on the face, inside the frame and its
// default border.
void drawDisabledText(HWND hwnd, HDC dc) {
    RECT inner = {};
    GetClientRect(hwnd, &inner);
    InflateRect(&inner, -(GetSystemMetrics(SM_CXEDGE) + 1), -(GetSystemMetrics(SM_CYEDGE) + 1));
    FillRect(dc, &inner, GetSysColorBrush(COLOR_BTNFACE));
    int length = GetWindowTextLengthW(hwnd);
    wchar_t* text = new (std::nothrow) wchar_t[length + 1]();
    if (!text) return;
    GetWindowTextW(hwnd, text, length + 1);
    HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) format |= DT_HIDEPREFIX;
    DrawTextW(dc, text, length, &inner, format);
    SelectObject(dc, font);
    delete[] text;
}

// The rings of the focus rectangle that a scaled display adds inside the system's own:
// the visual style's content rectangle, or inside the classic frame and default border.
void widenFocus(HWND hwnd, HDC dc, int32_t width) {
    RECT ring = {};
    GetClientRect(hwnd, &ring);
    MARGINS margins = {};
    HTHEME theme = GetWindowTheme(hwnd);
    if (!theme || FAILED(GetThemeMargins(theme, dc, BP_PUSHBUTTON, PBS_NORMAL, TMT_CONTENTMARGINS, nullptr,
                                         &margins))) {
        int inset = GetSystemMetrics(SM_CXEDGE) + 1;
        if ((GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) inset++;
        margins = {inset, inset, inset, inset};
    }
    ring.left += margins.cxLeftWidth;
    ring.top += margins.cyTopHeight;
    ring.right -= margins.cxRightWidth;
    ring.bottom -= margins.cyBottomHeight;
    for (int32_t i = 1; i < width; i++) {
        InflateRect(&ring, -1, -1);
        if (ring.right <= ring.left || ring.bottom <= ring.top) break;
        DrawFocusRect(dc, &ring);
    }
}

}  // namespace

LRESULT pButton::customDraw(const NMCUSTOMDRAW& draw) {
    bool disabled = (draw.uItemState & CDIS_DISABLED) != 0;
    bool focused =
        (draw.uItemState & CDIS_FOCUS) != 0 && !(SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
    int32_t focusWidth = scaled(1, dpi);
    bool redraw = (disabled && highContrast()) || (focused && focusWidth > 1);
    if (draw.dwDrawStage == CDDS_PREPAINT) return redraw ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
    if (draw.dwDrawStage != CDDS_POSTPAINT || !redraw) return CDRF_DODEFAULT;
    if (disabled) {
        drawDisabledText(hwnd, draw.hdc);
    } else {
        widenFocus(hwnd, draw.hdc, focusWidth);
    }
    return CDRF_DODEFAULT;
}

LRESULT focusedDefaultButton(HWND window) {
    HWND focus = GetFocus();
    if (!focus || !IsChild(window, focus)) return 0;
    // The focused window may belong to another library, whose user data is its own.
    vexa::Widget* widget = vexa::toolkit().p->owner(focus);
    if (!widget || widget->type != vexa::WidgetType::Button) return 0;
    // The dialog manager looks the button up again by these 16 bits (GetDlgItem): a
    // longer identifier would lead it to another control.
    if (widget->p.id > 0xFFFF) return 0;
    return MAKELRESULT(widget->p.id, DC_HASDEFID);
}

}  // namespace libvexa
