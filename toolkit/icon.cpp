/*
 * Prepares icon pixels for Windows versions that ignore alpha, and sizes the mask that accompanies
 * them.
 */
#include "toolkit/icon.h"

namespace libvexa {

bool iconNeedsPremultiplication(uint32_t majorVersion, uint32_t minorVersion) {
    return majorVersion <= 4 || (majorVersion == 5 && minorVersion == 0);
}

void premultiplyIcon(uint8_t* pixels, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        uint8_t* pixel = pixels + 4 * i;
        double alpha = pixel[3];
        // Alpha 128 and colour 200 give 100. A second pass would scale by 255 / 256 and make it
        // 99, so run this once per image.
        for (int c = 0; c < 3; c++) pixel[c] = static_cast<uint8_t>(alpha * 0.00390625 * pixel[c]);
        pixel[3] = 255;
    }
}

uint32_t iconMaskSize(uint32_t width, uint32_t height) {
    // Rounds each row up to whole words: 17 pixels take 2 words, 4 bytes, so 10 rows need 40.
    return (width + 15) / 16 * 2 * height;
}

}  // namespace libvexa
