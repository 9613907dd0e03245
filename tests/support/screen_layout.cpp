/*
 * Compares measured positions and sizes with a layout, either exactly or multiplied by dpi / 96.
 * The checks use EXPECT, so one run reports every edge that is off instead of stopping at the
 * first.
 */
#include "tests/support/screen_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace driver {

uint32_t prefix_dpi() {
    wchar_t value[16] = {};
    DWORD length = GetEnvironmentVariableW(L"ZARVONA_LOG_PIXELS", value, 16);
    // The call returns 0 for an unset variable and the needed size, at least 16 here, for a value
    // that does not fit; both give 0.
    return length > 0 && length < 16 ? uint32_t(_wtoi(value)) : 0;
}

void expect_placed(const control& found, const placed& expected) {
    EXPECT_EQ(found.class_name, expected.class_name);
    EXPECT_EQ(found.x, expected.x);
    EXPECT_EQ(found.y, expected.y);
    EXPECT_EQ(found.width, expected.width);
    EXPECT_EQ(found.height, expected.height);
    EXPECT_TRUE(found.visible);
}

void expect_centred(HWND window, int width, int height) {
    SIZE client = client_size(window);
    EXPECT_EQ(client.cx, width);
    EXPECT_EQ(client.cy, height);
    RECT frame = {};
    GetWindowRect(window, &frame);
    // left + right is twice the frame's middle, so it equals the screen's width when centred. An
    // odd remainder costs one: a frame 301 wide on a screen of 1024 may span 361 to 662, which
    // adds up to 1023.
    EXPECT_NEAR(frame.left + frame.right, GetSystemMetrics(SM_CXSCREEN), 1);
    EXPECT_NEAR(frame.top + frame.bottom, GetSystemMetrics(SM_CYSCREEN), 1);
}

void expect_scaled(const control& found, const placed& layout, uint32_t dpi) {
    double scale = dpi / 96.0;
    EXPECT_EQ(found.class_name, layout.class_name);
    // At 120 dpi an x of 10 becomes 12.5, and both 12 and 13 pass.
    EXPECT_NEAR(found.x, layout.x * scale, 1.0);
    EXPECT_NEAR(found.y, layout.y * scale, 1.0);
    EXPECT_NEAR(found.width, layout.width * scale, 1.0);
    EXPECT_NEAR(found.height, layout.height * scale, 1.0);
    EXPECT_TRUE(found.visible);
}

void expect_client_scaled(HWND window, int width, int height, uint32_t dpi) {
    SIZE client = client_size(window);
    EXPECT_NEAR(client.cx, width * dpi / 96.0, 1.0);
    EXPECT_NEAR(client.cy, height * dpi / 96.0, 1.0);
    RECT frame = {};
    GetWindowRect(window, &frame);
    EXPECT_NEAR(frame.left + frame.right, GetSystemMetrics(SM_CXSCREEN), 1);
    EXPECT_NEAR(frame.top + frame.bottom, GetSystemMetrics(SM_CYSCREEN), 1);
    std::cout << "  client area at " << dpi << " dpi: " << client.cx << " x " << client.cy << std::endl;
}

}  // namespace driver
