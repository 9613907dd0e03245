#pragma once

#include <cstdint>

#include "toolkit/button.h"
#include "toolkit/canvas.h"
#include "toolkit/editbox.h"
#include "toolkit/label.h"
#include "toolkit/window.h"

class Patcher;

// The window that reports how patching went, or that the patch file is missing: the
// success or failure icon beside a read-only text, OK, and after a refusal that another
// file may mend "Choose another ROM...". Closing it, by OK, Escape or its close box,
// ends the program.
class MessageWindow : public vexa::Window {
public:
    // patcher is not owned and must outlive the window.
    explicit MessageWindow(Patcher& patcher);

    // Makes the window and its controls, hidden, centred on the screen. After the
    // toolkit's init.
    void create();
    // Shows the window with the success or the failure icon and the UTF-8 message
    // (paragraphs separated by "\n"), titled with the outcome, and hides replaced (when
    // given). With another, "Choose another ROM..." is offered and is the default
    // button; otherwise OK is. The default button takes the focus and carries the
    // message for screen readers, which also read it when the window opens (an alert)
    // and as its static text. The field wraps the paragraphs at word boundaries and the
    // window grows, within the work area, until every line shows whole: wider for a word
    // wider than the field (a long file name, broken only past the widest window), taller
    // for more lines. A message taller than the tallest window scrolls in its field.
    void showResult(bool success, const char* message, vexa::Window* replaced = nullptr,
                    bool another = false);

    // The close box, OK and Escape: hides the window and asks the main loop to end.
    uintptr_t handleClose(vexa::Event event);
    // "Choose another ROM...": raises onAnother, which brings the main window back.
    uintptr_t handleAnother(vexa::Event event);

    vexa::Canvas iconCanvas;
    vexa::Label messageLabel;
    vexa::Editbox textField;
    vexa::Button anotherButton;
    vexa::Button okButton;
    // Press of "Choose another ROM..."; it shows the window that takes this one's place,
    // after which this one hides.
    vexa::Callback onAnother;

private:
    void showIcon(const uint8_t* icon);
    // The field and the buttons laid out for a field of width × height, in 96-dpi units.
    void layOut(uint32_t width, uint32_t height);

    Patcher& patcher;
};
