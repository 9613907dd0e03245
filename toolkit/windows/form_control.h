#pragma once

#include <windows.h>

#include <cstdint>

#include "toolkit/widget.h"

namespace vexa {
class FormControl;
}

namespace libvexa {

// The platform base of every control: one native child window, made under the
// toolkit's hidden parent until Window::attach re-parents it.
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
    virtual void setSize(uint32_t width, uint32_t height);

    void setEnabled(bool enabled);
    void disable();
    bool enabled();
    void focus();

    // The shared first steps of every kind's create: makes the native control of
    // windowClass with the UTF-8 text (null counts as empty), style WS_CHILD | style,
    // at (0, 0) under the hidden parent, with the widget identifier as its child
    // identifier, and keeps it in hwnd.
    void createNative(DWORD extendedStyle, const wchar_t* windowClass, const char* text, DWORD style,
                      uint32_t width, uint32_t height);
    // Gives the control the toolkit's default font, without redrawing.
    void useDefaultFont();

    vexa::FormControl* self = nullptr;  // not owned: the public FormControl part
    HWND hwnd = nullptr;                // null until created
};

}  // namespace libvexa
