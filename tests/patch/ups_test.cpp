#include "patch/ups.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "patch/crc32.h"
#include "tests/support/scratch.h"
#if defined(ZARVONA_ALLOCATIONS)
#include "tests/support/array_allocations.h"
#endif

using patch::ups;
using patch::ups_result;
using bytes = std::vector<uint8_t>;

namespace {

uint8_t sentinel_block[1];
constexpr uint32_t sentinel_length = 0xDEADBEEF;

// One call of apply with out-parameters preset to values that the engine must leave
// alone when it hands nothing over; the block it hands over is copied and released.
struct outcome {
    ups_result result;
    bool handed_over;  // the out-parameters were set
    bytes output;
    patch::ups_image input_image;  // as apply said, when it handed the output over
};

// Leaves blocks of length bytes that are not zero where the allocator hands out its next
// ones, so that an output whose bytes the engine does not all write shows it.
void dirty_heap(size_t length) {
    for (int i = 0; i < 4; i++) {
        uint8_t* block = new uint8_t[length + 1];
        memset(block, 0xA5, length + 1);
        delete[] block;
    }
}

outcome apply_patch(const bytes& patch, const bytes& input) {
    // Exact-size copies, so that AddressSanitizer sees any read past either block.
    uint8_t* patch_block = new uint8_t[patch.size() + 0];
    if (!patch.empty()) memcpy(patch_block, patch.data(), patch.size());
    uint8_t* input_block = new uint8_t[input.size() + 0];
    if (!input.empty()) memcpy(input_block, input.data(), input.size());

    uint8_t* output = sentinel_block;
    uint32_t output_length = sentinel_length;
    ups engine;
    outcome o;
    // Not a value apply gives: it must set it whenever it hands the output over.
    o.input_image = static_cast<patch::ups_image>(77);
    o.result = engine.apply(patch_block, static_cast<uint32_t>(patch.size()), input_block,
                            static_cast<uint32_t>(input.size()), &output, &output_length, &o.input_image);
    o.handed_over = output != sentinel_block || output_length != sentinel_length;
    if (o.handed_over) {
        EXPECT_NE(output, sentinel_block);
        EXPECT_NE(output, nullptr);
        o.output.assign(output, output + output_length);
        delete[] output;
    }
    delete[] patch_block;
    delete[] input_block;
    return o;
}

bytes text(const std::string& s) {
    return bytes(s.begin(), s.end());
}

void put_le32(bytes& b, uint32_t value) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t crc_of(const bytes& b) {
    return patch::crc32(b.data(), static_cast<uint32_t>(b.size()));
}

// "UPS1", then the given sizes and hunks as raw bytes, then both image checksums and
// the patch checksum over everything before it.
bytes make_patch(const bytes& body, uint32_t checksum_a, uint32_t checksum_b) {
    bytes b = text("UPS1");
    b.insert(b.end(), body.begin(), body.end());
    put_le32(b, checksum_a);
    put_le32(b, checksum_b);
    put_le32(b, crc_of(b));
    return b;
}

// "ABCD" becomes "ABXDE": one changed byte, one byte past the original's end.
const bytes image_a = text("ABCD");
const bytes image_b = text("ABXDE");
const bytes hunks_ab = {
    0x84, 0x85,             // size A 4, size B 5
    0x82, 'C' ^ 'X', 0x00,  // skip 2, change one byte; the zero stands for position 3
    0x80, 'E',       0x00,  // position 4, past A's end: stored as it is
};

bytes patch_ab() {
    return make_patch(hunks_ab, crc_of(image_a), crc_of(image_b));
}

}  // namespace

TEST(Ups, ShortPatchIsInvalidWithoutBeingRead) {
    for (size_t length : {0u, 1u, 4u, 17u}) {
        SCOPED_TRACE(length);
        // A valid start does not matter: the length alone decides.
        bytes patch = text("UPS1");
        patch.resize(length, 0x80);
        auto o = apply_patch(patch, {});
        EXPECT_EQ(o.result, ups_result::patch_invalid);
        EXPECT_FALSE(o.handed_over);
    }
}

TEST(Ups, WrongSignatureIsInvalid) {
    for (const char* signature : {"UPS2", "ups1", "PUS1", "UPS\x01", "BPS1"}) {
        SCOPED_TRACE(signature);
        bytes patch = make_patch({0x80, 0x80}, 0, 0);
        memcpy(patch.data(), signature, 4);
        auto o = apply_patch(patch, {});
        EXPECT_EQ(o.result, ups_result::patch_invalid);
        EXPECT_FALSE(o.handed_over);
    }
}

TEST(Ups, SmallestPatchOnEmptyInput) {
    const bytes patch = {'U', 'P', 'S', '1', 0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0x28, 0xFE, 0xC8, 0x59};
    ASSERT_EQ(patch, make_patch({0x80, 0x80}, 0, 0));
    auto o = apply_patch(patch, {});
    EXPECT_EQ(o.result, ups_result::success);
    EXPECT_TRUE(o.handed_over);
    EXPECT_TRUE(o.output.empty());

    // Any byte changed: the patch checksum no longer matches.
    for (size_t i = 14; i < 18; i++) {
        bytes damaged = patch;
        damaged[i] ^= 0x40;
        EXPECT_EQ(apply_patch(damaged, {}).result, ups_result::patch_checksum_mismatch) << i;
    }
}

TEST(Ups, NumberDecoding) {
    struct Case {
        bytes encoding;
        uint32_t value;
    } cases[] = {
        {{0x80}, 0},         {{0xFF}, 127},         {{0x00, 0x80}, 128},         {{0x7F, 0x80}, 255},
        {{0x00, 0x81}, 256}, {{0x7F, 0xFF}, 16511}, {{0x00, 0x00, 0x80}, 16512}, {{0x81}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Both sizes carry the number: an image of that many zero bytes is left as it is.
        bytes zeros(c.value, 0);
        bytes body = c.encoding;
        body.insert(body.end(), c.encoding.begin(), c.encoding.end());
        bytes patch = make_patch(body, crc_of(zeros), crc_of(zeros));
        auto o = apply_patch(patch, zeros);
        EXPECT_EQ(o.result, ups_result::success);
        EXPECT_EQ(o.output, zeros);
        EXPECT_EQ(apply_patch(patch, bytes(c.value + 1, 0)).result, ups_result::input_size_mismatch);
    }
}

TEST(Ups, AppliesForwardAndBackward) {
    auto forward = apply_patch(patch_ab(), image_a);
    EXPECT_EQ(forward.result, ups_result::success);
    EXPECT_EQ(forward.output, image_b);

    // Given its own output, the patch gives back the image it was made from.
    auto backward = apply_patch(patch_ab(), image_b);
    EXPECT_EQ(backward.result, ups_result::success);
    EXPECT_EQ(backward.output, image_a);
}

TEST(Ups, GrowingImageStartsWithZerosPastTheInput) {
    // No hunks at all: the three bytes past the input stay zero.
    bytes small = text("AB");
    bytes grown = {'A', 'B', 0, 0, 0};
    bytes patch = make_patch({0x82, 0x85}, crc_of(small), crc_of(grown));
    auto o = apply_patch(patch, small);
    EXPECT_EQ(o.result, ups_result::success);
    EXPECT_EQ(o.output, grown);

    // Shrinking with the same patch copies only the output's length of the input.
    auto back = apply_patch(patch, grown);
    EXPECT_EQ(back.result, ups_result::success);
    EXPECT_EQ(back.output, small);
}

// Every direction the engine tells, and every byte of the output it makes: the input's
// where it reaches, the patch's bytes over zero past its end. The blocks the allocator
// hands out are dirtied first, so that a byte the engine leaves unwritten shows.
TEST(Ups, DirectionsAndEveryOutputByte) {
    // A grown image whose bytes past the original's end are zero in places: the patch
    // holds no byte for those, and only the zeroes the engine writes make them.
    bytes short_image = text("GBA!");
    bytes long_image = short_image;
    for (uint8_t b : {0, 0, 7, 0, 9, 0, 0}) long_image.push_back(b);
    long_image.resize(300, 0);
    long_image[299] = 0x42;
    const bytes grow_body = {
        0x84, 0x2C, 0x81,        // size A 4, size B 300
        0x86, 7,    0x00,        // skip 6: 7, past the input's end, then position 7 unchanged
        0x80, 9,    0x00,        // 9 at 8
        0x21, 0x81, 0x42, 0x00,  // skip 289 to the last byte
    };
    bytes grow = make_patch(grow_body, crc_of(short_image), crc_of(long_image));

    // One length, two contents: only the input's checksum tells the direction.
    bytes first = text("SAME-SIZE");
    bytes second = text("SAME-S1ZE");
    bytes same_size = make_patch({0x89, 0x89, 0x86, 'I' ^ '1', 0x00}, crc_of(first), crc_of(second));
    bytes unchanged = make_patch({0x89, 0x89}, crc_of(first), crc_of(first));

    const struct {
        const char* name;
        const bytes& patch;
        bytes input;
        const bytes& output;
        patch::ups_image input_image;
    } cases[] = {
        {"longer output: zero past the input, the patch's bytes over it", grow, short_image, long_image,
         patch::ups_image::a},
        {"shorter output: the input's first bytes", grow, long_image, short_image, patch::ups_image::b},
        {"sizes differ, forward", patch_ab(), image_a, image_b, patch::ups_image::a},
        {"sizes differ, backward", patch_ab(), image_b, image_a, patch::ups_image::b},
        {"one size, forward", same_size, first, second, patch::ups_image::a},
        {"one size, backward", same_size, second, first, patch::ups_image::b},
        {"one size and one checksum", unchanged, first, first, patch::ups_image::a},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dirty_heap(c.output.size());
        auto o = apply_patch(c.patch, c.input);
        EXPECT_EQ(o.result, ups_result::success);
        EXPECT_EQ(o.output, c.output);
        EXPECT_EQ(o.input_image, c.input_image);
    }
    // Nothing handed over, nothing told.
    auto refused = apply_patch(same_size, text("OTHERSIZE"));
    EXPECT_EQ(refused.result, ups_result::input_checksum_mismatch);
    EXPECT_EQ(static_cast<uint32_t>(refused.input_image), 77u);
}

TEST(Ups, HunkBytesPastTheOutputAreDropped) {
    // Shrinking: "ABXDE" to "ABCD" drops the hunk byte at position 4, and a hunk far past
    // the end is read and dropped too.
    bytes body = hunks_ab;
    body.insert(body.end(), {0x00, 0x81, 0x11, 0x22, 0x00});  // skip 256, two bytes, end
    bytes patch = make_patch(body, crc_of(image_a), crc_of(image_b));
    auto o = apply_patch(patch, image_b);
    EXPECT_EQ(o.result, ups_result::success);
    EXPECT_EQ(o.output, image_a);
}

TEST(Ups, OutputThatCannotBeAllocated) {
#if defined(__SANITIZE_ADDRESS__)
    // Size B 0x7FFFFFFF: a block of 2 GiB - 1 bytes, as long as a file can be, which
    // passes the size test and which the allocator refuses.
    // Its checksum is the true one, so that the block is asked for.
    bytes input = text("AB");
    uint32_t padded = patch::crc32_repeat(0, 0x7FFFFFFFu - 2, crc_of(input));
    bytes patch = make_patch({0x82, 0x7F, 0x7E, 0x7E, 0x7E, 0x86}, crc_of(input), padded);
    auto o = apply_patch(patch, input);
    EXPECT_EQ(o.result, ups_result::out_of_memory);
    EXPECT_FALSE(o.handed_over);
#else
    GTEST_SKIP() << "only the sanitizer build has an allocator that refuses large blocks";
#endif
}

TEST(Ups, OutputsNoFileCanHoldAreRefusedBeforeAnyMemoryIsTaken) {
    // Sizes of 2 GiB and of 4 GiB - 1, declared for an input of the other recorded size,
    // in either direction: the patch is damaged, and nothing is handed over.
    const bytes two_gib = {0x00, 0x7F, 0x7E, 0x7E, 0x86};
    const bytes largest = {0x7F, 0x7E, 0x7E, 0x7E, 0x8E};
    bytes input = text("AB");
    for (const bytes* huge : {&two_gib, &largest}) {
        for (bool forward : {true, false}) {
            SCOPED_TRACE(testing::Message() << (huge == &two_gib ? "2 GiB" : "4 GiB - 1")
                                            << (forward ? " forward" : " reverse"));
            bytes body;
            if (!forward) body.insert(body.end(), huge->begin(), huge->end());
            body.push_back(0x82);
            if (forward) body.insert(body.end(), huge->begin(), huge->end());
            bytes patch = make_patch(body, crc_of(input), crc_of(input));
            auto o = apply_patch(patch, input);
            EXPECT_EQ(o.result, ups_result::patch_invalid);
            EXPECT_FALSE(o.handed_over);
        }
    }
}

TEST(Ups, AHugeDeclaredOutputCostsNothingUntilTheInputsChecksumMatches) {
    // 25 bytes declaring an output of 2 GiB - 1 for an input of 32 MiB, with the patch's
    // own checksum right: a wrong input of that length is refused with no block of the
    // output's size taken, in either direction and for equal sizes too.
    const uint32_t input_length = 32u << 20;
    bytes input = pattern_bytes(input_length, 3);
    const bytes size_32_mib = {0x00, 0x7F, 0x7E, 0x8E};         // 2^25
    const bytes size_largest = {0x7F, 0x7E, 0x7E, 0x7E, 0x86};  // 2^31 - 1
    struct {
        const char* name;
        bytes body;
    } cases[] = {
        {"forward", {}},
        {"reverse", {}},
        {"equal sizes", {}},
    };
    cases[0].body = size_32_mib;
    cases[0].body.insert(cases[0].body.end(), size_largest.begin(), size_largest.end());
    cases[1].body = size_largest;
    cases[1].body.insert(cases[1].body.end(), size_32_mib.begin(), size_32_mib.end());
    cases[2].body = size_32_mib;
    cases[2].body.insert(cases[2].body.end(), size_32_mib.begin(), size_32_mib.end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bytes patch = make_patch(c.body, crc_of(input) ^ 1, crc_of(input) ^ 2);
#if defined(ZARVONA_ALLOCATIONS)
        largest_array_allocation = 0;
#endif
        uint8_t* output = sentinel_block;
        uint32_t output_length = sentinel_length;
        EXPECT_EQ(ups().apply(patch.data(), static_cast<uint32_t>(patch.size()), input.data(), input_length,
                              &output, &output_length),
                  ups_result::input_checksum_mismatch);
        EXPECT_EQ(output, sentinel_block);
        EXPECT_EQ(output_length, sentinel_length);
#if defined(ZARVONA_ALLOCATIONS)
        EXPECT_LE(largest_array_allocation, size_t{64} << 20);
#endif
    }
}

TEST(Ups, AHugeDeclaredOutputWithALyingChecksumCostsOnePassOverTheInput) {
    // 25 bytes whose image A is the input itself and whose image B, 2 GiB - 1 long, has
    // a checksum that no such output has: refused from one pass over the input, with no
    // block taken, in either direction; with a hunk in the zeros past the input too.
    const uint32_t input_length = 32u << 20;
    bytes input = pattern_bytes(input_length, 5);
    const bytes size_32_mib = {0x00, 0x7F, 0x7E, 0x8E};                 // 2^25
    const bytes size_largest = {0x7F, 0x7E, 0x7E, 0x7E, 0x86};          // 2^31 - 1
    const bytes far_hunk = {0x00, 0x7F, 0x7E, 0x7E, 0x83, 0x5A, 0x00};  // a byte at about 1 GiB
    struct {
        const char* name;
        bool forward;
        const bytes* hunks;
    } cases[] = {
        {"forward", true, nullptr},
        {"reverse", false, nullptr},
        {"forward, a hunk past the input", true, &far_hunk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bytes body = c.forward ? size_32_mib : size_largest;
        const bytes& second = c.forward ? size_largest : size_32_mib;
        body.insert(body.end(), second.begin(), second.end());
        if (c.hunks) body.insert(body.end(), c.hunks->begin(), c.hunks->end());
        uint32_t input_crc = crc_of(input);
        bytes patch = c.forward ? make_patch(body, input_crc, input_crc ^ 1)
                                : make_patch(body, input_crc ^ 1, input_crc);
        if (!c.hunks) {
            EXPECT_EQ(patch.size(), 25u);
        }
#if defined(ZARVONA_ALLOCATIONS)
        largest_array_allocation = 0;
#endif
        uint64_t checksummed = patch::crc32_bytes;
        uint8_t* output = sentinel_block;
        uint32_t output_length = sentinel_length;
        EXPECT_EQ(ups().apply(patch.data(), static_cast<uint32_t>(patch.size()), input.data(), input_length,
                              &output, &output_length),
                  ups_result::output_checksum_mismatch);
        EXPECT_EQ(output, sentinel_block);
        EXPECT_EQ(output_length, sentinel_length);
        EXPECT_LE(patch::crc32_bytes - checksummed, uint64_t{input_length});
#if defined(ZARVONA_ALLOCATIONS)
        EXPECT_LE(largest_array_allocation, size_t{64} << 10);
#endif
    }
}

TEST(Ups, AByteWrittenTwiceIsCheckedOnTheBuiltOutput) {
    // Skip 1 and change a byte, then skip 2^32 - 2: the position wraps back to 1, and the
    // second hunk's byte replaces the first's. The output's checksum is that of the
    // replaced byte; one told as if both had been applied is refused, nothing handed over.
    bytes image = text("unchanged");
    bytes replaced = image;
    replaced[1] ^= 0x22;
    bytes both = image;
    both[1] ^= 0x11 ^ 0x22;
    bytes first_only = image;
    first_only[1] ^= 0x11;
    bytes body = {0x89, 0x89, 0x81, 0x11, 0x00, 0x7E, 0x7E, 0x7E, 0x7E, 0x8E, 0x22, 0x00};
    auto o = apply_patch(make_patch(body, crc_of(image), crc_of(replaced)), image);
    EXPECT_EQ(o.result, ups_result::success);
    EXPECT_EQ(o.output, replaced);
    for (const bytes* lie : {&both, &first_only}) {
        auto refused = apply_patch(make_patch(body, crc_of(image), crc_of(*lie)), image);
        EXPECT_EQ(refused.result, ups_result::output_checksum_mismatch);
        EXPECT_FALSE(refused.handed_over);
    }
}

TEST(Ups, PositionWrapsAndLongNumbersStayDefined) {
    // A twenty-byte number: its weight wraps to zero modulo 2^64 and its low 32 bits are
    // 128 + 128^2 + 128^3 + 128^4, far past this image, so the hunk byte is dropped.
    bytes image = text("unchanged");
    bytes body = {0x89, 0x89};
    body.insert(body.end(), 19, 0x00);
    body.insert(body.end(), {0x80, 0x55, 0x00});
    bytes patch = make_patch(body, crc_of(image), crc_of(image));
    auto o = apply_patch(patch, image);
    EXPECT_EQ(o.result, ups_result::success);
    EXPECT_EQ(o.output, image);

    // 0xFFFFFFFF, then a run of two bytes: the position wraps from the last one to 0.
    bytes wrapped = image;
    wrapped[0] ^= 0x22;
    bytes wrap_body = {0x89, 0x89, 0x7F, 0x7E, 0x7E, 0x7E, 0x8E, 0x11, 0x22, 0x00};
    bytes wrap_patch = make_patch(wrap_body, crc_of(image), crc_of(wrapped));
    auto w = apply_patch(wrap_patch, image);
    EXPECT_EQ(w.result, ups_result::success);
    EXPECT_EQ(w.output, wrapped);
}

TEST(Ups, InputOfNeitherSizeKeepsTheCallersOutput) {
    for (const bytes& input : {bytes{}, text("ABC"), text("ABCDEF")}) {
        auto o = apply_patch(patch_ab(), input);
        EXPECT_EQ(o.result, ups_result::input_size_mismatch);
        EXPECT_FALSE(o.handed_over);
    }
}

TEST(Ups, ChecksumsAreTestedInOrder) {
    // A wrong input of the right length: the input checksum fails first, before any
    // block is taken for the output.
    auto wrong_input = apply_patch(patch_ab(), text("ABCE"));
    EXPECT_EQ(wrong_input.result, ups_result::input_checksum_mismatch);
    EXPECT_FALSE(wrong_input.handed_over);
    EXPECT_EQ(apply_patch(patch_ab(), text("ABXDF")).result, ups_result::input_checksum_mismatch);

    // Intact hunks, damaged patch checksum.
    bytes bad_tail = patch_ab();
    bad_tail.back() ^= 0x01;
    auto tail = apply_patch(bad_tail, image_a);
    EXPECT_EQ(tail.result, ups_result::patch_checksum_mismatch);
    EXPECT_EQ(tail.output, image_b);

    // Damaged hunk byte as well: the output checksum is reported first.
    bytes bad_hunk = bad_tail;
    bad_hunk[4 + 2 + 1] ^= 0x01;  // the XOR byte of the first hunk
    auto hunk = apply_patch(bad_hunk, image_a);
    EXPECT_EQ(hunk.result, ups_result::output_checksum_mismatch);
    EXPECT_FALSE(hunk.handed_over);

    // Damaged hunk byte with a correct patch checksum: still the output checksum.
    bytes body = hunks_ab;
    body[3] ^= 0x01;
    EXPECT_EQ(apply_patch(make_patch(body, crc_of(image_a), crc_of(image_b)), image_a).result,
              ups_result::output_checksum_mismatch);

    // Only the stored image checksums are damaged.
    EXPECT_EQ(apply_patch(make_patch(hunks_ab, crc_of(image_a), crc_of(image_b) ^ 1), image_a).result,
              ups_result::output_checksum_mismatch);
    EXPECT_EQ(apply_patch(make_patch(hunks_ab, crc_of(image_a) ^ 1, crc_of(image_b)), image_a).result,
              ups_result::input_checksum_mismatch);
    EXPECT_EQ(apply_patch(make_patch(hunks_ab, crc_of(image_a) ^ 1, crc_of(image_b)), image_b).result,
              ups_result::output_checksum_mismatch);
}

TEST(Ups, EqualSizes) {
    bytes a = text("ABCD");
    bytes b = text("ABXD");
    bytes body = {0x84, 0x84, 0x82, 'C' ^ 'X', 0x00};
    bytes patch = make_patch(body, crc_of(a), crc_of(b));
    EXPECT_EQ(apply_patch(patch, a).output, b);
    EXPECT_EQ(apply_patch(patch, a).result, ups_result::success);
    EXPECT_EQ(apply_patch(patch, b).output, a);
    EXPECT_EQ(apply_patch(patch, b).result, ups_result::success);

    // An input that matches neither checksum.
    EXPECT_EQ(apply_patch(patch, text("ZZZZ")).result, ups_result::input_checksum_mismatch);
    // The input matches, the output matches neither: hunks damaged.
    EXPECT_EQ(apply_patch(make_patch({0x84, 0x84, 0x82, 0x01, 0x00}, crc_of(a), crc_of(b)), a).result,
              ups_result::output_checksum_mismatch);
    // The output equals the input although the recorded images differ.
    EXPECT_EQ(apply_patch(make_patch({0x84, 0x84}, crc_of(a), crc_of(b)), a).result,
              ups_result::output_checksum_mismatch);
    // A patch that leaves the image's checksum as it is.
    auto same = apply_patch(make_patch({0x84, 0x84}, crc_of(a), crc_of(a)), a);
    EXPECT_EQ(same.result, ups_result::success);
    EXPECT_EQ(same.output, a);
}

// Malformed patches whose hunks would read into the checksums or past the block: no
// read leaves the block (AddressSanitizer watches the exact-size copy), and the result
// is never success. Hunks reaching the checksums give patch_checksum_mismatch after the
// image checks; sizes reaching them give patch_invalid before anything is handed over.
TEST(Ups, HunksRunningIntoTheChecksumsAreDamage) {
    bytes input = text("ABCD");
    bytes changed = input;
    changed[0] ^= 0x01;
    changed[1] ^= 0x02;

    // An XOR run without its closing zero: the image checksums fit what was applied and
    // the patch checksum covers its bytes, yet the patch is not accepted.
    auto open_run =
        apply_patch(make_patch({0x84, 0x84, 0x80, 0x01, 0x02}, crc_of(input), crc_of(changed)), input);
    EXPECT_EQ(open_run.result, ups_result::patch_checksum_mismatch);
    EXPECT_EQ(open_run.output, changed);

    // A skip number still going on where the checksums begin.
    auto open_number = apply_patch(make_patch({0x84, 0x84, 0x00, 0x00}, crc_of(input), crc_of(input)), input);
    EXPECT_EQ(open_number.result, ups_result::patch_checksum_mismatch);
    EXPECT_TRUE(open_number.handed_over);

    // A run whose bytes are all nonzero to the end of the block, checksums included.
    bytes all_ones = {'U', 'P', 'S', '1', 0x84, 0x84, 0x80};
    all_ones.insert(all_ones.end(), 15, 0x01);
    auto ones = apply_patch(all_ones, input);
    EXPECT_NE(ones.result, ups_result::success);
    EXPECT_TRUE(ones.result == ups_result::patch_checksum_mismatch ||
                ones.result == ups_result::input_checksum_mismatch ||
                ones.result == ups_result::output_checksum_mismatch);

    // Damaged hunks whose image checksums also fail are reported by the image checks.
    auto reported =
        apply_patch(make_patch({0x84, 0x84, 0x80, 0x01, 0x02}, crc_of(input), crc_of(input)), input);
    EXPECT_EQ(reported.result, ups_result::output_checksum_mismatch);
}

TEST(Ups, SizesRunningIntoTheChecksumsAreInvalid) {
    // Eighteen bytes whose size B never ends before the checksums.
    bytes patch = {'U', 'P', 'S', '1', 0x80, 0x00};
    patch.insert(patch.end(), 12, 0x00);
    auto o = apply_patch(patch, {});
    EXPECT_EQ(o.result, ups_result::patch_invalid);
    EXPECT_FALSE(o.handed_over);

    // Size A itself unfinished.
    bytes longer = {'U', 'P', 'S', '1', 0x00, 0x00, 0x00};
    longer.insert(longer.end(), 12, 0x7F);
    EXPECT_EQ(apply_patch(longer, {}).result, ups_result::patch_invalid);
}

TEST(Ups, ObjectKeepsNoStateBetweenCalls) {
    ups engine;
    bytes patch = patch_ab();
    for (int round = 0; round < 3; round++) {
        for (const bytes* input : {&image_a, &image_b}) {
            uint8_t* output = nullptr;
            uint32_t length = 0;
            EXPECT_EQ(engine.apply(patch.data(), static_cast<uint32_t>(patch.size()), input->data(),
                                   static_cast<uint32_t>(input->size()), &output, &length),
                      ups_result::success);
            EXPECT_EQ(bytes(output, output + length), input == &image_a ? image_b : image_a);
            delete[] output;
        }
    }
}

namespace {

struct described {
    ups_result result;
    patch::ups_summary summary;
};

described describe_patch(const bytes& patch) {
    // An exact-size copy, as for apply.
    uint8_t* block = new uint8_t[patch.size() + 0];
    if (!patch.empty()) memcpy(block, patch.data(), patch.size());
    described d;
    d.summary.a.size = d.summary.b.size = sentinel_length;
    ups engine;
    d.result = engine.describe(block, static_cast<uint32_t>(patch.size()), &d.summary);
    delete[] block;
    return d;
}

}  // namespace

TEST(Ups, DescribeReadsWhatThePatchRecords) {
    bytes whole = patch_ab();
    bytes wrong_checksum = whole;
    wrong_checksum.back() ^= 0x10;
    bytes two_more_hunks = hunks_ab;
    two_more_hunks.insert(two_more_hunks.end(), {0x00, 0x81, 0x11, 0x22, 0x00, 0x83, 0x33, 0x00});
    bytes empty = make_patch({0x80, 0x80}, 0, 0);

    struct Case {
        const char* name;
        bytes patch;
        ups_result result;
        uint32_t size_a, size_b, checksum_a, checksum_b, hunks;
        bool overrun;
    } cases[] = {
        {"whole", whole, ups_result::success, 4, 5, crc_of(image_a), crc_of(image_b), 2, false},
        {"no hunks", empty, ups_result::success, 0, 0, 0, 0, 0, false},
        {"more hunks", make_patch(two_more_hunks, 1, 2), ups_result::success, 4, 5, 1, 2, 4, false},
        {"own checksum wrong", wrong_checksum, ups_result::patch_checksum_mismatch, 4, 5, crc_of(image_a),
         crc_of(image_b), 2, false},
        // The run never closes: it reads into the checksums.
        {"open run", make_patch({0x84, 0x84, 0x80, 0x01, 0x02}, 7, 8), ups_result::patch_checksum_mismatch, 4,
         4, 7, 8, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        described d = describe_patch(c.patch);
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(d.summary.a.size, c.size_a);
        EXPECT_EQ(d.summary.b.size, c.size_b);
        EXPECT_EQ(d.summary.a.crc32, c.checksum_a);
        EXPECT_EQ(d.summary.b.crc32, c.checksum_b);
        EXPECT_EQ(d.summary.hunks, c.hunks);
        EXPECT_EQ(d.summary.hunks_overrun, c.overrun);
        // The stored checksum is the last four bytes; the computed one covers the rest.
        size_t n = c.patch.size();
        uint32_t last = uint32_t(c.patch[n - 4]) | uint32_t(c.patch[n - 3]) << 8 |
                        uint32_t(c.patch[n - 2]) << 16 | uint32_t(c.patch[n - 1]) << 24;
        EXPECT_EQ(d.summary.stored_checksum, last);
        EXPECT_EQ(d.summary.computed_checksum, patch::crc32(c.patch.data(), uint32_t(n - 4)));
    }
}

TEST(Ups, DescribeLeavesTheSummaryOfAnInvalidPatch) {
    bytes unfinished_size = {'U', 'P', 'S', '1', 0x80, 0x00};
    unfinished_size.insert(unfinished_size.end(), 12, 0x00);
    bytes wrong_signature = patch_ab();
    wrong_signature[3] = '2';
    bytes too_short = patch_ab();
    too_short.resize(17);
    for (const bytes* patch : {&unfinished_size, &wrong_signature, &too_short}) {
        described d = describe_patch(*patch);
        EXPECT_EQ(d.result, ups_result::patch_invalid);
        EXPECT_EQ(d.summary.a.size, sentinel_length);
        EXPECT_EQ(d.summary.b.size, sentinel_length);
    }
}
