/*
 * Forwards the track bar's calls to the platform object made with it.
 */
#include "toolkit/slider.h"

#include "toolkit/windows/slider.h"

namespace vexa {

// The platform object is made before the base parts are constructed, so they can refer to it.
Slider::Slider() : Slider(*new libvexa::pSlider) {}

Slider::Slider(libvexa::pSlider& platform) : FormControl(platform), p(platform) {
    type = WidgetType::Slider;
    p.pSlider::self = this;
}

void Slider::create(uint32_t flags, uint32_t width, uint32_t height, uint32_t length) {
    p.create(flags, width, height, length);
}

void Slider::setPosition(uint32_t position) {
    p.setPosition(position);
}

uint32_t Slider::position() {
    return p.position();
}

}  // namespace vexa
