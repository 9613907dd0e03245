#pragma once

#include <cstdint>

#include "toolkit/button.h"
#include "toolkit/canvas.h"
#include "toolkit/editbox.h"
#include "toolkit/window.h"

class Patcher;

// The title of both windows.
constexpr char windowTitle[] = "ZARVONA Fan Translation Patcher";

// The window that reports how patching went, or that the patch file is missing: the
// success or failure icon beside a read-only text, and OK. Closing it, by OK, Escape or
// its close box, ends the program.
class MessageWindow : public vexa::Window {
public:
    // patcher is not owned and must outlive the window.
    explicit MessageWindow(Patcher& patcher);

    // Makes the window and its controls, hidden, centred on the screen. After the
    // toolkit's init.
    void create();
    // Shows the window with the success or the failure icon and the UTF-8 message
    // (lines separated by "\n"), hides replaced (when given) and gives OK the focus. A
    // line wider than the text field is shown shortened in the middle, with an ellipsis.
    // Screen readers read the whole message when the window opens, as an alert, and in
    // the text field, which Tab reaches, named "Success" or "Error" as the icon is.
    void showResult(bool success, const char* message, vexa::Window* replaced = nullptr);

    // The close box, OK and Escape: hides the window and asks the main loop to end.
    uintptr_t handleClose(vexa::Event event);

    vexa::Canvas iconCanvas;
    vexa::Editbox textField;
    vexa::Button okButton;

private:
    void showIcon(const uint8_t* icon);

    Patcher& patcher;
};
