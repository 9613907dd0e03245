/*
 * Connects the application's text field to its platform control, which receives the create flags
 * and texts as given.
 */
#include "toolkit/editbox.h"

#include "toolkit/windows/editbox.h"

namespace vexa {

// The new platform object travels up the constructor chain, so the Editbox, FormControl and Widget
// parts share this one object.
Editbox::Editbox() : Editbox(*new libvexa::pEditbox) {}

Editbox::Editbox(libvexa::pEditbox& platform) : FormControl(platform), p(platform) {
    type = WidgetType::Editbox;
    p.pEditbox::self = this;
}

void Editbox::create(uint32_t flags, uint32_t width, uint32_t height, const char* text) {
    p.create(flags, width, height, text);
}

void Editbox::setText(const char* text) {
    p.setText(text);
}

uint32_t Editbox::text(char* buffer, uint32_t capacity) {
    return p.text(buffer, capacity);
}

}  // namespace vexa
