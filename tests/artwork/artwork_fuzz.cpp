// Feeds arbitrary bytes to the artwork decoders: the first two bytes (little-endian) are
// the output length and the rest is compressed data; the whole input is also decoded as
// a picture text. Any read or write out of bounds is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "artwork/artwork.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint32_t length = data[0] | data[1] << 8;
    std::vector<uint8_t> input(data + 2, data + size);
    uint8_t* out = nullptr;
    if (decompressLzss(&out, input.data(), uint32_t(input.size()), length)) delete[] out;

    std::string text(reinterpret_cast<const char*>(data), size);
    delete[] decodeArtwork(text.c_str(), iconSize, iconSize, ArtworkLayout::bgra);
    return 0;
}
