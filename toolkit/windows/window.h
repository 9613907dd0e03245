#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cstdint>

#include "core/array.h"
#include "core/string.h"
#include "core/vector.h"
#include "toolkit/dpi_scale.h"
#include "toolkit/widget.h"
#include "toolkit/windows/accessible.h"

namespace vexa {
class Window;
}

namespace libvexa {

class pButton;
class pFormControl;
class pMenuGroup;

// Styles of a toolkit window: framed (caption, system menu and minimise box, no
// sizing border, no maximise box), and the same borderless for full-screen mode.
constexpr DWORD framedStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD fullscreenStyle = WS_POPUP | WS_VISIBLE;

class pWindow : public pWidget {
public:
    pWindow();

    // Shows the window with the keyboard focus, or hides it.
    void setVisible(bool visible) override;
    void hide() override;
    bool visible() override;
    uintptr_t handle() override;
    // Releases the brush, and the icon unless the native window still shows it. The
    // native window stays (process exit takes it) but no longer reaches this object.
    ~pWindow() override;

    // Sizes and positions inside the window are in 96-dpi units, scaled to `dpi`.
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* title);
    void setSize(uint32_t width, uint32_t height);
    void move(int32_t x, int32_t y);
    uint32_t clientWidth();
    uint32_t clientHeight();
    uint32_t largestClientWidth();
    uint32_t largestClientHeight();
    void focus();
    bool focused();
    void minimize();
    void setTitle(const char* text);
    void setIcon(uint32_t width, uint32_t height, const uint32_t* pixels);
    void setBackgroundColor(uint8_t red, uint8_t green, uint8_t blue);
    void setOpacity(uint8_t alpha);
    void enterFullscreen();
    void exitFullscreen();
    void alert(const char* text);
    // IDCANCEL from the dialog manager, for Escape: presses the cancel button, if the
    // window has one and it is enabled.
    void cancel();
    // Makes button (null for none) the one Enter presses and draws it as the default.
    void setDefaultButton(pButton* button);
    // The focus is now on focus (null or outside this window for none): while the
    // window has a default button, a focused push button of it is drawn as the default
    // in its place, which Enter presses, and the default button is drawn so again once
    // the focus is on no push button, as in a dialog.
    void showDefault(HWND focus);
    // DM_GETDEFID: the default button while it is an enabled, visible push button of
    // this window whose identifier fits the answer's 16 bits; 0 for none.
    LRESULT defaultId();
    // WM_NEXTDLGCTL, which the dialog manager sends for a label's mnemonic: with
    // handle set, the focus goes to control; otherwise to the next tab stop after the
    // focused control (the previous one with previous). An edit field reached so has
    // its text selected, as in a dialog.
    void nextControl(HWND control, bool previous, bool handle);
    void setBusy(bool busy);
    void setDroppable(bool droppable);
    const char* dropped(uint32_t index);
    // WM_DROPFILES: keeps the paths of the drop, releases it and raises onDrop.
    void drop(HDROP files);
    void attach(pFormControl& control, int32_t x, int32_t y);
    void attach(pWindow& child, int32_t x, int32_t y);
    void attach(pMenuGroup& group);
    // Moves an attached control or child window; its size and stacking stay.
    void moveChild(pFormControl& control, int32_t x, int32_t y);
    void moveChild(pWindow& child, int32_t x, int32_t y);
    // Lays the contents out for dpi: the attached controls and child windows take
    // their places, sizes and fonts for it, the icon its scale, and all is redrawn.
    void setDpi(uint32_t dpi);
    // WM_DPICHANGED: the window now shows on a screen of dpi, or the screen's scale
    // changed. It takes the rectangle the system suggests and lays itself out anew.
    void dpiChanged(uint32_t dpi, const RECT& suggested);
    // WM_ACTIVATE: keeps the focused control when the window is left and gives it the
    // focus again when the window comes back. True when the focus was given back, and
    // default processing, which would focus the window itself, must not follow.
    bool activate(WPARAM state);
    // Makes the icon of iconPicture for the dots per inch and gives it to the window.
    void showIcon();

    class Status {
    public:
        explicit Status(pWindow& window) : window(window) {}
        void setText(const char* text);
        // Shows or hides the bar and keeps the client size: the window grows or shrinks.
        void setVisible(bool visible);
        void hide();
        bool visible();
        // The bar's own height; 0 while it is hidden.
        uint32_t height();

    private:
        pWindow& window;
    };

    class Menu {
    public:
        explicit Menu(pWindow& window) : window(window) {}
        // Shows or hides the menu bar and keeps the client size.
        void setVisible(bool visible);
        void hide();
        bool visible();

    private:
        pWindow& window;
    };

    Status status;
    Menu menu;
    vexa::Window* self = nullptr;  // not owned: the public Window
    HWND hwnd = nullptr;
    // A hidden twin with the same class, title, styles and menu bar, never shown:
    // its client rectangle tells how much the frame adds to a window of a given size.
    HWND hwndMeasure = nullptr;
    HICON hicon = nullptr;   // owned
    HMENU hmenu = nullptr;   // the menu bar, shown on demand
    HWND hstatus = nullptr;  // the status bar, a hidden child until shown
    HBRUSH brush = nullptr;  // owned: the background; null for the class colour
    uint8_t opacity = 255;
    bool fullscreen = false;
    bool centered = false;
    // The client size last requested outside full-screen mode, in 96-dpi units.
    uint32_t width = 0;
    uint32_t height = 0;
    // The dots per inch the window's contents are laid out for.
    uint32_t dpi = baseDpi;
    // Where the window lies in the window it is attached to, and its client size
    // there, in 96-dpi units.
    Bounds embedded = {0, 0, 0, 0};
    // The identifiers of the controls and the windows attached to this one, which
    // follow its dots per inch; a widget destroyed since is no longer found by them.
    core::array<uint32_t> attachedControls;
    core::array<uint32_t> attachedWindows;
    // A copy of the picture of the last setIcon (owned; null for none), iconWidth ×
    // iconHeight pixels, from which the icon is made again for other dots per inch.
    uint8_t* iconPicture = nullptr;
    uint32_t iconWidth = 0;
    uint32_t iconHeight = 0;
    // The control that had the focus when the window was last left; null for none.
    HWND lastFocus = nullptr;
    // The widget identifier of the push button that Escape presses; 0 for none.
    uint32_t cancelButton = 0;
    // The widget identifier of the push button that Enter presses; 0 for none.
    uint32_t defaultButton = 0;
    // The wait cursor shows over the window (WM_SETCURSOR).
    bool busy = false;
    // The window as screen readers see it: a dialog with a description once it alerts.
    Accessible accessible;
    // The UTF-8 paths of the last drop, in its order.
    core::vector<core::string> droppedPaths;
};

}  // namespace libvexa
