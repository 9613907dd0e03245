#pragma once

// Where windows and controls stand on the screen, against the layout a program gives
// them in pixels of a 96-dpi screen, at the display's scale. Windows only; the checks
// report through GoogleTest.
#include <windows.h>

#include <cstdint>

#include "tests/support/driver.h"

namespace driver {

// The display's scale in dots per inch that the test set-up gave this Wine prefix
// (ZARVONA_LOG_PIXELS, set by zarvona_add_display_scale_tests); 0 when the test runs
// elsewhere.
uint32_t prefix_dpi();

// A visible control of the given class, at (x, y) of its window's client area, width x
// height, in pixels of a 96-dpi screen.
struct placed {
    const char* class_name;
    int x, y, width, height;
};

// The control stands exactly where expected puts it, and is visible.
void expect_placed(const control& found, const placed& expected);

// The window's client area is width x height pixels, and the window is centred on the
// screen.
void expect_centred(HWND window, int width, int height);

// The control stands where layout puts it on a screen of dpi: every length times
// dpi / 96, give or take the pixel that rounding moves an edge; and it is visible.
void expect_scaled(const control& found, const placed& layout, uint32_t dpi);

// The window's client area is width x height at dpi within a pixel, and the window is
// centred on the screen. Prints the size it found.
void expect_client_scaled(HWND window, int width, int height, uint32_t dpi);

}  // namespace driver
