#include "toolkit/picture_scale.h"

#include <cstddef>

namespace libvexa {

namespace {

// The source pixels that target pixel t covers along one axis, on a grid where a source
// pixel is `target` units long and a target pixel `source` units: target pixel t spans
// [t × source, (t + 1) × source), source pixel s spans [s × target, (s + 1) × target).
struct Cover {
    uint64_t begin, end;  // the target pixel
    uint32_t first;       // the first source pixel it covers
    uint32_t last;        // one past the last
    uint64_t target;      // the length of a source pixel

    Cover(uint32_t t, uint32_t sourceLength, uint32_t targetLength)
        : begin(uint64_t(t) * sourceLength),
          end(begin + sourceLength),
          first(static_cast<uint32_t>(begin / targetLength)),
          last(static_cast<uint32_t>((end + targetLength - 1) / targetLength)),
          target(targetLength) {}

    // How much of source pixel s lies inside the target pixel; the weights of first to
    // last add up to the target pixel's length.
    uint64_t weight(uint32_t s) const {
        uint64_t from = s * target > begin ? s * target : begin;
        uint64_t to = (s + 1) * target < end ? (s + 1) * target : end;
        return to - from;
    }
};

}  // namespace

void scalePicture(const uint32_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t* target,
                  uint32_t targetWidth, uint32_t targetHeight) {
    if (!source || !target || !sourceWidth || !sourceHeight || !targetWidth || !targetHeight) return;
    // Each channel's weighted sum over the covered area, divided once by the whole
    // area (sourceWidth × sourceHeight units) and rounded to the nearest value.
    const uint64_t area = uint64_t(sourceWidth) * sourceHeight;
    for (uint32_t y = 0; y < targetHeight; y++) {
        Cover row(y, sourceHeight, targetHeight);
        for (uint32_t x = 0; x < targetWidth; x++) {
            Cover column(x, sourceWidth, targetWidth);
            uint64_t sums[4] = {};
            for (uint32_t sy = row.first; sy < row.last; sy++) {
                const uint32_t* line = source + size_t(sy) * sourceWidth;
                for (uint32_t sx = column.first; sx < column.last; sx++) {
                    uint64_t weight = row.weight(sy) * column.weight(sx);
                    for (int c = 0; c < 4; c++) sums[c] += weight * (line[sx] >> (8 * c) & 0xFF);
                }
            }
            uint32_t pixel = 0;
            for (int c = 0; c < 4; c++) pixel |= uint32_t((sums[c] + area / 2) / area) << (8 * c);
            target[size_t(y) * targetWidth + x] = pixel;
        }
    }
}

}  // namespace libvexa
