/*
 * Forwards the creation and text of a static label to its platform control.
 */
#include "toolkit/label.h"

#include "toolkit/windows/label.h"

namespace vexa {

Label::Label() : Label(*new libvexa::pLabel) {}

Label::Label(libvexa::pLabel& platform) : FormControl(platform), p(platform) {
    // Replaces the type that the FormControl constructor set just before this body runs.
    type = WidgetType::Label;
    p.pLabel::self = this;
}

void Label::create(uint32_t flags, uint32_t width, uint32_t height, const char* text) {
    p.create(flags, width, height, text);
}

void Label::setText(const char* text) {
    p.setText(text);
}

}  // namespace vexa
