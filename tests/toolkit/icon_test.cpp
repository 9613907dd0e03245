#include "toolkit/icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(Icon, OnlySystemsBeforeXpNeedPremultipliedColours) {
    struct Case {
        uint32_t major, minor;
        bool premultiply;
    } cases[] = {
        {4, 0, true},  {4, 10, true}, {4, 90, true}, {5, 0, true},  // 95, 98, Me, 2000
        {5, 1, false}, {5, 2, false}, {6, 0, false}, {6, 1, false}, {10, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
        EXPECT_EQ(libvexa::iconNeedsPremultiplication(c.major, c.minor), c.premultiply);
    }
}

TEST(Icon, PremultipliesByAlphaOver256AndMakesEveryPixelOpaque) {
    // Pixels as they lie in memory: blue, green, red, alpha.
    std::vector<uint8_t> pixels = {
        50,  100, 200, 128,  // half transparent: red 200 becomes 100
        255, 255, 255, 255,  // opaque white becomes 254: the divisor is 256
        255, 255, 255, 0,    // fully transparent becomes opaque black
        1,   3,   255, 1,    // colours truncate toward zero
        10,  20,  30,  200,
    };
    libvexa::premultiplyIcon(pixels.data(), 5);
    std::vector<uint8_t> expected = {
        25, 50,  100, 255, 254, 254, 254, 255, 0,  0,
        0,  255, 0,   0,   0,   255, 7,   15,  23, 255,  // 200 / 256 * 10 = 7.8, * 20 = 15.6, * 30 = 23.4
    };
    EXPECT_EQ(pixels, expected);
}

TEST(Icon, PremultipliesOnlyTheGivenCount) {
    std::vector<uint8_t> pixels = {50, 100, 200, 128, 50, 100, 200, 128};
    libvexa::premultiplyIcon(pixels.data(), 1);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{25, 50, 100, 255, 50, 100, 200, 128}));
    libvexa::premultiplyIcon(pixels.data(), 0);
    EXPECT_EQ(pixels[4], 50);
}

TEST(Icon, MaskRowsArePaddedToWholeWords) {
    EXPECT_EQ(libvexa::iconMaskSize(32, 32), 128u);  // 4 bytes a row, as width * height / 8
    EXPECT_EQ(libvexa::iconMaskSize(16, 16), 32u);
    EXPECT_EQ(libvexa::iconMaskSize(48, 48), 288u);
    EXPECT_EQ(libvexa::iconMaskSize(20, 20), 80u);  // 20 bits need 4 bytes a row, not 2.5
    EXPECT_EQ(libvexa::iconMaskSize(1, 3), 6u);
    EXPECT_EQ(libvexa::iconMaskSize(0, 5), 0u);
}
