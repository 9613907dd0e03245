#pragma once

#include <cstdint>

#include "toolkit/form_control.h"

namespace libvexa {
class pButton;
}

namespace vexa {

// A push button. onPress receives Press with param 0 when the user clicks it, or
// presses Space or Enter while it has the keyboard focus.
class Button : public FormControl {
public:
    Button();

    // Makes the native button, visible, at (0, 0) under the toolkit's hidden parent
    // until a window attaches it. No flag has a meaning yet. The text is UTF-8; null
    // counts as empty.
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* text);
    void setText(const char* text);

    Callback onPress;
    libvexa::pButton& p;  // owned through the Widget part

private:
    explicit Button(libvexa::pButton& platform);
};

}  // namespace vexa
