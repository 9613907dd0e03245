#include "toolkit/range.h"

#include <gtest/gtest.h>

TEST(SliderRange, PositionsRunFromZeroToOneBelowTheLengthWithAnEighthAsPage) {
    struct Case {
        uint32_t length, maximum, pageSize;
    } cases[] = {
        {0, 0, 0},  // counts as 1: the single position 0
        {1, 0, 0},
        {2, 1, 0},
        {7, 6, 0},  // below 8 positions a page is nothing
        {8, 7, 1},
        {15, 14, 1},
        {16, 15, 2},
        {100, 99, 12},
        {256, 255, 32},
        {65536, 65535, 8192},
        {65537, 65536, 8192},  // beyond 16 bits the range does not wrap around
        {0x80000000u, 0x7FFFFFFF, 0x10000000},
        {0xFFFFFFFFu, 0x7FFFFFFF, 0x1FFFFFFF},  // capped at the largest position there is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        libvexa::SliderRange range = libvexa::sliderRange(c.length);
        EXPECT_EQ(range.maximum, c.maximum);
        EXPECT_EQ(range.pageSize, c.pageSize);
    }
}

TEST(ProgressPosition, PositionsAboveOneHundredShowAFullBar) {
    struct Case {
        uint32_t asked, shown;
    } cases[] = {{0, 0}, {1, 1}, {99, 99}, {100, 100}, {101, 100}, {150, 100}, {0xFFFFFFFFu, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(libvexa::progressPosition(c.asked), c.shown);
    }
}
