#pragma once

#include <cstdint>

#include "toolkit/form_control.h"

namespace libvexa {
class pFrame;
}

namespace vexa {

// A group box: a titled frame drawn around other controls, which are attached to the
// window as usual. It takes no focus and raises nothing. Attach it after the controls
// it surrounds, so that it lies below them.
class Frame : public FormControl {
public:
    Frame();

    // Makes the native control, visible, at (0, 0) under the toolkit's hidden parent
    // until a window attaches it. No flag has a meaning yet. The text is UTF-8; null
    // counts as empty.
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* text);
    void setText(const char* text);

    libvexa::pFrame& p;  // owned through the Widget part

private:
    explicit Frame(libvexa::pFrame& platform);
};

}  // namespace vexa
