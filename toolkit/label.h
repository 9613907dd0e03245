#pragma once

#include <cstdint>

#include "toolkit/form_control.h"

namespace libvexa {
class pLabel;
}

namespace vexa {

// One piece of static text, left-aligned, that raises nothing.
class Label : public FormControl {
public:
    Label();

    // Makes the native control, visible, at (0, 0) under the toolkit's hidden parent
    // until a window attaches it. No flag has a meaning yet. The text is UTF-8; null
    // counts as empty.
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* text);
    void setText(const char* text);

    libvexa::pLabel& p;  // owned through the Widget part

private:
    explicit Label(libvexa::pLabel& platform);
};

}  // namespace vexa
