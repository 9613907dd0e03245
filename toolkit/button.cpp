/*
 * Forwards a button's calls to the native object that the public constructor allocates, hands to
 * FormControl and points back at this button.
 */
#include "toolkit/button.h"

#include "toolkit/windows/button.h"

namespace vexa {

Button::Button() : Button(*new libvexa::pButton) {}

Button::Button(libvexa::pButton& platform) : FormControl(platform), p(platform) {
    type = WidgetType::Button;
    p.pButton::self = this;
}

void Button::create(uint32_t flags, uint32_t width, uint32_t height, const char* text) {
    p.create(flags, width, height, text);
}

void Button::setText(const char* text) {
    p.setText(text);
}

}  // namespace vexa
