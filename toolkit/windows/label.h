#pragma once

#include <cstdint>

#include "toolkit/windows/form_control.h"

namespace vexa {
class Label;
}

namespace libvexa {

class pLabel : public pFormControl {
public:
    // A "STATIC" of style SS_LEFT, without a tab stop.
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* text);
    void setText(const char* text);

    vexa::Label* self = nullptr;  // not owned
};

}  // namespace libvexa
