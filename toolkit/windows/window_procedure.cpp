// The one window procedure of the class "vexa_window": top-level windows, their
// measuring twins, canvases and the hidden default parent all use it, and the
// notifications of every control arrive at it through their parent.
//
// A message finds its object in one of two ways:
//  - the user data of the window (userData): the pWindow of a toolkit window, the
//    pCanvas of a canvas; rows that act on the window itself switch on its kind;
//  - the window of a control, named by the message (owner), or the identifier of a
//    menu entry (lookup); rows that act on controls and menu entries switch on the
//    kind of the widget found. A control is never found by the identifier in wParam
//    alone: it is cut to 16 bits there, and identifiers go on past 65535.
// Each kind that answers a row adds one case to that row's switch, calling into its
// own platform class (toolkit/README.md has the steps).
//
// Callbacks may call back into the toolkit, and may even destroy the object that
// raised the event, so no row touches its object after calling a callback.

#include <cstdint>

#include "toolkit/widget.h"
#include "toolkit/window.h"
#include "toolkit/windows/button.h"
#include "toolkit/windows/canvas.h"
#include "toolkit/windows/checkbox.h"
#include "toolkit/windows/combobox.h"
#include "toolkit/windows/editbox.h"
#include "toolkit/windows/listbox.h"
#include "toolkit/windows/menu_check_item.h"
#include "toolkit/windows/menu_item.h"
#include "toolkit/windows/menu_radio_item.h"
#include "toolkit/windows/radiobox.h"
#include "toolkit/windows/slider.h"
#include "toolkit/windows/toolkit.h"
#include "toolkit/windows/window.h"

namespace libvexa {

namespace {

using vexa::EventType;
using vexa::WidgetType;

// Fills the client area with brush through dc, the context the erase message brings.
// A paint sequence of its own would find nothing left to paint when the erase comes
// from the BeginPaint of a paint message, which has already taken the update region.
void erase(HWND hwnd, HDC dc, HBRUSH brush) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, brush);
}

}  // namespace

LRESULT pToolkit::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    pWidget* p = userData(hwnd);
    // The kind of the object that answers for hwnd; Widget when none does.
    WidgetType kind = p ? p->self->type : WidgetType::Widget;

    switch (msg) {
    case WM_SIZE:
        // The status bar follows the new width at the bottom.
        if (kind == WidgetType::Window) SendMessageW(static_cast<pWindow*>(p)->hstatus, WM_SIZE, 0, 0);
        break;

    case WM_PAINT:
        // The canvas copies its pixels to the screen, then default processing validates.
        switch (kind) {
        case WidgetType::Canvas: static_cast<pCanvas*>(p)->redraw(); break;
        default: break;
        }
        break;

    case WM_CLOSE:
        if (kind == WidgetType::Window) {
            // Neither hidden nor destroyed here: the application's onClose decides,
            // and an empty onClose ignores the request.
            vexa::Window& window = *static_cast<pWindow*>(p)->self;
            if (!window.onClose.bound()) return 1;
            return vexa::raise(window.onClose, EventType::Close, 0, window) ? 1 : 0;
        }
        break;

    case WM_ERASEBKGND: {
        HBRUSH brush = nullptr;
        switch (kind) {
        case WidgetType::Window: brush = static_cast<pWindow*>(p)->brush; break;
        case WidgetType::Canvas: brush = blackBrush; break;
        default: break;
        }
        // The canvas is erased with blackBrush. Without a brush (a window whose
        // background colour was never set), default processing uses the class colour.
        if (!brush) break;
        erase(hwnd, reinterpret_cast<HDC>(wParam), brush);
        return 1;
    }

    case WM_NOTIFY: {
        // The list view's selection changes and row activations; the push button's
        // drawing stages (NM_CUSTOMDRAW), whose answer goes back to it.
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        vexa::Widget* widget = header ? owner(header->hwndFrom) : nullptr;
        if (!widget) break;
        switch (widget->type) {
        case WidgetType::Listbox: static_cast<pListbox&>(widget->p).notify(lParam); break;
        case WidgetType::Button:
            if (header->code == NM_CUSTOMDRAW)
                return static_cast<pButton&>(widget->p).customDraw(*reinterpret_cast<NMCUSTOMDRAW*>(lParam));
            break;
        default: break;
        }
        break;
    }

    case WM_KEYDOWN:
    case WM_KEYUP:
        if (kind == WidgetType::Window) {
            vexa::Window& window = *static_cast<pWindow*>(p)->self;
            uint32_t param = translateKey(wParam);
            if (msg == WM_KEYDOWN) param |= vexa::pressed;
            vexa::raise(window.onInput, EventType::Input, param, window);
        }
        break;

    case WM_COMMAND: {
        // Menu items, buttons, check and radio boxes, the edit box, the drop-down list.
        // A control names its window in lParam; a menu entry (lParam 0) has only its
        // identifier in the low word. The notification code, for the kinds that look
        // at it, is in the high word (HIWORD).
        // Escape, which the dialog manager sends a window as IDCANCEL without a control,
        // presses the window's cancel button.
        if (!lParam && LOWORD(wParam) == IDCANCEL && kind == WidgetType::Window) {
            static_cast<pWindow*>(p)->cancel();
            return 0;
        }
        vexa::Widget* widget = lParam ? owner(reinterpret_cast<HWND>(lParam)) : lookup(LOWORD(wParam));
        if (!widget) break;
        switch (widget->type) {
        case WidgetType::Button: static_cast<pButton&>(widget->p).command(); break;
        case WidgetType::Checkbox: static_cast<pCheckbox&>(widget->p).command(); break;
        case WidgetType::Radiobox: static_cast<pRadiobox&>(widget->p).command(); break;
        case WidgetType::Editbox: static_cast<pEditbox&>(widget->p).command(HIWORD(wParam)); break;
        case WidgetType::MenuItem: static_cast<pMenuItem&>(widget->p).command(); break;
        case WidgetType::MenuCheckItem: static_cast<pMenuCheckItem&>(widget->p).command(); break;
        case WidgetType::MenuRadioItem: static_cast<pMenuRadioItem&>(widget->p).command(); break;
        case WidgetType::Combobox: static_cast<pCombobox&>(widget->p).command(HIWORD(wParam)); break;
        default: break;
        }
        break;
    }

    case WM_SETCURSOR:
        // A busy window shows the wait cursor, over its controls too: their default
        // processing asks the window first.
        if (kind == WidgetType::Window && static_cast<pWindow*>(p)->busy) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;

    case DM_GETDEFID: {
        // Windows are no dialogs, so the toolkit answers for them: Enter presses the
        // push button that has the focus, or else the window's default button.
        LRESULT focused = focusedDefaultButton(hwnd);
        if (focused || kind != WidgetType::Window) return focused;
        return static_cast<pWindow*>(p)->defaultId();
    }

    case WM_NEXTDLGCTL:
        // The dialog manager moves the focus so for a label's mnemonic: to the label,
        // then on to the control after it.
        if (kind == WidgetType::Window) {
            static_cast<pWindow*>(p)->nextControl(reinterpret_cast<HWND>(wParam), wParam != 0,
                                                  LOWORD(lParam) != 0);
            return 0;
        }
        break;

    case WM_SYSCOMMAND:
        // Keeps the screen saver and monitor power-off from starting while a toolkit
        // window is active. wParam is compared whole.
        if ((wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) && screensaverEnabled != 1) return 0;
        break;

    case WM_HSCROLL:
    case WM_VSCROLL: {
        // The track bar, which names its window in lParam.
        vexa::Widget* widget = owner(reinterpret_cast<HWND>(lParam));
        if (!widget) break;
        switch (widget->type) {
        case WidgetType::Slider: static_cast<pSlider&>(widget->p).scroll(); break;
        default: break;
        }
        break;
    }

    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // The canvas reports its left and right buttons.
        switch (kind) {
        case WidgetType::Canvas: static_cast<pCanvas*>(p)->mouse(msg); break;
        default: break;
        }
        break;

    case WM_ACTIVATE:
        // A window activated again gives the focus back to the control that had it.
        if (kind == WidgetType::Window && static_cast<pWindow*>(p)->activate(wParam)) return 0;
        break;

    case WM_DROPFILES:
        // Files dropped on a window that takes them; the window releases the drop.
        if (kind == WidgetType::Window) {
            static_cast<pWindow*>(p)->drop(reinterpret_cast<HDROP>(wParam));
            return 0;
        }
        break;

    case WM_DPICHANGED:
        // The window now shows on a screen of another scale (moved to another monitor,
        // or the user changed the scale): the new dots per inch, and the rectangle the
        // system suggests for them.
        if (kind == WidgetType::Window && lParam) {
            static_cast<pWindow*>(p)->dpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        }
        break;

    case WM_ENTERMENULOOP:
        if (kind == WidgetType::Window) {
            vexa::Window& window = *static_cast<pWindow*>(p)->self;
            vexa::raise(window.onMenuEnter, EventType::MenuEnter, 0, window);
        }
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace libvexa
