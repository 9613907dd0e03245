#pragma once

// Pictures on the screen, read back from screenshots: what a canvas shows of the
// picture it was given, at 96 dots per inch and scaled as pixel art is, and the colour
// of a window's caption icon. Pictures are 4 bytes a pixel in memory order blue, green,
// red, alpha, rows from the top, drawn opaque. Windows only; the checks report through
// GoogleTest.
#include <windows.h>

#include <cstdint>

namespace driver {

// The canvas, width x height pixels on the screen, shows the picture pixel for pixel.
// Waits for the first paint.
void expect_canvas_shows(HWND canvas, const uint8_t* pixels, uint32_t width, uint32_t height);

// The canvas shows a width x height picture as pixel art at dpi: it stands the
// picture's size times the scale; every screen pixel that lies inside a single pixel of
// the picture has exactly its colour (at 192 dpi each pixel of the picture is repeated
// 2 x 2 times), and a screen pixel across a seam between pixels of the picture has, in
// each channel, a value between those of the pixels it covers, never a colour of its
// own. Waits for the paint.
void expect_pixel_art(HWND canvas, const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t dpi);

enum class caption_colour { green, red };

// The icon in the window's caption, which Windows draws from the window's small icon,
// is of that colour (over 40 of its pixels), on a caption with none of the other.
// Wine answers WM_GETICON only inside the program, so the screen is what there is to see.
void expect_caption_icon(HWND window, caption_colour colour);

}  // namespace driver
