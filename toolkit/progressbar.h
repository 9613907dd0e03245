#pragma once

#include <cstdint>

#include "toolkit/form_control.h"

namespace libvexa {
class pProgressbar;
}

namespace vexa {

// A bar that fills from 0 to 100. It raises no event.
class Progressbar : public FormControl {
public:
    Progressbar();

    // Makes an empty bar width × height (96-dpi units). No bit of flags has a meaning.
    void create(uint32_t flags, uint32_t width, uint32_t height);
    // Positions above 100 show a full bar.
    void setPosition(uint32_t position);
    // 0 to 100.
    uint32_t position();

    libvexa::pProgressbar& p;  // owned through the Widget part

private:
    explicit Progressbar(libvexa::pProgressbar& platform);
};

}  // namespace vexa
