#pragma once

#include <cstdint>

namespace libvexa {

// Scales a picture of sourceWidth × sourceHeight pixels to targetWidth × targetHeight
// pixels into target. Pixels are 32-bit words of four 8-bit channels, rows from the
// top, packed; each channel is scaled on its own. Every target pixel takes the average
// of the source pixels it covers, each weighted by how much of it it covers: an
// enlargement by a whole factor repeats every pixel factor × factor times, exactly as
// nearest-neighbour sampling would, and at any other factor only the target pixels
// that straddle a seam between two source pixels mix them, so pixel art keeps even
// pixels and sharp edges. Writes nothing when either picture is empty. Neither
// pointer is owned; the pictures must not overlap.
void scalePicture(const uint32_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t* target,
                  uint32_t targetWidth, uint32_t targetHeight);

}  // namespace libvexa
