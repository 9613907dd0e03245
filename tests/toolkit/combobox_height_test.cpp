#include "toolkit/combobox_height.h"

#include <gtest/gtest.h>

TEST(SelectionFieldHeight, TheBorderAroundTheFieldStaysAndTheFieldTakesTheRest) {
    struct Case {
        uint32_t height;
        int32_t windowHeight, itemHeight;
        uint32_t field;
    } cases[] = {
        {24, 21, 15, 18},  // a 6-pixel border
        {21, 21, 15, 15},  // as high as it is: unchanged
        {16, 21, 15, 10},  // lower than it is
        {40, 30, 20, 30},
        {7, 21, 15, 1},  // no room left for the field: the lowest Windows takes
        {0, 21, 15, 1},
        {400, 21, 15, 255},  // the highest Windows takes
        {0xFFFFFFFFu, 21, 15, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " in " << c.windowHeight << "/" << c.itemHeight);
        EXPECT_EQ(libvexa::selectionFieldHeight(c.height, c.windowHeight, c.itemHeight), c.field);
    }
}
