#include "patch/ups_writer.h"

#include "core/memory.h"
#include "patch/crc32.h"

namespace patch {

namespace {

constexpr uint8_t signature[4] = {'U', 'P', 'S', '1'};

// Counts the patch's bytes on a first pass (out null) and stores them on the second.
struct emitter {
    uint8_t* out;
    uint64_t length;

    void byte(uint8_t value) {
        if (out) out[length] = value;
        length++;
    }

    // The inverse of the reader's decoding: seven bits a byte, least significant
    // first, each continued byte standing for one more than its bits say; bit 7
    // marks the last byte.
    void number(uint64_t value) {
        for (;;) {
            uint8_t low = value & 0x7F;
            value >>= 7;
            if (value == 0) {
                byte(low | 0x80);
                return;
            }
            byte(low);
            value--;
        }
    }

    void le32(uint32_t value) {
        for (int i = 0; i < 4; i++) byte(static_cast<uint8_t>(value >> (8 * i)));
    }
};

void emit_patch(emitter& e, const uint8_t* original, uint32_t original_length, const uint8_t* modified,
                uint32_t modified_length) {
    for (uint8_t c : signature) e.byte(c);
    e.number(original_length);
    e.number(modified_length);

    // Past its end an image reads as zero, as the reader sees it.
    auto difference = [&](uint64_t i) -> uint8_t {
        uint8_t a = i < original_length ? original[i] : 0;
        uint8_t b = i < modified_length ? modified[i] : 0;
        return a ^ b;
    };
    uint64_t longest = original_length > modified_length ? original_length : modified_length;
    uint64_t position = 0;  // where the reader stands
    for (uint64_t i = 0; i < longest; i++) {
        if (difference(i) == 0) continue;
        e.number(i - position);
        for (; i < longest; i++) {
            uint8_t x = difference(i);
            if (x == 0) break;
            e.byte(x);
        }
        // The zero that ends the run stands for position i, where the images agree
        // or both have ended.
        e.byte(0);
        position = i + 1;
    }

    e.le32(crc32(original, original_length));
    e.le32(crc32(modified, modified_length));
}

}  // namespace

uint8_t* ups_create(const uint8_t* original, uint32_t original_length, const uint8_t* modified,
                    uint32_t modified_length, uint32_t* patch_length) {
    emitter count{nullptr, 0};
    emit_patch(count, original, original_length, modified, modified_length);
    uint64_t total = count.length + 4;
    if (total > 0xFFFFFFFFu) return nullptr;
    uint32_t length = static_cast<uint32_t>(total);
    uint8_t* block = core::allocate_zeroed(length);
    if (!block) return nullptr;
    emitter store{block, 0};
    emit_patch(store, original, original_length, modified, modified_length);
    store.le32(crc32(block, length - 4));
    *patch_length = length;
    return block;
}

}  // namespace patch
