#pragma once

#include <cstdint>

#include "core/array.h"
#include "toolkit/windows/form_control.h"

namespace vexa {
class Radiobox;
}

namespace libvexa {

class pRadiobox : public pFormControl {
public:
    // A "BUTTON" of the plain style BS_RADIOBUTTON: Windows leaves its state alone on
    // a click, and command checks it.
    void create(const core::array<vexa::Radiobox*>& group, uint32_t flags, uint32_t width, uint32_t height,
                const char* text);
    void setText(const char* text);
    bool checked();
    void setChecked();
    // Every WM_COMMAND from the box is a click: checks it, and raises Press when it
    // was not checked before.
    void command();

    vexa::Radiobox* self = nullptr;  // not owned
    // This box's own copy of its group; owns its block, not the boxes.
    core::array<vexa::Radiobox*> group;
};

}  // namespace libvexa
