#pragma once

#include <cstdint>

#include "toolkit/windows/form_control.h"

namespace vexa {
class Frame;
}

namespace libvexa {

class pFrame : public pFormControl {
public:
    // A "BUTTON" of style BS_GROUPBOX, without a tab stop.
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* text);
    void setText(const char* text);

    vexa::Frame* self = nullptr;  // not owned
};

}  // namespace libvexa
