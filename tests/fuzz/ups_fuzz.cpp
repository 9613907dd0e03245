// Feeds arbitrary patches to ups::describe and ups::apply. The input image is given the length of one of
// the sizes the patch records, so that most runs get past the size test into the hunks;
// outputs over a limit are not asked for, to keep each run small, except those no file
// can hold, which must be refused before any memory is taken. Then the same bytes, cut
// in two, go through ups_create and back in both directions.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/file.h"
#include "patch/ups.h"
#include "patch/ups_writer.h"

namespace {

constexpr uint64_t largest_image = 1 << 16;

// The patch's two recorded sizes, decoded independently of the engine; false when
// the header does not hold them.
bool recorded_sizes(const uint8_t* data, size_t size, uint32_t* a, uint32_t* b) {
    if (size < 18 || memcmp(data, "UPS1", 4) != 0) return false;
    size_t at = 4;
    uint32_t* targets[2] = {a, b};
    for (uint32_t* target : targets) {
        uint64_t value = 0, weight = 1;
        for (;;) {
            if (at >= size - 12) return false;
            uint8_t x = data[at++];
            value += (x & 0x7F) * weight;
            if (x & 0x80) break;
            weight *= 128;
            value += weight;
        }
        *target = static_cast<uint32_t>(value);
    }
    return true;
}

// An output longer than any file: what no patch may make the engine allocate.
bool unwritable(uint32_t length) {
    return length > core::largest_file_size;
}

void apply_once(const uint8_t* patch, uint32_t patch_length, const std::vector<uint8_t>& input,
                bool huge_output) {
    patch::ups engine;
    uint8_t* output = nullptr;
    uint32_t output_length = 0;
    patch::ups_result result = engine.apply(patch, patch_length, input.data(),
                                            static_cast<uint32_t>(input.size()), &output, &output_length);
    if (huge_output && result != patch::ups_result::patch_invalid) abort();
    if (result == patch::ups_result::patch_invalid || result == patch::ups_result::input_size_mismatch ||
        result == patch::ups_result::input_checksum_mismatch) {
        if (output || output_length) abort();  // nothing may be handed over
    }
    delete[] output;
}

void round_trip(const uint8_t* data, size_t size) {
    if (size > 2 * largest_image) return;
    size_t cut = size ? data[0] % (size + 1) : 0;
    std::vector<uint8_t> original(data, data + cut), modified(data + cut, data + size);
    uint32_t patch_length = 0;
    uint8_t* patch =
        patch::ups_create(original.data(), static_cast<uint32_t>(original.size()), modified.data(),
                          static_cast<uint32_t>(modified.size()), &patch_length);
    if (!patch) abort();
    for (int direction = 0; direction < 2; direction++) {
        const auto& from = direction ? modified : original;
        const auto& to = direction ? original : modified;
        patch::ups engine;
        uint8_t* output = nullptr;
        uint32_t output_length = 0;
        if (engine.apply(patch, patch_length, from.data(), static_cast<uint32_t>(from.size()), &output,
                         &output_length) != patch::ups_result::success) {
            abort();
        }
        if (output_length != to.size() || (output_length && memcmp(output, to.data(), output_length) != 0))
            abort();
        delete[] output;
    }
    delete[] patch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    // An exact-size copy, so that AddressSanitizer sees any read past the patch.
    std::vector<uint8_t> patch(data, data + size);
    uint32_t patch_length = static_cast<uint32_t>(size);

    uint32_t a = 0, b = 0;
    bool has_sizes = recorded_sizes(data, size, &a, &b);
    // Described, the patch shows the sizes its header holds, or is invalid when it holds none.
    patch::ups_summary summary;
    patch::ups_result described = patch::ups().describe(patch.data(), patch_length, &summary);
    if ((described == patch::ups_result::patch_invalid) == has_sizes) abort();
    if (has_sizes && (summary.a.size != a || summary.b.size != b)) abort();

    std::vector<uint8_t> input;
    if (has_sizes) {
        // The last byte picks the direction; the input repeats the patch's bytes.
        uint32_t length = data[size - 1] & 1 ? b : a;
        uint32_t other = length == a ? b : a;
        if (length <= largest_image && (other <= largest_image || unwritable(other))) {
            input.resize(length);
            for (uint32_t i = 0; i < length; i++) input[i] = data[i % size];
        }
    }
    // Outputs over the limit are never asked for, unless no file could hold them.
    bool sized = input.size() == a || input.size() == b;
    uint32_t output_length = input.size() == a ? b : a;
    bool huge = sized && unwritable(output_length);
    if (!sized || output_length <= largest_image || huge) apply_once(patch.data(), patch_length, input, huge);
    round_trip(data, size);
    return 0;
}
