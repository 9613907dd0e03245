#pragma once

#include <cstdint>

namespace libvexa {

// The resolution that the application's sizes and positions are given for: pixels of a
// screen of 96 dots per inch. The toolkit scales them by the dots per inch of the window
// they are in.
constexpr uint32_t baseDpi = 96;

// A length or position of 96-dpi units in pixels at dpi, rounded to the nearest pixel
// (halves away from zero, so that a value and its negative scale alike). A dpi of 0,
// which Windows reports for a window it does not know, counts as 96.
int32_t scaled(int32_t value, uint32_t dpi);

// Pixels at dpi in 96-dpi units, rounded the same way: what a window of dpi measures,
// as the application sees it. A value scaled to a dpi of 96 or more comes back as it was.
int32_t unscaled(int32_t pixels, uint32_t dpi);

// A rectangle: its top-left corner and its size.
struct Bounds {
    int32_t x, y;
    uint32_t width, height;
};

// A rectangle of 96-dpi units in pixels at dpi. Each of the four edges is scaled on its
// own, so that rectangles that meet or line up at 96 dpi still do; a width or height
// may therefore come out a pixel longer or shorter than the length scaled alone.
Bounds scaled(const Bounds& bounds, uint32_t dpi);

// The whole factor by which pixel art is enlarged at dpi, so that its pixels stay
// square and even: how many times 96 fits into dpi, at least 1.
uint32_t pixelArtFactor(uint32_t dpi);

}  // namespace libvexa
