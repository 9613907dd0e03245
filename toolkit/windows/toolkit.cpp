#include "toolkit/windows/toolkit.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstring>

#include "core/key_name.h"
#include "core/utf.h"
#include "toolkit/font.h"
#include "toolkit/toolkit.h"
#include "toolkit/widget.h"

namespace libvexa {

const wchar_t windowClass[] = L"vexa_window";

namespace {

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return vexa::toolkit().p->windowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

pToolkit::pToolkit(vexa::Toolkit& self) : self(&self), osVersion(), widgets(registry()) {}

void pToolkit::init() {
    memset(&osVersion, 0, sizeof osVersion);
    osVersion.dwOSVersionInfoSize = sizeof osVersion;
    GetVersionExW(&osVersion);

    WNDCLASSW windowClassInfo = {};
    windowClassInfo.style = CS_HREDRAW | CS_VREDRAW;
    windowClassInfo.lpfnWndProc = windowProcedure;
    windowClassInfo.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClassInfo.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClassInfo.hInstance = GetModuleHandleW(nullptr);
    windowClassInfo.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    windowClassInfo.lpszClassName = windowClass;
    RegisterClassW(&windowClassInfo);

    InitCommonControls();
    // Screen readers take the accessible objects of the windows through COM, which
    // marshals them from this thread.
    comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));

    // Cast through the one function type that stands for any, which the compiler lets
    // pass to another.
    FARPROC lookedUp = GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    dpiForWindow = reinterpret_cast<UINT(WINAPI*)(HWND)>(reinterpret_cast<void (*)()>(lookedUp));
    HDC screen = GetDC(nullptr);
    int logPixels = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (logPixels > 0) systemDpi = static_cast<uint32_t>(logPixels);

    defaultParent = CreateWindowExW(0, windowClass, L"", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    font = fontFor(systemDpi);
    blackBrush = CreateSolidBrush(RGB(0, 0, 0));
}

bool pToolkit::pending() {
    MSG msg;
    return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

bool pToolkit::run() {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A control's dialog window is the window it is attached to; a top-level
        // window is its own. IsDialogMessageW moves the focus between its controls
        // with the keyboard and dispatches what it does not use itself.
        HWND parent = GetParent(msg.hwnd);
        HWND dialog = parent ? parent : msg.hwnd;
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return pending();
}

void pToolkit::term() {
    DeleteObject(blackBrush);
    blackBrush = nullptr;
    if (comStarted) CoUninitialize();
    comStarted = false;
}

uint32_t pToolkit::screenWidth() {
    return static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN));
}

uint32_t pToolkit::screenHeight() {
    return static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN));
}

HFONT pToolkit::createFont(const char* face, uint32_t points, uint32_t dpi) {
    return CreateFontW(fontHeight(points, dpi), 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0,
                       DEFAULT_QUALITY, 0, core::utf16_copy(face));
}

HFONT pToolkit::fontFor(uint32_t dpi) {
    for (uint32_t i = 0; i < fonts.size(); i++) {
        if (fonts[i].dpi == dpi) return fonts[i].font;
    }
    HFONT made = createFont("Tahoma", 8, dpi);
    fonts.append({dpi, made});
    return made;
}

uint32_t pToolkit::dpiOf(HWND hwnd) {
    uint32_t dpi = dpiForWindow && hwnd ? dpiForWindow(hwnd) : 0;
    // 0 is the answer for a window the system does not know.
    return dpi ? dpi : systemDpi;
}

uint16_t pToolkit::translateKey(uintptr_t virtualKey) {
    return core::virtual_key_code(virtualKey);
}

vexa::Widget* pToolkit::lookup(uint32_t id) {
    return widgets.lookup(id);
}

vexa::Widget* pToolkit::owner(HWND control) {
    if (!control) return nullptr;
    vexa::Widget* widget = lookup(static_cast<uint32_t>(GetDlgCtrlID(control)));
    if (!widget || widget->handle() != reinterpret_cast<uintptr_t>(control)) return nullptr;
    return widget;
}

// The user data holds a whole pointer: GWLP_USERDATA, since a 32-bit slot would cut
// a 64-bit pointer in half.
pWidget* userData(HWND hwnd) {
    return reinterpret_cast<pWidget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void setUserData(HWND hwnd, pWidget* widget) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(widget));
}

void clearUserData(HWND hwnd, pWidget* widget) {
    if (hwnd && userData(hwnd) == widget) setUserData(hwnd, nullptr);
}

}  // namespace libvexa
