#pragma once

#include <cstdint>

#include "toolkit/form_control.h"

namespace libvexa {
class pCanvas;
}

namespace vexa {

// A surface that shows a block of pixels the application fills directly: width ×
// height words 0xAARRGGBB (in memory blue, green, red, alpha), rows from the top,
// drawn opaque. The picture keeps its size in every window; in a window whose dots
// per inch are not 96 it is shown scaled as pixel art is (toolkit/picture_scale.h). onInput receives Input
// for the left and right mouse buttons: the key code 108 or 109 (core/key_name.h), plus `pressed` while down.
class Canvas : public FormControl {
public:
    Canvas();

    // Makes the native window and a black picture of width × height, then shows it at
    // (0, 0) under the toolkit's hidden parent until a window attaches it. No flag has
    // a meaning yet.
    void create(uint32_t flags, uint32_t width, uint32_t height);
    // The live pixels, width × height words; valid until the next setSize or the
    // canvas's end. Null before create, and when the picture could not be had (its
    // size in bytes does not fit 32 bits, or memory ran out).
    uint32_t* buffer();
    // Copies the pixels to the screen as far as the canvas is due for painting, and
    // marks it all for painting, so the next paint message shows the whole picture.
    void redraw();

    Callback onInput;
    libvexa::pCanvas& p;  // owned through the Widget part

private:
    explicit Canvas(libvexa::pCanvas& platform);
};

}  // namespace vexa
