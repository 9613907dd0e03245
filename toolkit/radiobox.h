#pragma once

#include <cstdint>

#include "core/array.h"
#include "toolkit/form_control.h"

namespace libvexa {
class pRadiobox;
}

namespace vexa {

// A radio button, exclusive within the group the application lists for it. A click
// (or Space while it has the focus) on an unchecked box checks it, unchecks the rest
// of its group, and onPress receives Press with param 1; a click on a checked box
// raises nothing.
class Radiobox : public FormControl {
public:
    Radiobox();

    // Makes the native radio button as Button::create makes a button. group lists the
    // boxes that belong together, this one among them, in the application's order; it
    // is copied, so later changes to it do not reach this box, and a member destroyed
    // before this one drops out of it. The first box of the list is checked when it is
    // created; every other box starts unchecked, as does one created with an empty group.
    void create(const core::array<Radiobox*>& group, uint32_t flags, uint32_t width, uint32_t height,
                const char* text);
    void setText(const char* text);
    bool checked();
    // Checks this box and unchecks the others of its own copy of the group that exist
    // (created, not destroyed yet); raises nothing.
    void setChecked();

    Callback onPress;
    libvexa::pRadiobox& p;  // owned through the Widget part

private:
    explicit Radiobox(libvexa::pRadiobox& platform);
};

}  // namespace vexa
