/*
 * Checks the conversion of a point size at a given dpi to a font height: points * dpi / 72 plus a
 * half, truncated, then made negative.
 */
#include "toolkit/font.h"

#include <gtest/gtest.h>

TEST(FontHeight, PointsAtTheScreensDotsPerInch) {
    struct Case {
        uint32_t points, dpi;
        // Negative, which Windows reads as character height without the internal leading.
        int32_t height;
    } cases[] = {
        {8, 96, -11},   // 10.67 + 0.5 truncated
        {9, 96, -12},   // 12.5 truncated, not rounded up
        {10, 96, -13},  // 13.83 truncated
        {0, 96, 0},
        {1, 96, -1},
        {12, 96, -16},
        {72, 96, -96},
        {8, 120, -13},                   // 13.33
        {8, 144, -16},                   // 16 + 0.5 truncated
        {8, 168, -19},                   // 18.67
        {8, 192, -21},                   // 21.33
        {8, 288, -32},                   // 32 + 0.5 truncated
        {9, 120, -15},                   // 15 + 0.5 truncated
        {0xFFFFFFFFu, 96, -2147483647},  // beyond any font: the largest height there is
        {8, 0xFFFFFFFFu, -477218588},    // 477,218,588.33
        {0xFFFFFFFFu, 0xFFFFFFFFu, -2147483647},
    };
    // The last rows leave 32 bits on the way: 8 * 0xFFFFFFFF must be held in full before the
    // division by 72.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points at " << c.dpi << " dpi");
        EXPECT_EQ(libvexa::fontHeight(c.points, c.dpi), c.height);
    }
}
