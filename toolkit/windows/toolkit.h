#pragma once

#include <windows.h>

#include <cstdint>

#include "core/array.h"
#include "toolkit/registry.h"

namespace vexa {
class Toolkit;
class Widget;
}  // namespace vexa

namespace libvexa {

class pWidget;

// The platform half of the toolkit: what every toolkit window shares, and the one
// window procedure of the class "vexa_window".
class pToolkit {
public:
    explicit pToolkit(vexa::Toolkit& self);
    pToolkit(const pToolkit&) = delete;
    pToolkit& operator=(const pToolkit&) = delete;

    void init();
    bool pending();
    bool run();
    void term();
    uint32_t screenWidth();
    uint32_t screenHeight();
    // The dialogs of Toolkit, with the owner's native window (null for none).
    bool fileOpen(HWND owner, char* result, uint32_t resultSize, const char* start, const char* filter);
    bool fileSave(HWND owner, char* result, uint32_t resultSize, const char* start, const char* filter);
    bool folderSelect(HWND owner, char* result, uint32_t resultSize);

    // A font of face (UTF-8) at points, for a screen of dpi dots per inch. The caller owns it.
    HFONT createFont(const char* face, uint32_t points, uint32_t dpi = 96);
    // The default font made for dpi, which the controls of a window of that dpi get:
    // made on first use and kept until the process ends, like `font`.
    HFONT fontFor(uint32_t dpi);
    // The dots per inch that hwnd's contents are laid out for: its monitor's where the
    // system tells a window's own (GetDpiForWindow, Windows 10 1607 and later), the
    // system's everywhere else.
    uint32_t dpiOf(HWND hwnd);
    // The input key code (core/key_name.h) of a virtual-key code; 0 for keys without one.
    uint16_t translateKey(uintptr_t virtualKey);
    // The live widget with identifier id, or null.
    vexa::Widget* lookup(uint32_t id);
    // The live widget whose native window is control, found by the control's whole
    // identifier; null for the windows of no widget (another library's controls).
    vexa::Widget* owner(HWND control);
    // Turns the messages of toolkit windows and their controls into events.
    LRESULT windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    vexa::Toolkit* self;  // not owned
    OSVERSIONINFOW osVersion;
    uint8_t screensaverEnabled = 1;  // 0: toolkit windows refuse SC_SCREENSAVE and SC_MONITORPOWER
    HWND defaultParent = nullptr;    // hidden; the parent of controls until they are attached
    uint32_t systemDpi = 96;         // the screen's dots per inch at init
    HFONT font = nullptr;            // given to every control that shows text: fontFor(systemDpi)
    HBRUSH blackBrush = nullptr;     // erases canvases; null after term
    bool comStarted = false;         // init started COM on this thread, which term ends
    Registry& widgets;               // the process-wide registry

private:
    struct DpiFont {
        uint32_t dpi;
        HFONT font;
    };
    core::array<DpiFont> fonts;  // fontFor's, one per dpi asked for
    // GetDpiForWindow of user32, looked up at init: Windows before 10 has none, and a
    // program that imported it would not start there.
    UINT(WINAPI* dpiForWindow)(HWND) = nullptr;
};

// The name of the window class of every toolkit window.
extern const wchar_t windowClass[];

// The platform object that answers for a toolkit window (a window or a canvas), kept
// in its user data: null for every other window, and while the window
// is being created.
pWidget* userData(HWND hwnd);
void setUserData(HWND hwnd, pWidget* widget);
// Clears the user data of hwnd if it still names widget, which is being destroyed:
// the window may outlive it, and its messages then get default processing.
void clearUserData(HWND hwnd, pWidget* widget);

}  // namespace libvexa
