#include "toolkit/picture_scale.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using pixels = std::vector<uint32_t>;

namespace {

pixels scale(const pixels& source, uint32_t width, uint32_t height, uint32_t targetWidth,
             uint32_t targetHeight) {
    pixels target(size_t(targetWidth) * targetHeight, 0xDEADBEEF);
    libvexa::scalePicture(source.data(), width, height, target.data(), targetWidth, targetHeight);
    return target;
}

pixels random_picture(uint32_t width, uint32_t height, uint32_t seed) {
    std::mt19937 random(seed);
    pixels picture(size_t(width) * height);
    for (uint32_t& pixel : picture) pixel = random();
    return picture;
}

}  // namespace

TEST(PictureScale, AWholeFactorRepeatsEveryPixelAsNearestNeighbourSamplingDoes) {
    const uint32_t width = 40, height = 10;
    pixels picture = random_picture(width, height, 5);
    for (uint32_t factor : {1u, 2u, 3u}) {
        SCOPED_TRACE(factor);
        pixels big = scale(picture, width, height, width * factor, height * factor);
        for (uint32_t y = 0; y < height * factor; y++)
            for (uint32_t x = 0; x < width * factor; x++)
                ASSERT_EQ(big[y * width * factor + x], picture[(y / factor) * width + x / factor])
                    << x << ", " << y;
    }
}

TEST(PictureScale, AtOneAndAHalfOnlyThePixelsAcrossASeamMixTheirNeighbours) {
    // Two pixels become three: the middle one is half of each, channel by channel,
    // rounded to the nearest value.
    pixels row = {0xFF000000, 0xFFFF40FF};
    EXPECT_EQ(scale(row, 2, 1, 3, 1), (pixels{0xFF000000, 0xFF802080, 0xFFFF40FF}));

    // Both ways at once: the corners stay, the edges between two corners are halves,
    // and the centre is a quarter of each.
    pixels square = {0x00000000, 0x00000040, 0x00000080, 0x000000C0};
    EXPECT_EQ(scale(square, 2, 2, 3, 3), (pixels{0x00, 0x20, 0x40, 0x40, 0x60, 0x80, 0x80, 0xA0, 0xC0}));
}

TEST(PictureScale, EachTargetPixelWeighsTheSourcePixelsByHowMuchOfThemItCovers) {
    // Four pixels into five (x 1.25): target pixel t covers 4/5 of the way from t * 0.8,
    // so its weights over the source pixels are 4; 1, 3; 2, 2; 3, 1; 4 quarters.
    pixels row = {0, 100, 200, 40};
    EXPECT_EQ(scale(row, 4, 1, 5, 1), (pixels{0, 75, 150, 160, 40}));

    // Four into two: each takes the mean of its two.
    EXPECT_EQ(scale(pixels{10, 20, 30, 41}, 4, 1, 2, 1), (pixels{15, 36}));  // 35.5 rounds up

    // Channels never carry into each other.
    pixels white(4, 0xFFFFFFFF);
    EXPECT_EQ(scale(white, 2, 2, 5, 3), pixels(15, 0xFFFFFFFF));
}

TEST(PictureScale, AnEmptyPictureWritesNothing) {
    pixels one = {0x12345678};
    EXPECT_EQ(scale(one, 1, 1, 0, 0), pixels());
    pixels untouched = scale(one, 0, 1, 2, 2);
    EXPECT_EQ(untouched, pixels(4, 0xDEADBEEF));
    untouched = scale(one, 1, 0, 2, 2);
    EXPECT_EQ(untouched, pixels(4, 0xDEADBEEF));
}
