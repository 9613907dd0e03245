#pragma once

#include <cstdint>

#include "toolkit/widget.h"

namespace libvexa {
class pWindow;
}

namespace vexa {

class Button;
class FormControl;
class MenuGroup;

// A top-level window of fixed size whose requested size is its client area, with a
// menu bar and a status bar that add to it rather than take from it. Made hidden by
// create. A close request only raises onClose: the window hides itself only when the
// application's onClose does it (an empty onClose ignores the request).
//
// Sizes and positions in the window (its client size, its controls' places and sizes)
// are given and reported in pixels of a 96-dpi screen. The toolkit scales them by the
// window's own dots per inch (its monitor's scale), gives its controls the font for
// them and lays everything out again when they change (WM_DPICHANGED), so that the
// window keeps its layout at every scale. Pictures (the icon, canvases) are scaled too.
class Window : public Widget {
public:
    // create's flags: centre the window on the screen whenever its size is set.
    static constexpr uint32_t Centered = 2;

    Window();

    // Makes the window, hidden, with a client area of width × height at the work
    // area's top-left corner, or centred with Centered. The title is UTF-8.
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* title);
    // Sets the client size (without the status bar), fitted to the screen.
    void setSize(uint32_t width, uint32_t height);
    // Moves the window's top-left corner to (x, y) on the screen; ignored in full-screen mode.
    void move(int32_t x, int32_t y);
    // The client width; the client height without the status bar.
    uint32_t width();
    uint32_t height();
    // The largest client width and height (without the status bar) that the window can
    // take, centred on the screen, inside the work area of its monitor (the screen
    // without the task bar), frame and caption around it. 0 before create.
    uint32_t largestWidth();
    uint32_t largestHeight();

    // Shows the window first if it is hidden, then gives it the keyboard focus.
    void focus();
    // True while the window is the foreground window.
    bool focused();
    // Minimises the window; it stays visible and raises nothing.
    void minimize();
    void setTitle(const char* text);
    // Makes the window's icon from width × height pixels of 4 bytes each in memory
    // order blue, green, red, alpha; the pixels are copied. Without pixels, or when
    // the icon cannot be made, the window shows no icon of its own.
    void setIcon(uint32_t width, uint32_t height, const uint32_t* pixels);
    // Replaces the background colour; the next erase uses it.
    void setBackgroundColor(uint8_t red, uint8_t green, uint8_t blue);
    // 255 is opaque. Kept before create, but applied only by a later call.
    void setOpacity(uint8_t alpha);
    // Full-screen mode covers the screen without a frame; leaving it brings back the
    // framed window, visible, with the client size it had.
    void enterFullscreen();
    void exitFullscreen();

    // Tells screen readers what the window has to say, as a message box does: the
    // window reports itself to them as a dialog described by text (UTF-8), which they
    // read when it comes to the front, and raises the system's alert event for it now.
    // For a window that is shown.
    void alert(const char* text);
    // Escape presses button while it is enabled, as it does a dialog's Cancel button:
    // its onPress runs as for a click. The button is attached to this window.
    void setCancelButton(Button& button);
    // Enter presses button, as it does a dialog's default button, whenever the focus is
    // on a control that takes no Enter itself and is no push button (Enter presses a
    // focused push button); the button is drawn as the default one. Null for none; a
    // window has one at most, so this one replaces the last. The button is attached to
    // this window; while it is disabled, Enter presses nothing.
    void setDefaultButton(Button* button);
    // While busy, the window shows the wait cursor over itself and its controls; made
    // busy, it draws what it shows at once. For a caller about to work a while without
    // handling messages; the controls stay as they are, so it disables those that must
    // take no input.
    void setBusy(bool busy);

    // Lets the user drop files on the window from another program, or no longer. While
    // it is on, the pointer shows that the window takes files and a drop anywhere on
    // it raises onDrop. Off after create.
    void setDroppable(bool droppable);
    // The UTF-8 path of a file of the last drop, for index below the count its Drop
    // event carried, in the order of the drop; null beyond. Valid until the next drop
    // or the window's destruction; owned by the window.
    const char* dropped(uint32_t index);

    // Puts a created control into this window at (x, y) of the client area. The
    // order of attachment is the order of the Tab key.
    void attach(FormControl& control, int32_t x, int32_t y);
    // Embeds a created window as a borderless child at (x, y), keeping its client size.
    void attach(Window& child, int32_t x, int32_t y);
    // Appends a created group to the menu bar, showing the bar if it is hidden; the
    // window grows by the bar and keeps its client size.
    void attach(MenuGroup& group);
    // Moves an attached control or child window inside the client area.
    void move(FormControl& control, int32_t x, int32_t y);
    void move(Window& child, int32_t x, int32_t y);

    // The status bar at the bottom, hidden until shown; it adds to the window's height.
    class Status {
    public:
        explicit Status(libvexa::pWindow& window) : window(window) {}
        void setText(const char* text);
        void setVisible(bool visible);
        void hide();
        bool visible();

    private:
        libvexa::pWindow& window;
    };

    // The menu bar, hidden until shown; it adds to the window's height.
    class Menu {
    public:
        explicit Menu(libvexa::pWindow& window) : window(window) {}
        void setVisible(bool visible);
        void hide();
        bool visible();

    private:
        libvexa::pWindow& window;
    };

    Status status;
    Menu menu;
    Callback onClose;      // Close; a non-zero result makes the close message return 1
    Callback onMenuEnter;  // MenuEnter
    Callback onInput;      // Input for keys while the window itself has the focus
    Callback onDrop;       // Drop: the number of files dropped, at least 1
    libvexa::pWindow& p;   // owned through the Widget part

private:
    explicit Window(libvexa::pWindow& platform);
};

}  // namespace vexa
