/*
 * Connects the public radio button to its platform object, which is given the group and answers
 * for the checked state.
 */
#include "toolkit/radiobox.h"

#include "toolkit/windows/radiobox.h"

namespace vexa {

Radiobox::Radiobox() : Radiobox(*new libvexa::pRadiobox) {}

Radiobox::Radiobox(libvexa::pRadiobox& platform) : FormControl(platform), p(platform) {
    // Base constructors run first and Widget sets its own type, so this later assignment is the
    // one that remains.
    type = WidgetType::Radiobox;
    p.pRadiobox::self = this;
}

void Radiobox::create(const core::array<Radiobox*>& group, uint32_t flags, uint32_t width, uint32_t height,
                      const char* text) {
    p.create(group, flags, width, height, text);
}

void Radiobox::setText(const char* text) {
    p.setText(text);
}

bool Radiobox::checked() {
    return p.checked();
}

void Radiobox::setChecked() {
    p.setChecked();
}

}  // namespace vexa
