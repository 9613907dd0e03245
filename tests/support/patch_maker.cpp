#include "tests/support/patch_maker.h"

#include <memory>

#include "patch/ups_writer.h"
#include "tests/support/zip_maker.h"

std::vector<uint8_t> make_patch(const std::vector<uint8_t>& original, const std::vector<uint8_t>& modified) {
    uint32_t length = 0;
    std::unique_ptr<uint8_t[]> block(
        patch::ups_create(original.data(), static_cast<uint32_t>(original.size()), modified.data(),
                          static_cast<uint32_t>(modified.size()), &length));
    if (!block) return {};
    return std::vector<uint8_t>(block.get(), block.get() + length);
}

namespace {

// A UPS number: seven bits a byte, the last byte marked, each further byte counting one
// more than its bits say.
std::vector<uint8_t> ups_number(uint64_t value) {
    // 300 gives 0x2C, then 0x81: the low bits are 44, the remaining 2 is stored as 1, and a reader
    // gets back 44 + (1 + 1) * 128.
    std::vector<uint8_t> encoded;
    for (;;) {
        uint8_t low = value & 0x7F;
        value >>= 7;
        if (value == 0) {
            encoded.push_back(0x80 | low);
            return encoded;
        }
        encoded.push_back(low);
        value--;
    }
}

}  // namespace

std::vector<uint8_t> header_only_patch(uint64_t sizeA, uint64_t sizeB, uint32_t checksumA,
                                       uint32_t checksumB) {
    std::vector<uint8_t> patch = {'U', 'P', 'S', '1'};
    for (uint64_t size : {sizeA, sizeB}) {
        std::vector<uint8_t> number = ups_number(size);
        patch.insert(patch.end(), number.begin(), number.end());
    }
    for (uint32_t checksum : {checksumA, checksumB}) {
        for (int i = 0; i < 4; i++) patch.push_back(static_cast<uint8_t>(checksum >> (8 * i)));
    }
    uint32_t own = zip_crc(patch);
    for (int i = 0; i < 4; i++) patch.push_back(static_cast<uint8_t>(own >> (8 * i)));
    return patch;
}
