/*
 * Declares a progress bar control; create must run first, because setPosition and position send
 * messages to its window.
 */
#pragma once

#include <cstdint>

#include "toolkit/windows/form_control.h"

namespace vexa {
class Progressbar;
}

namespace libvexa {

class pProgressbar : public pFormControl {
public:
    void create(uint32_t width, uint32_t height);
    void setPosition(uint32_t position);
    uint32_t position();

    vexa::Progressbar* self = nullptr;  // not owned: the public Progressbar
};

}  // namespace libvexa
