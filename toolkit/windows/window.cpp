#include "toolkit/windows/window.h"

#include <commctrl.h>
#include <oleacc.h>

#include <cstring>
#include <new>

#include "core/memory.h"
#include "core/utf.h"
#include "toolkit/icon.h"
#include "toolkit/picture_scale.h"
#include "toolkit/placement.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/button.h"
#include "toolkit/windows/form_control.h"
#include "toolkit/windows/toolkit.h"

namespace libvexa {

namespace {

uint32_t clientHeightOf(HWND hwnd) {
    RECT rect = {};
    GetClientRect(hwnd, &rect);
    return static_cast<uint32_t>(rect.bottom - rect.top);
}

bool hasVisibleStyle(HWND hwnd) {
    return (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Whether the live window hwnd shows icon in its caption or its task bar button.
bool showsIcon(HWND hwnd, HICON icon) {
    if (!hwnd || !IsWindow(hwnd)) return false;
    return reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0)) == icon ||
           reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0)) == icon;
}

// A width × height picture (blue, green, red, alpha) enlarged factor times as an icon,
// premultiplied where the system needs it. Null when there is no picture or it cannot
// be made; the caller owns the icon.
HICON makeIcon(uint32_t width, uint32_t height, const uint8_t* pixels, uint32_t factor) {
    uint64_t sourceCount = uint64_t(width) * height;
    uint64_t iconWidth = uint64_t(width) * factor, iconHeight = uint64_t(height) * factor;
    uint64_t count = iconWidth * iconHeight;
    if (!pixels || sourceCount == 0 || iconWidth > INT32_MAX || iconHeight > INT32_MAX ||
        count > UINT32_MAX / 4)
        return nullptr;
    HICON icon = nullptr;
    uint8_t* mask = core::allocate_zeroed(iconMaskSize(uint32_t(iconWidth), uint32_t(iconHeight)));
    uint8_t* colour = core::allocate_zeroed(static_cast<uint32_t>(count * 4));
    if (mask && colour) {
        if (factor == 1) {
            memcpy(colour, pixels, count * 4);
        } else {
            // Both blocks come from new[] of bytes, aligned for any word.
            scalePicture(reinterpret_cast<const uint32_t*>(pixels), width, height,
                         reinterpret_cast<uint32_t*>(colour), uint32_t(iconWidth), uint32_t(iconHeight));
        }
        const OSVERSIONINFOW& version = vexa::toolkit().p->osVersion;
        if (iconNeedsPremultiplication(version.dwMajorVersion, version.dwMinorVersion)) {
            premultiplyIcon(colour, static_cast<uint32_t>(count));
        }
        icon = CreateIcon(GetModuleHandleW(nullptr), static_cast<int>(iconWidth),
                          static_cast<int>(iconHeight), 1, 32, mask, colour);
    }
    delete[] mask;
    delete[] colour;
    return icon;
}

}  // namespace

pWindow::pWindow() : status(*this), menu(*this) {
    // The toolkit comes first so that it outlives every window.
    vexa::toolkit();
}

void pWindow::setVisible(bool visible) {
    if (visible) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
        SetFocus(hwnd);
    } else {
        ShowWindow(hwnd, SW_HIDE);
    }
}

void pWindow::hide() {
    setVisible(false);
}

bool pWindow::visible() {
    return hasVisibleStyle(hwnd);
}

uintptr_t pWindow::handle() {
    return reinterpret_cast<uintptr_t>(hwnd);
}

pWindow::~pWindow() {
    clearUserData(hwnd, this);
    // The native window outlives this object: an icon it still shows stays with it
    // until the process ends.
    if (hicon && !showsIcon(hwnd, hicon)) DestroyIcon(hicon);
    if (brush) DeleteObject(brush);
    delete[] iconPicture;
}

void pWindow::create(uint32_t flags, uint32_t width, uint32_t height, const char* title) {
    centered = (flags & vexa::Window::Centered) != 0;
    RECT workArea = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    core::utf16_copy text(title);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    int w = static_cast<int>(width), h = static_cast<int>(height);
    hwnd = CreateWindowExW(0, windowClass, text, framedStyle, workArea.left, workArea.top, w, h, nullptr,
                           nullptr, instance, nullptr);
    hwndMeasure = CreateWindowExW(0, windowClass, text, framedStyle, workArea.left, workArea.top, w, h,
                                  nullptr, nullptr, instance, nullptr);
    hmenu = CreateMenu();
    hstatus = CreateWindowExW(0, L"msctls_statusbar32", L"", WS_CHILD, 0, 0, 0, 0, hwnd, nullptr, instance,
                              nullptr);
    setUserData(hwnd, this);
    accessible.answerForChildWindows(hwnd);
    // A dialog hides the underlines of its controls' keyboard mnemonics until the
    // keyboard is used (Alt shows them), unless the user has asked to see them always;
    // a window that is no dialog asks for the same itself.
    SendMessageW(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEACCEL), 0);
    dpi = vexa::toolkit().p->dpiOf(hwnd);
    setSize(width, height);
}

void pWindow::setSize(uint32_t width, uint32_t height) {
    uint32_t screenWidth = static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN));
    uint32_t screenHeight = static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN));
    if (fullscreen) {
        SetWindowPos(hwnd, nullptr, 0, 0, static_cast<int>(screenWidth), static_cast<int>(screenHeight),
                     SWP_NOZORDER | SWP_FRAMECHANGED);
        return;
    }
    this->width = width;
    this->height = height;

    Bounds client = scaled(Bounds{0, 0, width, height}, dpi);
    SetWindowPos(hwndMeasure, nullptr, 0, 0, static_cast<int>(client.width), static_cast<int>(client.height),
                 SWP_NOZORDER | SWP_NOMOVE);
    RECT measured = {};
    GetClientRect(hwndMeasure, &measured);
    WindowPlacement placement =
        placeWindow(client.width, client.height, static_cast<uint32_t>(measured.right),
                    static_cast<uint32_t>(measured.bottom), status.height(), screenWidth, screenHeight);
    // Only a centred window moves; any other keeps its corner and changes size.
    UINT flags = SWP_NOZORDER | SWP_FRAMECHANGED;
    if (!centered) flags |= SWP_NOMOVE;
    SetWindowPos(hwnd, nullptr, placement.x, placement.y, static_cast<int>(placement.width),
                 static_cast<int>(placement.height), flags);
}

void pWindow::move(int32_t x, int32_t y) {
    if (fullscreen) return;
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

uint32_t pWindow::clientWidth() {
    RECT rect = {};
    GetClientRect(hwnd, &rect);
    return static_cast<uint32_t>(unscaled(rect.right - rect.left, dpi));
}

uint32_t pWindow::clientHeight() {
    // A minimised window has no client area left for the status bar to take from.
    uint32_t client = clientHeightOf(hwnd), bar = status.height();
    return client > bar ? static_cast<uint32_t>(unscaled(static_cast<int32_t>(client - bar), dpi)) : 0;
}

namespace {

// The longest a centred window's side can be while it stays between start and end of
// the work area on an axis of the screen whose middle is centre; frame is what the
// window adds to its client area on that axis. Pixels.
int32_t longestCentred(int32_t start, int32_t end, int32_t centre, int32_t frame) {
    int32_t half = centre - start < end - centre ? centre - start : end - centre;
    return half * 2 > frame ? half * 2 - frame : 0;
}

// Pixels at dpi in 96-dpi units, rounded down: what is given back in them fits.
uint32_t inUnits(int32_t pixels, uint32_t dpi) {
    return static_cast<uint32_t>(int64_t(pixels) * baseDpi / (dpi ? dpi : baseDpi));
}

// The work area of the monitor a window is on, and what the window adds to its client
// area on each axis (its frame, title and menu). Pixels.
struct Placing {
    RECT work;
    int32_t frameWidth, frameHeight;
};

Placing placingOf(HWND hwnd) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT outer = {}, client = {};
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    return {monitor.rcWork, (outer.right - outer.left) - (client.right - client.left),
            (outer.bottom - outer.top) - (client.bottom - client.top)};
}

}  // namespace

uint32_t pWindow::largestClientWidth() {
    if (!hwnd) return 0;
    Placing placing = placingOf(hwnd);
    int32_t centre = GetSystemMetrics(SM_CXSCREEN) / 2;
    return inUnits(longestCentred(placing.work.left, placing.work.right, centre, placing.frameWidth), dpi);
}

uint32_t pWindow::largestClientHeight() {
    if (!hwnd) return 0;
    Placing placing = placingOf(hwnd);
    // The status bar is part of the client area, but not of what the window is given.
    int32_t frame = placing.frameHeight + int32_t(status.height());
    int32_t centre = GetSystemMetrics(SM_CYSCREEN) / 2;
    return inUnits(longestCentred(placing.work.top, placing.work.bottom, centre, frame), dpi);
}

void pWindow::focus() {
    if (!visible()) setVisible(true);
    SetFocus(hwnd);
}

bool pWindow::focused() {
    return GetForegroundWindow() == hwnd;
}

void pWindow::minimize() {
    CloseWindow(hwnd);
}

// Windows gives the focus to the window itself whenever it is activated. A dialog
// puts it back on the control that had it; so does a toolkit window, so that leaving
// it for another window (or a file dialog) and coming back keeps the keyboard where
// it was.
bool pWindow::activate(WPARAM state) {
    if (LOWORD(state) == WA_INACTIVE) {
        HWND focus = GetFocus();
        lastFocus = focus && IsChild(hwnd, focus) ? focus : nullptr;
        return false;
    }
    bool minimised = HIWORD(state) != 0;
    if (minimised || !lastFocus || !IsChild(hwnd, lastFocus) || !IsWindowVisible(lastFocus) ||
        !IsWindowEnabled(lastFocus)) {
        return false;
    }
    SetFocus(lastFocus);
    return true;
}

void pWindow::setTitle(const char* text) {
    SetWindowTextW(hwnd, core::utf16_copy(text));
}

void pWindow::setIcon(uint32_t width, uint32_t height, const uint32_t* pixels) {
    delete[] iconPicture;
    iconPicture = nullptr;
    iconWidth = iconHeight = 0;
    uint64_t bytes = uint64_t(width) * height * 4;
    if (pixels && bytes > 0 && bytes <= UINT32_MAX) {
        iconPicture = core::allocate_zeroed(static_cast<uint32_t>(bytes));
        if (iconPicture) {
            memcpy(iconPicture, pixels, bytes);
            iconWidth = width;
            iconHeight = height;
        }
    }
    showIcon();
}

// The icon is pixel art: it is enlarged by the whole factor of the dots per inch, and
// the system fits that to the sizes it shows.
void pWindow::showIcon() {
    // The window takes the new icon, or none when it could not be made, before the
    // old one is destroyed: it never shows a destroyed icon.
    HICON old = hicon;
    hicon = makeIcon(iconWidth, iconHeight, iconPicture, pixelArtFactor(dpi));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hicon));
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hicon));
    if (old) DestroyIcon(old);
}

void pWindow::setBackgroundColor(uint8_t red, uint8_t green, uint8_t blue) {
    if (brush) DeleteObject(brush);
    brush = CreateSolidBrush(RGB(red, green, blue));
}

void pWindow::setOpacity(uint8_t alpha) {
    opacity = alpha;
    if (!hwnd) return;
    LONG style = GetWindowLongW(hwnd, GWL_EXSTYLE);
    if (alpha != 255) {
        SetWindowLongW(hwnd, GWL_EXSTYLE, style | WS_EX_LAYERED);
        SetLayeredWindowAttributes(hwnd, 0, alpha, LWA_ALPHA);
    } else {
        SetWindowLongW(hwnd, GWL_EXSTYLE, style & ~WS_EX_LAYERED);
        SetLayeredWindowAttributes(hwnd, 0, 0, 0);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

void pWindow::enterFullscreen() {
    if (fullscreen) return;
    fullscreen = true;
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(fullscreenStyle));
    setSize(static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN)),
            static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN)));
}

void pWindow::exitFullscreen() {
    if (!fullscreen) return;
    fullscreen = false;
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(framedStyle | WS_VISIBLE));
    setSize(width, height);
}

// A message box is a dialog whose text screen readers read when it comes to the front
// (its description here), and an alert announces it even when the focus stays elsewhere.
void pWindow::alert(const char* text) {
    accessible.setRole(hwnd, ROLE_SYSTEM_DIALOG);
    accessible.setDescription(hwnd, text);
    NotifyWinEvent(EVENT_SYSTEM_ALERT, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

void pWindow::cancel() {
    vexa::Widget* widget = cancelButton ? vexa::toolkit().p->lookup(cancelButton) : nullptr;
    if (!widget || widget->type != vexa::WidgetType::Button) return;
    pButton& button = static_cast<pButton&>(widget->p);
    if (IsWindowEnabled(button.hwnd)) button.command();
}

namespace {

// The push button of widget identifier id that lives in window, or null.
pButton* buttonIn(HWND window, uint32_t id) {
    vexa::Widget* widget = id ? vexa::toolkit().p->lookup(id) : nullptr;
    if (!widget || widget->type != vexa::WidgetType::Button) return nullptr;
    pButton& button = static_cast<pButton&>(widget->p);
    return IsChild(window, button.hwnd) ? &button : nullptr;
}

// Gives button the look of the default one, or takes it away; a button that has it
// already is not drawn again.
void showAsDefault(pButton& button, bool shown) {
    LONG type = GetWindowLongW(button.hwnd, GWL_STYLE) & BS_TYPEMASK;
    LONG wanted = shown ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (type != wanted) SendMessageW(button.hwnd, BM_SETSTYLE, static_cast<WPARAM>(wanted), TRUE);
}

}  // namespace

void pWindow::setDefaultButton(pButton* button) {
    if (pButton* old = buttonIn(hwnd, defaultButton)) showAsDefault(*old, false);
    defaultButton = button ? button->id : 0;
    if (button) showDefault(GetFocus());
}

void pWindow::showDefault(HWND focus) {
    pButton* fallback = buttonIn(hwnd, defaultButton);
    if (!fallback) return;
    pButton* shown = fallback;
    vexa::Widget* focused = focus && IsChild(hwnd, focus) ? vexa::toolkit().p->owner(focus) : nullptr;
    if (focused && focused->type == vexa::WidgetType::Button) shown = &static_cast<pButton&>(focused->p);
    for (uint32_t i = 0; i < attachedControls.size(); i++) {
        pButton* button = buttonIn(hwnd, attachedControls[i]);
        if (button && button != shown) showAsDefault(*button, false);
    }
    showAsDefault(*shown, true);
}

LRESULT pWindow::defaultId() {
    pButton* button = buttonIn(hwnd, defaultButton);
    // The dialog manager finds the button again by these 16 bits (GetDlgItem).
    if (!button || button->id > 0xFFFF || !IsWindowEnabled(button->hwnd) || !IsWindowVisible(button->hwnd))
        return 0;
    return MAKELRESULT(button->id, DC_HASDEFID);
}

void pWindow::nextControl(HWND control, bool previous, bool handle) {
    HWND focus = GetFocus();
    HWND target =
        handle ? control : GetNextDlgTabItem(hwnd, focus && IsChild(hwnd, focus) ? focus : nullptr, previous);
    if (!target || !IsChild(hwnd, target)) return;
    SetFocus(target);
    if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
}

void pWindow::setBusy(bool busy) {
    this->busy = busy;
    // The window under the pointer takes its cursor now, as it would were the pointer
    // moved: the caller may handle no message for a while.
    POINT pointer = {};
    HWND under = GetCursorPos(&pointer) ? WindowFromPoint(pointer) : nullptr;
    if (under && (under == hwnd || IsChild(hwnd, under))) {
        LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(pointer.x, pointer.y));
        SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
    }
    if (busy) RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void pWindow::setDroppable(bool droppable) {
    DragAcceptFiles(hwnd, droppable);
}

const char* pWindow::dropped(uint32_t index) {
    return index < droppedPaths.size() ? droppedPaths[index].data() : nullptr;
}

// The paths are copied and the drop released before onDrop runs, which may destroy
// this window. A drop whose paths cannot be read raises nothing.
void pWindow::drop(HDROP files) {
    droppedPaths.reset();
    UINT count = DragQueryFileW(files, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; i++) {
        UINT units = DragQueryFileW(files, i, nullptr, 0);
        wchar_t* path = new (std::nothrow) wchar_t[units + 1]();
        if (path && units && DragQueryFileW(files, i, path, units + 1) == units) {
            droppedPaths[droppedPaths.size()] = core::utf8_copy(path).data();
        }
        delete[] path;
    }
    DragFinish(files);
    uint32_t received = droppedPaths.size();
    if (received) vexa::raise(self->onDrop, vexa::EventType::Drop, received, *self);
}

namespace {

// Puts a window attached to another at its place and size there, at dpi.
void placeEmbedded(pWindow& child, uint32_t dpi, UINT flags) {
    Bounds area = scaled(child.embedded, dpi);
    SetWindowPos(child.hwnd, nullptr, area.x, area.y, static_cast<int>(area.width),
                 static_cast<int>(area.height), flags);
}

// Adds id to the list unless it is there.
void remember(core::array<uint32_t>& list, uint32_t id) {
    for (uint32_t i = 0; i < list.size(); i++) {
        if (list[i] == id) return;
    }
    list.append(id);
}

}  // namespace

void pWindow::attach(pFormControl& control, int32_t x, int32_t y) {
    remember(attachedControls, control.id);
    // Placed while still under the hidden parent, whose client origin is the screen's.
    control.place(x, y, dpi);
    SetParent(control.hwnd, hwnd);
    // Each control goes below the ones attached before it: the stacking order of the
    // children is the order of the Tab key.
    SetWindowPos(control.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

void pWindow::attach(pWindow& child, int32_t x, int32_t y) {
    if (!child.hwnd) return;
    remember(attachedWindows, child.id);
    RECT client = {};
    GetClientRect(child.hwnd, &client);
    child.embedded = {x, y, uint32_t(unscaled(client.right, child.dpi)),
                      uint32_t(unscaled(client.bottom, child.dpi))};
    ShowWindow(child.hwnd, SW_HIDE);
    SetWindowLongW(child.hwnd, GWL_STYLE, static_cast<LONG>(WS_CHILD));
    // Tab moves through the child's controls as through this window's own.
    SetWindowLongW(child.hwnd, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
    SetParent(child.hwnd, hwnd);
    // It keeps its client size, now at this window's dots per inch.
    if (child.dpi != dpi) child.setDpi(dpi);
    placeEmbedded(child, dpi, SWP_NOZORDER | SWP_FRAMECHANGED);
    ShowWindow(child.hwnd, SW_SHOWNORMAL);
}

void pWindow::moveChild(pFormControl& control, int32_t x, int32_t y) {
    control.place(x, y, dpi);
}

void pWindow::moveChild(pWindow& child, int32_t x, int32_t y) {
    child.embedded.x = x;
    child.embedded.y = y;
    placeEmbedded(child, dpi, SWP_NOSIZE | SWP_NOZORDER);
}

void pWindow::setDpi(uint32_t dpi) {
    bool iconScales = pixelArtFactor(dpi) != pixelArtFactor(this->dpi);
    this->dpi = dpi;
    pToolkit& toolkit = *vexa::toolkit().p;
    for (uint32_t i = 0; i < attachedControls.size(); i++) {
        vexa::Widget* widget = toolkit.lookup(attachedControls[i]);
        if (!widget) continue;
        pFormControl& control = static_cast<pFormControl&>(widget->p);
        // A control attached to another window since follows that one.
        if (GetParent(control.hwnd) == hwnd) control.place(control.bounds.x, control.bounds.y, dpi);
    }
    for (uint32_t i = 0; i < attachedWindows.size(); i++) {
        vexa::Widget* widget = toolkit.lookup(attachedWindows[i]);
        if (!widget) continue;
        pWindow& child = static_cast<pWindow&>(widget->p);
        if (GetParent(child.hwnd) != hwnd) continue;
        child.setDpi(dpi);
        placeEmbedded(child, dpi, SWP_NOZORDER);
    }
    if (iconPicture && iconScales) showIcon();
    SendMessageW(hstatus, WM_SIZE, 0, 0);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void pWindow::dpiChanged(uint32_t dpi, const RECT& suggested) {
    setDpi(dpi);
    int w = suggested.right - suggested.left, h = suggested.bottom - suggested.top;
    SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    // The twin goes along, so that it measures the frame on the same screen.
    SetWindowPos(hwndMeasure, nullptr, suggested.left, suggested.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void pWindow::Status::setText(const char* text) {
    SendMessageW(window.hstatus, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(core::utf16_copy(text).data()));
}

void pWindow::Status::setVisible(bool visible) {
    ShowWindow(window.hstatus, visible ? SW_SHOWNORMAL : SW_HIDE);
    window.setSize(window.width, window.height);
}

void pWindow::Status::hide() {
    setVisible(false);
}

bool pWindow::Status::visible() {
    return hasVisibleStyle(window.hstatus);
}

uint32_t pWindow::Status::height() {
    return visible() ? clientHeightOf(window.hstatus) : 0;
}

void pWindow::Menu::setVisible(bool visible) {
    HMENU bar = visible ? window.hmenu : nullptr;
    SetMenu(window.hwnd, bar);
    SetMenu(window.hwndMeasure, bar);
    window.setSize(window.width, window.height);
}

void pWindow::Menu::hide() {
    setVisible(false);
}

bool pWindow::Menu::visible() {
    return GetMenu(window.hwnd) != nullptr;
}

}  // namespace libvexa
