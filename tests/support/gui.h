#pragma once

// Helpers for tests that drive real toolkit windows under Windows (or Wine): the
// message loop as an application runs it, real keyboard input, and screenshots.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/events.h"
#include "tests/support/mouse.h"
#include "toolkit/event.h"
#include "toolkit/form_control.h"
#include "toolkit/window.h"

// Runs the toolkit's loop (pending, run) for the given time, as the application's
// main loop does: drain, then idle briefly. Only for letting time pass: a test waits
// for what it checks with pumpUntil.
void pumpFor(DWORD milliseconds);

// Runs the loop until done() holds or the time is up; true when it held. The time is
// generous: a busy machine may take seconds to show a window.
template <typename Condition>
bool pumpUntil(Condition done, DWORD milliseconds = 10000) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds) return false;
        pumpFor(10);
    }
    return true;
}

// Sends real key strokes through the system's input queue, to whatever has the focus.
void keyDown(WORD virtualKey);
void keyUp(WORD virtualKey);
void tapKey(WORD virtualKey);
// Types the characters of text as real key strokes, whatever the keyboard layout;
// false when the system did not take every stroke.
bool typeText(const wchar_t* text);

// A snapshot of the whole screen, pixels as 0x00RRGGBB, rows from the top.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Screenshot captureScreen();
// The colour the screen shows at one point, as 0x00RRGGBB.
uint32_t screenPixel(int x, int y);

// Writes the picture as a PNG into the build's artifacts folder and returns its
// path; empty when it could not be written.
std::string saveArtifact(const Screenshot& shot, const char* name);

// The window's outer rectangle, and its client rectangle on the screen.
RECT windowRect(HWND hwnd);
RECT clientRectOnScreen(HWND hwnd);

// A control's position inside its parent's client area.
POINT positionInParent(HWND control);

// Shows window and runs the loop until it is the foreground window; false when it
// did not become so in time.
bool showInFront(vexa::Window& window);

// Runs action once from whatever loop dispatches this thread's messages, as soon as
// ready() holds there: the modal loop of an open menu dispatches timers too, so the
// action sees the menu open. After ten seconds the action runs all the same, and its
// own checks fail.
void whenReady(std::function<bool()> ready, std::function<void()> action);

// Whether a pop-up menu is on the screen, with the rectangle of its entry `item`.
bool menuOpen(HMENU menu, UINT item, RECT* entry);

// Whether a click on a button (push, check or radio) has been handled to its end: the
// button has the focus and is neither drawn pushed nor holding the mouse any more. For
// buttons only; inputHandled waits for any input.
bool clickHandled(HWND button);

// A barrier for checks that something did not happen: sends a key that nothing uses
// (F24) to whatever has the focus and runs the loop until this thread has taken it
// from its queue. Input is handled in order, so every key stroke and click sent before
// it has been handled to its end by then (a window's onInput sees the key too). False
// when it did not arrive in time.
bool inputHandled();

// Runs the loop until every paint that hwnd and its children are due for is done.
bool pumpUntilPainted(HWND hwnd);

// Constructs and destroys plain widgets until the next widget constructed gets the
// identifier next, as a long-running program spends them; next must lie ahead.
void spendIdentifiersUntil(uint32_t next);

// A push button made the way every control kind makes its native window, for
// tests that need controls before the control kinds exist.
class TestButton : public vexa::FormControl {
public:
    void create(const char* text, uint32_t width, uint32_t height);
};
