/*
 * Passes size and position on to the platform bar made together with the object.
 */
#include "toolkit/progressbar.h"

#include "toolkit/windows/progressbar.h"

namespace vexa {

Progressbar::Progressbar() : Progressbar(*new libvexa::pProgressbar) {}

Progressbar::Progressbar(libvexa::pProgressbar& platform) : FormControl(platform), p(platform) {
    type = WidgetType::Progressbar;
    p.pProgressbar::self = this;
}

// The flags go no further than here: the platform object receives only the size.
void Progressbar::create(uint32_t, uint32_t width, uint32_t height) {
    p.create(width, height);
}

void Progressbar::setPosition(uint32_t position) {
    p.setPosition(position);
}

uint32_t Progressbar::position() {
    return p.position();
}

}  // namespace vexa
