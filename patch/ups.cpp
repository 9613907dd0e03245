#include "patch/ups.h"

#include <cstring>

#include "core/memory.h"
#include "patch/crc32.h"

namespace patch {

namespace {
constexpr uint32_t checksums_length = 12;  // checksum A, checksum B, patch checksum
constexpr uint32_t shortest_patch = 18;    // signature, two one-byte sizes, checksums
constexpr uint8_t signature[4] = {'U', 'P', 'S', '1'};

uint32_t read_le32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The two images a patch records, by length and CRC-32.
struct image_checksums {
    uint32_t size_a, size_b, checksum_a, checksum_b;

    // Whether an output of this length and checksum, made from an input of
    // input_checksum that matched a recorded image, is the other recorded image.
    bool output_recorded(uint32_t length, uint32_t input_checksum, uint32_t output_checksum) const {
        if (size_a != size_b) {
            return length == size_a ? output_checksum == checksum_a : output_checksum == checksum_b;
        }
        if (output_checksum != checksum_a && output_checksum != checksum_b) return false;
        // Equal images: the hunks must turn one into the other, or leave a patch that
        // records one checksum twice as it is.
        return (input_checksum == output_checksum) == (checksum_a == checksum_b);
    }
};
}  // namespace

ups::ups() : crc(0), cursor(nullptr), limit(nullptr), overrun(false) {}

// A read at limit is refused: it gives 0, moves nothing and marks the patch damaged.
uint8_t ups::read_byte() {
    if (cursor >= limit) {
        overrun = true;
        return 0;
    }
    uint8_t byte = *cursor++;
    crc = crc32_update(crc, byte);
    return byte;
}

// Arithmetic modulo 2^64 throughout: numbers of ten bytes or more wrap instead of
// overflowing, and callers keep only the low 32 bits anyway.
uint64_t ups::read_number() {
    uint64_t value = 0;
    uint64_t weight = 1;
    for (;;) {
        uint8_t x = read_byte();
        if (overrun) return value;
        value += (x & 0x7F) * weight;
        if (x & 0x80) return value;
        weight *= 128;
        value += weight;
    }
}

// Checks the length and the signature and reads both sizes (low 32 bits), leaving the
// cursor at the first hunk. False when the patch cannot hold them.
bool ups::read_header(const uint8_t* patch, uint32_t patch_length, uint32_t* size_a, uint32_t* size_b) {
    if (patch_length < shortest_patch) return false;
    cursor = patch;
    crc = 0xFFFFFFFFu;
    overrun = false;
    // Hunks and sizes stop where the checksums begin.
    limit = patch + (patch_length - checksums_length);

    for (uint8_t expected : signature) {
        if (read_byte() != expected) return false;
    }
    *size_a = static_cast<uint32_t>(read_number());
    *size_b = static_cast<uint32_t>(read_number());
    // Sizes that run into the checksums: the patch is too short to hold its header.
    return !overrun;
}

// Reads every hunk up to the checksums, calling visit(position, x) for each nonzero XOR
// byte x at its output position (positions wrap around modulo 2^32, as the format's
// offsets do), and returns how many hunks there were.
template <typename Visit>
uint32_t ups::walk_hunks(Visit visit) {
    uint32_t hunks = 0;
    uint32_t position = 0;
    while (cursor < limit && !overrun) {
        hunks++;
        position += static_cast<uint32_t>(read_number());
        for (;;) {
            uint8_t x = read_byte();
            if (overrun || x == 0) {
                position++;
                break;
            }
            visit(position, x);
            position++;
        }
    }
    return hunks;
}

// Reads every hunk up to the checksums and returns how many there were. Each XOR byte
// that lands below output_length is applied to output (against the input byte where
// the input reaches); with an output_length of 0 the hunks are only counted.
uint32_t ups::read_hunks(uint8_t* output, uint32_t output_length, const uint8_t* input,
                         uint32_t input_length) {
    return walk_hunks([output, output_length, input, input_length](uint32_t position, uint8_t x) {
        if (position < output_length) output[position] = position < input_length ? x ^ input[position] : x;
    });
}

// Every output byte is its base (the input's byte, zero past the input's end) XOR the
// hunk byte written there, or the base alone. Over GF(2), with the preset and the final
// complement cancelling, the checksum of base XOR changes of one length is crc(base) XOR
// crc(changes) XOR crc(zeros): the changes are mostly zero runs, told in logarithmic
// time, so the output's checksum costs one pass over the input's first output_length
// bytes, whose checksum is base_prefix, and none over the output. A hunk that lands
// again where an earlier one wrote (its position wrapped around) replaces that byte: no
// pass can tell that without the bytes, so the result is then false.
bool ups::hunks_checksum(uint32_t output_length, uint32_t input_length, uint32_t base_prefix,
                         uint32_t* output_checksum) {
    uint32_t common = input_length < output_length ? input_length : output_length;
    uint32_t changes = 0;  // checksum of the changes up to next
    uint32_t next = 0;     // first output byte no hunk has written yet
    bool ordered = true;
    walk_hunks([&](uint32_t position, uint8_t x) {
        if (position < next) {
            ordered = false;
        } else if (position < output_length) {
            changes = crc32_repeat(0, position - next, changes);
            changes = ~crc32_update(~changes, x);
            next = position + 1;
        }
    });
    if (!ordered) return false;
    changes = crc32_repeat(0, output_length - next, changes);
    uint32_t base = crc32_repeat(0, output_length - common, base_prefix);
    *output_checksum = base ^ changes ^ crc32_repeat(0, output_length, 0);
    return true;
}

// Reads the twelve checksum bytes. The reads before never pass the checksums, so the
// cursor is at the last twelve bytes whatever the hunks held; a damaged patch has
// been marked by overrun.
void ups::read_checksums(const uint8_t* patch, uint32_t patch_length, ups_summary* checksums) {
    limit = patch + patch_length;
    uint8_t b[checksums_length];
    for (int i = 0; i < 8; i++) b[i] = read_byte();
    checksums->computed_checksum = ~crc;
    for (int i = 8; i < 12; i++) b[i] = read_byte();
    checksums->a.crc32 = read_le32(b);
    checksums->b.crc32 = read_le32(b + 4);
    checksums->a.crc_known = checksums->b.crc_known = true;
    checksums->stored_checksum = read_le32(b + 8);
}

ups_result ups::apply(const uint8_t* patch, uint32_t patch_length, const uint8_t* input,
                      uint32_t input_length, uint8_t** output, uint32_t* output_length,
                      ups_image* input_image) {
    uint32_t size_a = 0, size_b = 0;
    if (!read_header(patch, patch_length, &size_a, &size_b)) return ups_result::patch_invalid;
    const uint8_t* first_hunk = cursor;

    if (input_length != size_a && input_length != size_b) return ups_result::input_size_mismatch;
    uint32_t length = input_length == size_a ? size_b : size_a;
    // An image no file can hold is refused before any memory is taken for it: a header
    // of a few bytes must not make the machine hand out gigabytes.
    if (length > core::largest_file_size) return ups_result::patch_invalid;

    // Nor is a block taken, or a pass made over one, for an input that is not the image
    // the patch records for its length, nor for an output that would not be the other:
    // a patch's sizes cost nothing until both checksums allow them.
    const uint8_t* recorded_checksums = patch + (patch_length - checksums_length);
    uint32_t checksum_a = read_le32(recorded_checksums), checksum_b = read_le32(recorded_checksums + 4);
    uint32_t common = input_length < length ? input_length : length;
    uint32_t common_checksum = crc32(input, common);
    uint32_t input_checksum = crc32(input + common, input_length - common, common_checksum);
    bool input_recorded = size_a != size_b
                              ? input_checksum == (input_length == size_a ? checksum_a : checksum_b)
                              : input_checksum == checksum_a || input_checksum == checksum_b;
    if (!input_recorded) return ups_result::input_checksum_mismatch;

    image_checksums images = {size_a, size_b, checksum_a, checksum_b};
    uint32_t output_checksum = 0;
    bool told = hunks_checksum(length, input_length, common_checksum, &output_checksum);
    ups_summary recorded;
    read_checksums(patch, patch_length, &recorded);
    bool damaged = overrun || recorded.computed_checksum != recorded.stored_checksum;
    if (told && !images.output_recorded(length, input_checksum, output_checksum)) {
        return ups_result::output_checksum_mismatch;
    }

    // Every byte of the output is written once before the hunks: the input's where it
    // reaches, zero past its end.
    uint8_t* out = core::allocate(length);
    if (!out) return ups_result::out_of_memory;
    if (common > 0) memcpy(out, input, common);
    if (length > common) memset(out + common, 0, length - common);
    cursor = first_hunk;
    limit = patch + (patch_length - checksums_length);
    overrun = false;
    read_hunks(out, length, input, input_length);
    if (!told && !images.output_recorded(length, input_checksum, crc32(out, length))) {
        delete[] out;
        return ups_result::output_checksum_mismatch;
    }

    *output = out;
    *output_length = length;
    if (input_image) {
        bool is_b = size_a != size_b ? input_length == size_b
                                     : checksum_a != checksum_b && input_checksum == checksum_b;
        *input_image = is_b ? ups_image::b : ups_image::a;
    }
    return damaged ? ups_result::patch_checksum_mismatch : ups_result::success;
}

ups_result ups::describe(const uint8_t* patch, uint32_t patch_length, ups_summary* summary) {
    ups_summary found;
    uint32_t size_a = 0, size_b = 0;
    if (!read_header(patch, patch_length, &size_a, &size_b)) return ups_result::patch_invalid;
    found.a.size = size_a;
    found.b.size = size_b;
    found.a.size_known = found.b.size_known = true;
    found.hunks = read_hunks(nullptr, 0, nullptr, 0);
    found.hunks_overrun = overrun;
    read_checksums(patch, patch_length, &found);
    *summary = found;
    if (found.hunks_overrun || found.computed_checksum != found.stored_checksum) {
        return ups_result::patch_checksum_mismatch;
    }
    return ups_result::success;
}

}  // namespace patch
