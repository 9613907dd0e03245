#pragma once

#include <cstdint>

namespace libvexa {

// Whether a Windows version draws 32-bit icons without their alpha channel, so that
// the colours must be premultiplied first: every version before Windows XP (5.1).
bool iconNeedsPremultiplication(uint32_t majorVersion, uint32_t minorVersion);

// Premultiplies count pixels of 4 bytes each (blue, green, red, alpha) in place:
// each colour becomes trunc(alpha / 256 * colour) and the alpha 255. The divisor is
// 256, so an opaque white pixel ends as 254, 254, 254.
void premultiplyIcon(uint8_t* pixels, uint32_t count);

// Bytes of the monochrome mask of a width × height icon: one bit per pixel, each row
// padded to a whole 16-bit word, as CreateIcon reads it.
uint32_t iconMaskSize(uint32_t width, uint32_t height);

}  // namespace libvexa
