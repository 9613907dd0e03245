/*
 * Forwards the creation and title of a group box to its platform control.
 */
#include "toolkit/frame.h"

#include "toolkit/windows/frame.h"

namespace vexa {

Frame::Frame() : Frame(*new libvexa::pFrame) {}

// This p hides the one in FormControl; both refer to the same object, seen here as a pFrame.
Frame::Frame(libvexa::pFrame& platform) : FormControl(platform), p(platform) {
    type = WidgetType::Frame;
    p.pFrame::self = this;
}

void Frame::create(uint32_t flags, uint32_t width, uint32_t height, const char* text) {
    p.create(flags, width, height, text);
}

void Frame::setText(const char* text) {
    p.setText(text);
}

}  // namespace vexa
