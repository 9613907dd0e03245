#pragma once

#include <windows.h>

#include <cstdint>

#include "toolkit/dpi_scale.h"
#include "toolkit/widget.h"
#include "toolkit/windows/accessible.h"

namespace vexa {
class FormControl;
}

namespace libvexa {

// The platform base of every control: one native child window, made under the
// toolkit's hidden parent until Window::attach re-parents it. Its size and position
// are kept in 96-dpi units; its native window and its font follow the dots per inch
// of the window it lives in.
class pFormControl : public pWidget {
public:
    pFormControl();

    void setVisible(bool visible) override;
    void hide() override;
    bool visible() override;
    uintptr_t handle() override;
    // Leaves the native control alive (process exit takes it) but stops it from
    // reaching this object.
    ~pFormControl() override;
    // The size in 96-dpi units; the native size follows the window's dots per inch.
    virtual void setSize(uint32_t width, uint32_t height);
    // Puts the control at (x, y) of 96-dpi units in a window of dpi: its native window
    // takes its rectangle scaled to dpi and, when it shows text, the toolkit's font for
    // dpi. Kinds that fit more than their size to the font do that here as well.
    virtual void place(int32_t x, int32_t y, uint32_t dpi);

    void setEnabled(bool enabled);
    void disable();
    bool enabled();
    void focus();
    void setAccessibleName(const char* name);
    void setAccessibleDescription(const char* description);

    // The shared first steps of every kind's create: makes the native control of
    // windowClass with the UTF-8 text (null counts as empty), style WS_CHILD | style,
    // at (0, 0) under the hidden parent, width × height in 96-dpi units scaled to the
    // parent's dots per inch, with the widget identifier as its child identifier, and
    // keeps it in hwnd.
    void createNative(DWORD extendedStyle, const wchar_t* windowClass, const char* text, DWORD style,
                      uint32_t width, uint32_t height);
    // Gives the control the toolkit's font for its dots per inch, without redrawing,
    // and keeps it in step with them from now on.
    void useDefaultFont();

    vexa::FormControl* self = nullptr;  // not owned: the public FormControl part
    HWND hwnd = nullptr;                // null until created
    // The control's rectangle in 96-dpi units in its window's client area; at (0, 0)
    // until it is attached.
    Bounds bounds = {0, 0, 0, 0};
    uint32_t dpi = baseDpi;  // the dots per inch its native window is laid out for
    bool showsText = false;  // it takes the toolkit's font
    Accessible accessible;   // what screen readers are told beyond what Windows derives
};

}  // namespace libvexa
