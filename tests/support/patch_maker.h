#pragma once

#include <cstdint>
#include <vector>

// UPS patches made for tests: real ones by the engine's writer, and bare headers whose
// sizes a test chooses.

// The patch from original to modified; empty when the writer refuses.
std::vector<uint8_t> make_patch(const std::vector<uint8_t>& original, const std::vector<uint8_t>& modified);

// A whole patch of a header and no hunks: sizes A and B, their CRC-32s as given (zero
// unless a test names them), and the patch's own CRC-32 (zlib's) right.
std::vector<uint8_t> header_only_patch(uint64_t sizeA, uint64_t sizeB, uint32_t checksumA = 0,
                                       uint32_t checksumB = 0);
