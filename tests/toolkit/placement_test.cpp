/*
 * Checks how placeWindow turns a wanted client size into an outer size and position on a given
 * screen. The helper place stands in for the twin window: it takes a fixed frame off the requested
 * size and passes the rest as the measured client area, so placeWindow has to work the frame back
 * out and no real window is needed. The tests cover centring, the status bar's extra height, the
 * cut to the screen on each axis and a twin that measures more than was asked.
 */
#include "toolkit/placement.h"

#include <gtest/gtest.h>

namespace {

// A frame of 3 pixels left and right, a caption of 20 and a bottom edge of 3.
constexpr uint32_t frameWidth = 6, frameHeight = 26;

libvexa::WindowPlacement place(uint32_t width, uint32_t height, uint32_t statusHeight, uint32_t screenWidth,
                               uint32_t screenHeight) {
    // What the twin window's client area measures at the outer size width × height.
    uint32_t measuredWidth = width > frameWidth ? width - frameWidth : 0;
    // Stops at 0 because the sizes are unsigned: a height of 20 would otherwise wrap around to a
    // huge client area.
    uint32_t measuredHeight = height > frameHeight ? height - frameHeight : 0;
    return libvexa::placeWindow(width, height, measuredWidth, measuredHeight, statusHeight, screenWidth,
                                screenHeight);
}

}  // namespace

TEST(Placement, TheFrameAddsToTheClientSizeAndTheWindowIsCentred) {
    // The twin measures 404 × 179, so 6 and 26 pixels are missing and get added to the request.
    libvexa::WindowPlacement p = place(410, 205, 0, 1024, 768);
    EXPECT_EQ(p.width, 416u);
    EXPECT_EQ(p.height, 231u);
    EXPECT_EQ(p.x, (1024 - 416) / 2);
    EXPECT_EQ(p.y, (768 - 231) / 2);
}

TEST(Placement, CentringRoundsDown) {
    libvexa::WindowPlacement p = place(411, 206, 0, 1024, 768);  // outer 417 × 232
    EXPECT_EQ(p.x, 303);                                         // 607 / 2
    EXPECT_EQ(p.y, 268);                                         // 536 / 2
}

TEST(Placement, TheStatusBarAddsBelowTheClientArea) {
    libvexa::WindowPlacement without = place(410, 205, 0, 1024, 768);
    libvexa::WindowPlacement with = place(410, 205, 22, 1024, 768);
    EXPECT_EQ(with.width, without.width);
    EXPECT_EQ(with.height, without.height + 22);
    // 253 is 205 + 26 + 22: the status bar counts when the window is centred, which gives 257.
    EXPECT_EQ(with.y, (768 - 253) / 2);
}

TEST(Placement, AnAxisLargerThanTheScreenIsCutToItAtZero) {
    libvexa::WindowPlacement wide = place(2000, 205, 0, 1024, 768);
    EXPECT_EQ(wide.x, 0);
    EXPECT_EQ(wide.width, 1024u);
    EXPECT_EQ(wide.height, 231u);  // the other axis is fitted on its own
    EXPECT_EQ(wide.y, (768 - 231) / 2);

    libvexa::WindowPlacement tall = place(410, 900, 0, 1024, 768);
    EXPECT_EQ(tall.y, 0);
    EXPECT_EQ(tall.height, 768u);
    EXPECT_EQ(tall.x, (1024 - 416) / 2);

    libvexa::WindowPlacement both = place(5000, 5000, 30, 1024, 768);
    EXPECT_EQ(both.x, 0);
    EXPECT_EQ(both.y, 0);
    EXPECT_EQ(both.width, 1024u);
    EXPECT_EQ(both.height, 768u);
}

TEST(Placement, AWindowExactlyTheScreenSizeSitsAtZero) {
    libvexa::WindowPlacement p = place(1024 - frameWidth, 768 - frameHeight, 0, 1024, 768);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.width, 1024u);
    EXPECT_EQ(p.height, 768u);
}

TEST(Placement, ATwinThatMeasuresLargerAddsNoFrame) {
    // Calls placeWindow directly because place cannot measure more than it is given; 100 - 120 has
    // to count as no frame instead of wrapping around.
    libvexa::WindowPlacement p = libvexa::placeWindow(100, 50, 120, 60, 0, 1024, 768);
    EXPECT_EQ(p.width, 100u);
    EXPECT_EQ(p.height, 50u);
}
