#include "toolkit/dpi_scale.h"

#include <gtest/gtest.h>

#include <vector>

using libvexa::Bounds;

namespace {

const uint32_t scales[] = {96, 120, 144, 168, 192, 288};

}  // namespace

TEST(DpiScale, LengthsAtEveryScaleRoundToTheNearestPixelHalvesAwayFromZero) {
    // Each row: a length in 96-dpi units, then its pixels at 96, 120, 144, 168, 192 and
    // 288 dpi (x 1, 1.25, 1.5, 1.75, 2, 3).
    struct Case {
        int32_t value;
        int32_t pixels[6];
    } cases[] = {
        {0, {0, 0, 0, 0, 0, 0}},
        {1, {1, 1, 2, 2, 2, 3}},                 // 1.25 down; 1.5 and 1.75 up
        {2, {2, 3, 3, 4, 4, 6}},                 // 2.5 and 3.5: halves go up
        {3, {3, 4, 5, 5, 6, 9}},                 // 3.75 up, 4.5 up, 5.25 down
        {5, {5, 6, 8, 9, 10, 15}},               // 6.25, 7.5, 8.75
        {6, {6, 8, 9, 11, 12, 18}},              // 7.5 up, 10.5 up
        {205, {205, 256, 308, 359, 410, 615}},   // 256.25, 307.5, 358.75
        {410, {410, 513, 615, 718, 820, 1230}},  // 512.5, 717.5
        {-2, {-2, -3, -3, -4, -4, -6}},          // halves away from zero, as the positive ones
        {-5, {-5, -6, -8, -9, -10, -15}},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < 6; i++) {
            SCOPED_TRACE(testing::Message() << c.value << " at " << scales[i] << " dpi");
            EXPECT_EQ(libvexa::scaled(c.value, scales[i]), c.pixels[i]);
        }
    }
}

TEST(DpiScale, PixelsBackIn96DpiUnitsGiveTheLengthThatWasScaled) {
    for (uint32_t dpi : scales) {
        for (int32_t value = -1000; value <= 1000; value++) {
            ASSERT_EQ(libvexa::unscaled(libvexa::scaled(value, dpi), dpi), value) << value << " at " << dpi;
        }
    }
    // Pixels between two scaled lengths go to the nearer one, halves away from zero.
    EXPECT_EQ(libvexa::unscaled(7, 144), 5);  // 4.67
    EXPECT_EQ(libvexa::unscaled(3, 192), 2);  // 1.5
    EXPECT_EQ(libvexa::unscaled(-3, 192), -2);
    EXPECT_EQ(libvexa::unscaled(5, 120), 4);      // 4
    EXPECT_EQ(libvexa::unscaled(197, 144), 131);  // 131.33
}

TEST(DpiScale, RectanglesThatMeetAt96DpiStillMeetAndTheirEdgesLineUp) {
    // The main window's ROM field and Browse button side by side, the Apply button below
    // Browse; at 144 dpi every edge is the edge at 96 dpi times 1.5, rounded.
    Bounds field = libvexa::scaled(Bounds{5, 128, 295, 25}, 144);
    Bounds browse = libvexa::scaled(Bounds{305, 128, 100, 25}, 144);
    Bounds apply = libvexa::scaled(Bounds{205, 158, 200, 40}, 144);
    EXPECT_EQ(field.x, 8);  // 7.5
    EXPECT_EQ(field.y, 192);
    EXPECT_EQ(field.width, 442u);   // to 450: 295 alone would give 442.5, 443
    EXPECT_EQ(field.height, 38u);   // 192 to 230 (229.5)
    EXPECT_EQ(browse.x, 458);       // 457.5
    EXPECT_EQ(browse.width, 150u);  // to 608 (607.5)
    EXPECT_EQ(apply.x + int32_t(apply.width), browse.x + int32_t(browse.width));  // right edges line up

    // Rectangles of 2 units side by side at 120 dpi: each edge lands where 2.5 units
    // would, rounded, so the row neither gaps nor overlaps and ends where it must,
    // although the widths alternate.
    for (uint32_t dpi : scales) {
        SCOPED_TRACE(dpi);
        int32_t right = 0;
        for (int32_t x = 0; x < 20; x += 2) {
            Bounds cell = libvexa::scaled(Bounds{x, 0, 2, 2}, dpi);
            EXPECT_EQ(cell.x, right);
            right = cell.x + int32_t(cell.width);
        }
        EXPECT_EQ(right, libvexa::scaled(20, dpi));
    }
    std::vector<uint32_t> widths;
    for (int32_t x = 0; x < 8; x += 2) widths.push_back(libvexa::scaled(Bounds{x, 0, 2, 2}, 120).width);
    EXPECT_EQ(widths, (std::vector<uint32_t>{3, 2, 3, 2}));  // edges 0, 3 (2.5), 5, 8 (7.5), 10
}

TEST(DpiScale, RectanglesFarOutKeepToWhatTheResultCanHold) {
    Bounds far = libvexa::scaled(Bounds{INT32_MAX, INT32_MIN, UINT32_MAX, UINT32_MAX}, 288);
    EXPECT_EQ(far.x, INT32_MAX);
    EXPECT_EQ(far.width, 0u);
    EXPECT_EQ(far.y, -INT32_MAX);
    EXPECT_EQ(libvexa::scaled(INT32_MAX, 0xFFFFFFFFu), INT32_MAX);
    EXPECT_EQ(libvexa::unscaled(INT32_MIN, 1), -INT32_MAX);
}

TEST(DpiScale, ZeroDotsPerInchCountAs96) {
    EXPECT_EQ(libvexa::scaled(410, 0), 410);
    EXPECT_EQ(libvexa::unscaled(410, 0), 410);
    Bounds same = libvexa::scaled(Bounds{5, 6, 7, 8}, 0);
    EXPECT_EQ(same.x, 5);
    EXPECT_EQ(same.height, 8u);
}

TEST(DpiScale, PixelArtGrowsByTheWholeFactorThatFits) {
    struct Case {
        uint32_t dpi, factor;
    } cases[] = {{96, 1},  {120, 1}, {144, 1}, {168, 1}, {191, 1}, {192, 2},
                 {240, 2}, {287, 2}, {288, 3}, {384, 4}, {72, 1},  {0, 1}};
    for (const Case& c : cases) EXPECT_EQ(libvexa::pixelArtFactor(c.dpi), c.factor) << c.dpi;
}
