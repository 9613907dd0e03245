/*
 * Passes a check box's calls to its native object, which answers for the state: nothing is cached
 * here, so checked asks it each time. The constructor sets its self pointer before create can run.
 */
#include "toolkit/checkbox.h"

#include "toolkit/windows/checkbox.h"

namespace vexa {

Checkbox::Checkbox() : Checkbox(*new libvexa::pCheckbox) {}

Checkbox::Checkbox(libvexa::pCheckbox& platform) : FormControl(platform), p(platform) {
    type = WidgetType::Checkbox;
    p.pCheckbox::self = this;
}

void Checkbox::create(uint32_t flags, uint32_t width, uint32_t height, const char* text) {
    p.create(flags, width, height, text);
}

void Checkbox::setText(const char* text) {
    p.setText(text);
}

bool Checkbox::checked() {
    return p.checked();
}

void Checkbox::setChecked(bool checked) {
    p.setChecked(checked);
}

void Checkbox::setUnchecked() {
    p.setUnchecked();
}

}  // namespace vexa
