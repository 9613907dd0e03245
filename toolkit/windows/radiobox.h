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
    // The identifiers of this box's own copy of its group, taken when it is created:
    // checking it reaches the others through the registry, so a member destroyed
    // early leaves no pointer behind to follow.
    core::array<uint32_t> members;
};

}  // namespace libvexa
