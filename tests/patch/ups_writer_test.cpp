/*
 * Tests the patch writer in two ways: by the exact bytes it gives for small inputs, and by letting
 * the reader apply what it wrote. The byte tests pin the encoding by itself, so a mistake shared
 * by writer and reader would still show, while the round trips cover sizes and edits too many to
 * write out. Two helpers turn the raw blocks of both sides into vectors and free them. A patch
 * serves both directions, so the round trips feed it either image and expect the other.
 */
#include "patch/ups_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "patch/crc32.h"
#include "patch/ups.h"
#include "tests/support/scratch.h"

using patch::ups_result;
using bytes = std::vector<uint8_t>;

namespace {

// The writer's block belongs to the caller and is released with delete[]. A null block fails the
// test but does not stop it: the caller goes on with an empty patch.
bytes create(const bytes& original, const bytes& modified) {
    uint32_t length = 0;
    uint8_t* block = patch::ups_create(original.data(), static_cast<uint32_t>(original.size()),
                                       modified.data(), static_cast<uint32_t>(modified.size()), &length);
    EXPECT_NE(block, nullptr);
    if (!block) return {};
    bytes patch(block, block + length);
    delete[] block;
    return patch;
}

ups_result apply_patch(const bytes& patch, const bytes& input, bytes* output) {
    patch::ups engine;
    uint8_t* out = nullptr;
    uint32_t length = 0;
    ups_result result = engine.apply(patch.data(), static_cast<uint32_t>(patch.size()), input.data(),
                                     static_cast<uint32_t>(input.size()), &out, &length);
    // The reader can hand over a block even with a checksum mismatch, so the output is taken
    // whatever the result. When nothing is handed over, out is still null and output becomes
    // empty.
    output->assign(out, out + (out ? length : 0));
    delete[] out;
    return result;
}

// An image made from base with a few runs of bytes changed, some of them to the same
// value (no change), at the start, in the middle and at the end.
bytes edited(bytes image, std::mt19937& random) {
    // For an empty image, size() - 1 below would wrap to the largest size_t.
    if (image.empty()) return image;
    std::uniform_int_distribution<size_t> where(0, image.size() - 1);
    for (int edit = 0; edit < 6; edit++) {
        // The first two edits always hit the first and the last byte; runs of 1 to 40 bytes are
        // cut off at the end.
        size_t start = edit == 0 ? 0 : edit == 1 ? image.size() - 1 : where(random);
        size_t run = 1 + random() % 40;
        for (size_t i = start; i < image.size() && i < start + run; i++)
            image[i] = static_cast<uint8_t>(random());
    }
    return image;
}

}  // namespace

TEST(UpsWriter, SmallestPatch) {
    const bytes expected = {'U', 'P', 'S', '1', 0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0x28, 0xFE, 0xC8, 0x59};
    EXPECT_EQ(create({}, {}), expected);
}

TEST(UpsWriter, SizesAreEncodedAsTheReaderDecodes) {
    struct Case {
        uint32_t value;
        // Seven bits a byte, lowest first, the high bit marking the last byte. Each further byte
        // also adds one at its weight, so {0x7F, 0xFF} is 127 + 128 + 127 * 128 = 16511.
        bytes encoding;
    } cases[] = {
        {0, {0x80}},         {127, {0xFF}},         {128, {0x00, 0x80}},         {255, {0x7F, 0x80}},
        {256, {0x00, 0x81}}, {16511, {0x7F, 0xFF}}, {16512, {0x00, 0x00, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        bytes patch = create(bytes(c.value, 0x5A), bytes(c.value, 0x5A));
        // Equal images: signature, the size twice, no hunks, twelve checksum bytes.
        ASSERT_EQ(patch.size(), 4 + 2 * c.encoding.size() + 12);
        EXPECT_EQ(bytes(patch.begin() + 4, patch.begin() + 4 + c.encoding.size()), c.encoding);
        EXPECT_EQ(bytes(patch.begin() + 4 + c.encoding.size(), patch.begin() + 4 + 2 * c.encoding.size()),
                  c.encoding);
    }
}

TEST(UpsWriter, HunksOfAKnownPatch) {
    const bytes a = {'A', 'B', 'C', 'D'};
    const bytes b = {'A', 'B', 'X', 'D', 'E'};
    bytes patch = create(a, b);
    const bytes body = {'U', 'P', 'S', '1', 0x84, 0x85, 0x82, 'C' ^ 'X', 0x00, 0x80, 'E', 0x00};
    ASSERT_EQ(patch.size(), body.size() + 12);
    EXPECT_EQ(bytes(patch.begin(), patch.begin() + body.size()), body);
    uint32_t checksum_a = patch::crc32(a.data(), 4);
    // Comparing the integer's own memory works because the host is little-endian, like the stored
    // checksum.
    EXPECT_EQ(memcmp(patch.data() + body.size(), &checksum_a, 4), 0);
}

TEST(UpsWriter, RoundTripsInBothDirections) {
    // One generator runs through all pairs, so each pair's edits depend on those before it.
    std::mt19937 random(12345);
    const uint32_t sizes[] = {0, 1, 2, 3, 15, 16, 17, 127, 128, 129, 4095, 4096, 16511, 16512, 70001};
    for (uint32_t original_size : sizes) {
        for (uint32_t modified_size : sizes) {
            SCOPED_TRACE(testing::Message() << original_size << " -> " << modified_size);
            bytes original = pattern_bytes(original_size, original_size + 1);
            // The modified image shares the original's content where both exist.
            bytes modified = pattern_bytes(modified_size, original_size + 1);
            modified = edited(modified, random);

            bytes patch = create(original, modified);
            bytes output;
            ASSERT_EQ(apply_patch(patch, original, &output), ups_result::success);
            ASSERT_EQ(output, modified);
            ASSERT_EQ(apply_patch(patch, modified, &output), ups_result::success);
            ASSERT_EQ(output, original);

            // A third image of a recorded length is refused.
            if (original_size > 0 && original_size != modified_size) {
                // The sizes differ, so the length still selects the original's side and only its
                // checksum can expose the flipped bit. An empty original has no byte to flip.
                bytes other = original;
                other[other.size() / 2] ^= 0x80;
                EXPECT_EQ(apply_patch(patch, other, &output), ups_result::input_checksum_mismatch);
            }
        }
    }
}

TEST(UpsWriter, ShorterModifiedImageGivesBackTheWholeOriginal) {
    // The original's tail past the modified image's end, zeros among it, comes back.
    bytes original = {1, 2, 3, 0, 0, 9, 0, 0};
    // Past the modified end only the 9 needs a hunk byte; the zeros come from the reader's
    // zero-filled output.
    bytes modified = {1, 2, 7};
    bytes patch = create(original, modified);
    bytes output;
    EXPECT_EQ(apply_patch(patch, modified, &output), ups_result::success);
    EXPECT_EQ(output, original);
    EXPECT_EQ(apply_patch(patch, original, &output), ups_result::success);
    EXPECT_EQ(output, modified);
}

TEST(UpsWriter, ManyScatteredHunks) {
    // Changes every few bytes over a larger image, with runs of every short length.
    bytes original = pattern_bytes(300000, 3);
    bytes modified = original;
    std::mt19937 random(99);
    for (size_t i = 0; i < modified.size(); i += 1 + random() % 300) {
        size_t run = random() % 9;
        // The XOR value is 1 to 255, never zero, so each step changes its byte, though an
        // overlapping later run may change it back.
        for (size_t j = i; j < i + run && j < modified.size(); j++) modified[j] ^= 1 + random() % 255;
    }
    bytes patch = create(original, modified);
    bytes output;
    EXPECT_EQ(apply_patch(patch, original, &output), ups_result::success);
    EXPECT_EQ(output, modified);
    EXPECT_EQ(apply_patch(patch, modified, &output), ups_result::success);
    EXPECT_EQ(output, original);
}
