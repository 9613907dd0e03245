#pragma once

#include <cstdint>

namespace libvexa {
class pToolkit;
}

namespace vexa {

class Window;

// The bytes that hold every path the dialogs can return, with its terminator: the
// longest path Windows handles, 32,767 UTF-16 units of 3 UTF-8 bytes at most, and 1.
constexpr uint32_t fileDialogResultSize = 32767 * 3 + 1;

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

    // The system's modal dialogs. Each shows the dialog, owned by owner's window when
    // one is given, and returns when the user closes it: true when the user chose a
    // file, a file name or a folder, whose path is then stored in result, a buffer of
    // resultSize bytes, as UTF-8 with a terminator. On false, result holds the empty
    // text: after a cancel, and when the path would not fit whole (fileDialogResultSize
    // bytes hold every path). With resultSize 0 nothing is shown or stored. Toolkit
    // callbacks can run while a dialog is open.
    //
    // The file dialogs open in the folder start ("/" or "\" separated; null or empty
    // for the system's choice) and offer the file types of filter (dialog_text.h: lines
    // "description\tpattern,pattern" separated by "\n"; null counts as empty), the
    // first one selected. fileOpen takes only a file that exists; fileSave asks before
    // it names a file that exists.
    bool fileOpen(Window* owner, char* result, uint32_t resultSize, const char* start, const char* filter);
    bool fileSave(Window* owner, char* result, uint32_t resultSize, const char* start, const char* filter);
    // Only a folder with a path in the file system can be chosen. start is not used:
    // the dialog opens at the desktop.
    bool folderSelect(Window* owner, char* result, uint32_t resultSize, const char* start);

    libvexa::pToolkit* p;  // owned
};

// The process-wide toolkit, made on first use: by the first window, control or menu
// entry constructed, or by the application's first call.
Toolkit& toolkit();

}  // namespace vexa
