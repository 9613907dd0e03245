#pragma once

#include <cstdint>

namespace libvexa {
class pToolkit;
}

namespace vexa {

// What every widget shares: the window class, the hidden parent of controls that are
// not attached yet, the default font, and the message loop. One per process, reached
// through toolkit().
//
// Order of use: construct widgets (before or after init), init, create and lay out
// the windows, then while pending, run; when nothing is pending, idle briefly and
// check the application's own quit condition. After the loop, term.
class Toolkit {
public:
    Toolkit();
    ~Toolkit();
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

    // Registers the window class "vexa_window", makes the hidden default parent, the
    // default font and the black brush. Must come before any widget's create, once.
    void init();
    // True when a message waits for this thread. Never blocks.
    bool pending();
    // Takes and dispatches at most one message, then returns pending(). Never blocks.
    bool run();
    // Releases the black brush; canvases can no longer be erased afterwards.
    void term();

    // While disabled, toolkit windows refuse the screen saver and monitor power-off.
    void enableScreensaver();
    void disableScreensaver();

    // The primary screen's size in pixels.
    uint32_t screenWidth();
    uint32_t screenHeight();

    libvexa::pToolkit* p;  // owned
};

// The process-wide toolkit, made on first use: by the first window, control or menu
// entry constructed, or by the application's first call.
Toolkit& toolkit();

}  // namespace vexa
