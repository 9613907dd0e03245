/*
 * Judges what a window really shows by capturing its part of the screen again and again until the
 * picture fits or the wait ends. Each attempt counts its pixels afresh in variables outside the
 * lambda, and the expectations after the wait read those counts, so a failure reports the last
 * attempt that was counted. Colours are compared as 0xRRGGBB numbers.
 */
#include "tests/support/screen_picture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/driver.h"
#include "tests/support/screenshot.h"

namespace driver {

void expect_canvas_shows(HWND canvas, const uint8_t* pixels, uint32_t width, uint32_t height) {
    ASSERT_NE(pixels, nullptr);
    RECT area = {};
    GetWindowRect(canvas, &area);
    // The sizes must agree before pixels are compared one to one; ASSERT leaves the function
    // otherwise.
    ASSERT_EQ(area.right - area.left, LONG(width));
    ASSERT_EQ(area.bottom - area.top, LONG(height));
    screen_image shown;
    // The first paint may still be on its way.
    size_t wrong = 0;
    wait_until([&] {
        shown = capture_screen(area);
        wrong = 0;
        for (uint32_t y = 0; y < height; y++)
            for (uint32_t x = 0; x < width; x++) {
                const uint8_t* p = pixels + (size_t{y} * width + x) * 4;
                // Bytes 10, 20, 30 (hex) in memory become 0x302010; the alpha byte is left out.
                uint32_t expected = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
                // The width is tested first, so colour() is not asked about a capture of another
                // width; all its pixels count as wrong instead.
                if (shown.width != width || shown.colour(x, y) != expected) wrong++;
            }
        return wrong == 0;
    });
    EXPECT_EQ(wrong, 0u) << "pixels that differ from the picture";
}

void expect_pixel_art(HWND canvas, const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t dpi) {
    ASSERT_NE(pixels, nullptr);
    RECT area = {};
    GetWindowRect(canvas, &area);
    int shown_width = area.right - area.left, shown_height = area.bottom - area.top;
    EXPECT_NEAR(shown_width, width * dpi / 96.0, 1.0);
    EXPECT_NEAR(shown_height, height * dpi / 96.0, 1.0);
    // At whole multiples such as 96 or 192 dpi no rounding is involved, so the size must be exact.
    if (dpi % 96 == 0) {
        ASSERT_EQ(uint32_t(shown_width), width * dpi / 96);
        ASSERT_EQ(uint32_t(shown_height), height * dpi / 96);
    }
    auto colour = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = pixels + (size_t{y} * width + x) * 4;
        return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    };
    // The picture's pixels that screen pixel t covers along an axis of picture length n
    // shown on s screen pixels: from t * n / s to (t + 1) * n / s.
    auto first = [](int t, uint32_t n, int s) { return uint32_t(uint64_t(t) * n / uint32_t(s)); };
    // Rounding the end up and subtracting 1 leaves out a pixel that is merely touched at its edge.
    // For n = 4 and s = 5, screen pixel 0 covers picture pixel 0 alone, pixel 1 covers 0 to 1, and
    // pixel 4 covers 3 alone.
    auto last = [](int t, uint32_t n, int s) {
        return uint32_t((uint64_t(t + 1) * n + uint32_t(s) - 1) / uint32_t(s) - 1);
    };
    size_t wrong = 0, pure = 0;
    wait_until([&] {
        screen_image shown = capture_screen(area);
        // A capture of the wrong size leaves the counts alone. If none ever fits, wrong stays 0,
        // but pure stays 0 as well and the last expectation fails.
        if (shown.width != uint32_t(shown_width) || shown.height != uint32_t(shown_height)) return false;
        wrong = pure = 0;
        for (int y = 0; y < shown_height; y++) {
            uint32_t top = first(y, height, shown_height), bottom = last(y, height, shown_height);
            for (int x = 0; x < shown_width; x++) {
                uint32_t left = first(x, width, shown_width), right = last(x, width, shown_width);
                uint32_t seen = shown.colour(uint32_t(x), uint32_t(y));
                if (left == right && top == bottom) {
                    pure++;
                    if (seen != colour(left, top)) wrong++;
                    continue;
                }
                // Blue, green and red are checked separately against the range of the covered
                // pixels: with 40 and 200 beneath, 120 passes and 210 does not.
                for (int shift = 0; shift < 24; shift += 8) {
                    uint32_t low = 255, high = 0;
                    for (uint32_t v = top; v <= bottom; v++)
                        for (uint32_t u = left; u <= right; u++) {
                            uint32_t channel = colour(u, v) >> shift & 0xFF;
                            low = std::min(low, channel), high = std::max(high, channel);
                        }
                    uint32_t channel = seen >> shift & 0xFF;
                    if (channel < low || channel > high) {
                        wrong++;
                        // One channel out of range is enough; stopping here counts a screen pixel
                        // once at most.
                        break;
                    }
                }
            }
        }
        return wrong == 0;
    });
    EXPECT_EQ(wrong, 0u) << "pixels that are not the picture's";
    // Not a vacuous check: 125 %, of these scales the one with the most seams, shows 2
    // of 5 rows and columns unmixed, so 4 of 25 screen pixels are the picture's own.
    EXPECT_GE(pure * 25, size_t(shown_width) * shown_height * 4);
}

void expect_caption_icon(HWND window, caption_colour colour) {
    RECT frame = {};
    GetWindowRect(window, &frame);
    POINT client = {0, 0};
    ClientToScreen(window, &client);
    // The strip runs from the frame's top left corner down to the client area, and two small-icon
    // widths past the client's left edge, which takes in the icon but little of the title.
    RECT caption = {frame.left, frame.top, client.x + 2 * GetSystemMetrics(SM_CXSMICON), client.y};
    size_t green = 0, red = 0;
    wait_until([&] {
        screen_image shown = capture_screen(caption);
        green = red = 0;
        for (uint32_t y = 0; y < shown.height; y++)
            for (uint32_t x = 0; x < shown.width; x++) {
                uint32_t c = shown.colour(x, y);
                int r = int(c >> 16), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
                // A channel must lead both others by more than 60, so greys, white and weakly
                // tinted edge pixels count as neither colour.
                if (g > r + 60 && g > b + 60) green++;
                if (r > g + 60 && r > b + 60) red++;
            }
        return colour == caption_colour::green ? green > 40 && red == 0 : red > 40 && green == 0;
    });
    SCOPED_TRACE("green and red pixels of the caption icon");
    // The condition of the wait is repeated as expectations so that a failure prints the counts.
    if (colour == caption_colour::green) {
        EXPECT_GT(green, 40u);
        EXPECT_EQ(red, 0u);
    } else {
        EXPECT_GT(red, 40u);
        EXPECT_EQ(green, 0u);
    }
}

}  // namespace driver
