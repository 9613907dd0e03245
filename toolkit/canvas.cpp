/*
 * Forwards to a native canvas that the constructor allocates and points back here; buffer hands
 * out that object's current pixel pointer, not a copy.
 */
#include "toolkit/canvas.h"

#include "toolkit/windows/canvas.h"

namespace vexa {

Canvas::Canvas() : Canvas(*new libvexa::pCanvas) {}

Canvas::Canvas(libvexa::pCanvas& platform) : FormControl(platform), p(platform) {
    type = WidgetType::Canvas;
    p.pCanvas::self = this;
}

void Canvas::create(uint32_t flags, uint32_t width, uint32_t height) {
    p.create(flags, width, height);
}

uint32_t* Canvas::buffer() {
    return p.pixels;
}

void Canvas::redraw() {
    p.redraw();
}

}  // namespace vexa
