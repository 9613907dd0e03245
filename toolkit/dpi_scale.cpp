#include "toolkit/dpi_scale.h"

namespace libvexa {

namespace {

uint32_t effective(uint32_t dpi) {
    return dpi ? dpi : baseDpi;
}

// value × numerator / denominator rounded to the nearest whole number, halves away
// from zero, kept to what the result can hold. The whole multiples of the denominator
// and the rest are scaled apart, so that no product leaves 64 bits.
int32_t rescale(int64_t value, uint32_t numerator, uint32_t denominator) {
    uint64_t magnitude = value < 0 ? uint64_t(-value) : uint64_t(value);
    uint64_t whole = magnitude / denominator, rest = magnitude % denominator;
    uint64_t rounded = whole * numerator + (2 * rest * numerator + denominator) / (2 * uint64_t(denominator));
    if (rounded > INT32_MAX) rounded = INT32_MAX;
    return value < 0 ? -static_cast<int32_t>(rounded) : static_cast<int32_t>(rounded);
}

}  // namespace

int32_t scaled(int32_t value, uint32_t dpi) {
    return rescale(value, effective(dpi), baseDpi);
}

int32_t unscaled(int32_t pixels, uint32_t dpi) {
    return rescale(pixels, baseDpi, effective(dpi));
}

Bounds scaled(const Bounds& bounds, uint32_t dpi) {
    dpi = effective(dpi);
    int32_t left = rescale(bounds.x, dpi, baseDpi), top = rescale(bounds.y, dpi, baseDpi);
    int32_t right = rescale(int64_t(bounds.x) + bounds.width, dpi, baseDpi);
    int32_t bottom = rescale(int64_t(bounds.y) + bounds.height, dpi, baseDpi);
    return {left, top, uint32_t(int64_t(right) - left), uint32_t(int64_t(bottom) - top)};
}

uint32_t pixelArtFactor(uint32_t dpi) {
    uint32_t factor = effective(dpi) / baseDpi;
    return factor ? factor : 1;
}

}  // namespace libvexa
