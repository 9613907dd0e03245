#include "toolkit/font.h"

#include <gtest/gtest.h>

TEST(FontHeight, PointsAtNinetySixDotsPerInch) {
    struct Case {
        uint32_t points;
        int32_t height;
    } cases[] = {
        {8, -11},   // 10.67 + 0.5 truncated
        {9, -12},   // 12.5 truncated, not rounded up
        {10, -13},  // 13.83 truncated
        {0, 0},
        {1, -1},
        {12, -16},
        {72, -96},
        {0xFFFFFFFFu, -2147483647},  // beyond any font: the largest height there is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(libvexa::fontHeight(c.points), c.height);
    }
}
