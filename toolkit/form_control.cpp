#include "toolkit/form_control.h"

#include "toolkit/windows/form_control.h"

namespace vexa {

FormControl::FormControl() : FormControl(*new libvexa::pFormControl) {}

// Derived kinds such as Label enter here with their own platform object, which also serves as the
// FormControl part.
FormControl::FormControl(libvexa::pFormControl& platform) : Widget(platform), p(platform) {
    // Holds for a plain FormControl; a derived constructor's body runs later and replaces it.
    type = WidgetType::FormControl;
    p.pFormControl::self = this;
}

void FormControl::setSize(uint32_t width, uint32_t height) {
    p.setSize(width, height);
}

void FormControl::setEnabled(bool enabled) {
    p.setEnabled(enabled);
}

void FormControl::disable() {
    p.disable();
}

bool FormControl::enabled() {
    return p.enabled();
}

void FormControl::focus() {
    p.focus();
}

void FormControl::setAccessibleName(const char* name) {
    p.setAccessibleName(name);
}

void FormControl::setAccessibleDescription(const char* description) {
    p.setAccessibleDescription(description);
}

}  // namespace vexa
