#include "patch/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/scratch.h"

using patch::crc32;
using patch::crc32_update;

namespace {

uint32_t crc32_bytewise(const uint8_t* data, uint32_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < length; i++) crc = crc32_update(crc, data[i]);
    return ~crc;
}

uint32_t crc32_of(const char* text) {
    return crc32(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(strlen(text)));
}

}  // namespace

TEST(Crc32, StandardTableEntries) {
    // From a zero register one step gives the table entry of the byte.
    EXPECT_EQ(crc32_update(0, 0), 0u);
    EXPECT_EQ(crc32_update(0, 1), 0x77073096u);
    EXPECT_EQ(crc32_update(0, 0x80), 0xEDB88320u);
    EXPECT_EQ(crc32_update(0, 0xFF), 0x2D02EF8Du);
    // The register moves right by a byte before the entry is mixed in.
    EXPECT_EQ(crc32_update(0x12345600, 0), 0x00123456u);
}

TEST(Crc32, KnownValues) {
    EXPECT_EQ(crc32_of("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32_of(""), 0u);
    EXPECT_EQ(crc32(nullptr, 0), 0u);
    EXPECT_EQ(crc32_of("a"), 0xE8B7BE43u);
    EXPECT_EQ(crc32_of("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    // Long enough for the folding road: 64 bytes and more.
    EXPECT_EQ(
        crc32_of("The quick brown fox jumps over the lazy dog. The quick brown fox jumps over the lazy dog."),
        0x9AE90AA7u);
    // The first fourteen bytes of the smallest patch: "UPS1", two empty sizes, two zero checksums.
    const uint8_t header[14] = {'U', 'P', 'S', '1', 0x80, 0x80};
    EXPECT_EQ(crc32(header, sizeof header), 0x59C8FE28u);
}

// crc32 takes another road where the processor multiplies without carries; both
// roads, at every length around their block sizes and at every alignment, give what
// the byte-by-byte register gives.
TEST(Crc32, BlockwiseEqualsBytewiseAtEveryLengthAndAlignment) {
    auto bytes = pattern_bytes(70000, 5);
    for (uint32_t offset = 0; offset < 16; offset++) {
        for (uint32_t length = 0; length <= 300; length++) {
            uint32_t expected = crc32_bytewise(bytes.data() + offset, length);
            ASSERT_EQ(crc32(bytes.data() + offset, length), expected)
                << "offset " << offset << " length " << length;
            ASSERT_EQ(patch::crc32_portable(bytes.data() + offset, length), expected)
                << "offset " << offset << " length " << length;
        }
    }
    for (uint32_t length : {4095u, 4096u, 65536u, 69993u}) {
        uint32_t expected = crc32_bytewise(bytes.data() + 7, length);
        EXPECT_EQ(crc32(bytes.data() + 7, length), expected) << length;
        EXPECT_EQ(patch::crc32_portable(bytes.data() + 7, length), expected) << length;
    }
    // Bytes whose every bit is set reach the high table entries and every product bit.
    std::vector<uint8_t> ones(333, 0xFF);
    EXPECT_EQ(crc32(ones.data(), 333), crc32_bytewise(ones.data(), 333));
    EXPECT_EQ(patch::crc32_portable(ones.data(), 333), crc32_bytewise(ones.data(), 333));
}

TEST(Crc32, EveryByteCounts) {
    auto bytes = pattern_bytes(1000, 9);
    uint32_t reference = crc32(bytes.data(), 1000);
    for (size_t i : {0u, 1u, 15u, 16u, 500u, 998u, 999u}) {
        auto changed = bytes;
        changed[i] ^= 0x01;
        EXPECT_NE(crc32(changed.data(), 1000), reference) << i;
    }
}

// Continuing from an earlier checksum, at every length either road takes: the one for
// short inputs must start from that checksum as the folding one does.
TEST(Crc32, ContinuesFromAnEarlierChecksumAtEveryLength) {
    auto bytes = pattern_bytes(9000, 11);
    const uint32_t split_points[] = {1, 7, 64, 100, 4096};
    for (uint32_t first : split_points) {
        uint32_t previous = crc32(bytes.data(), first);
        for (uint32_t length = 0; length <= 300; length++) {
            ASSERT_EQ(crc32(bytes.data() + first, length, previous),
                      crc32_bytewise(bytes.data(), first + length))
                << "first " << first << " length " << length;
        }
        EXPECT_EQ(crc32(bytes.data() + first, 4095, previous), crc32_bytewise(bytes.data(), first + 4095));
    }
    // No earlier bytes: the plain checksum.
    EXPECT_EQ(crc32(bytes.data(), 300, 0), crc32(bytes.data(), 300));
}

// The checksum of padding after earlier bytes, against the checksum of the padded bytes
// themselves, at the lengths where a computation by powers of two or by blocks could slip.
TEST(Crc32, RepeatEqualsThePaddedBytes) {
    auto head = pattern_bytes(1000, 12);
    std::vector<uint32_t> lengths = {0, 1, 2, 3};
    for (uint32_t k = 2; k <= 20; k++) {
        lengths.push_back((1u << k) - 1);
        lengths.push_back(1u << k);
        lengths.push_back((1u << k) + 1);
    }
    lengths.push_back(4096 + 63);
    lengths.push_back(3 * 4096 + 1);
    for (uint8_t byte : {uint8_t{0xFF}, uint8_t{0x00}, uint8_t{0x5A}}) {
        for (uint32_t headLength : {0u, 1u, 1000u}) {
            for (uint32_t count : lengths) {
                std::vector<uint8_t> padded(head.begin(), head.begin() + headLength);
                padded.resize(headLength + count, byte);
                uint32_t previous = crc32(head.data(), headLength);
                ASSERT_EQ(patch::crc32_repeat(byte, count, previous),
                          crc32_bytewise(padded.data(), static_cast<uint32_t>(padded.size())))
                    << "byte " << int(byte) << " after " << headLength << " bytes, count " << count;
            }
        }
    }
}

TEST(Crc32, RepeatOfTheLargestFile) {
    // 2^31 - 1 bytes, as Python's zlib.crc32 gives them when fed 16 MiB at a time; the
    // earlier bytes are "ZARVONA" (CRC-32 0x669FA5EB).
    const uint32_t largest = 0x7FFFFFFF;
    EXPECT_EQ(crc32_of("ZARVONA"), 0x669FA5EBu);
    EXPECT_EQ(patch::crc32_repeat(0xFF, largest, 0), 0x00F93449u);
    EXPECT_EQ(patch::crc32_repeat(0x00, largest, 0), 0x00F93446u);
    EXPECT_EQ(patch::crc32_repeat(0xFF, largest, 0x669FA5EBu), 0xDFB675BCu);
    EXPECT_EQ(patch::crc32_repeat(0x00, largest, 0x669FA5EBu), 0xDFB675B3u);
}

TEST(Crc32, RepeatOfABlockEqualsTheRepeatedBytes) {
    auto block = pattern_bytes(777, 13);
    uint32_t block_crc = crc32(block.data(), 777);
    for (uint32_t count : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 40u}) {
        std::vector<uint8_t> repeated = {'Z'};
        for (uint32_t i = 0; i < count; i++) repeated.insert(repeated.end(), block.begin(), block.end());
        EXPECT_EQ(patch::crc32_repeat_block(block_crc, 777, count, crc32_of("Z")),
                  crc32_bytewise(repeated.data(), static_cast<uint32_t>(repeated.size())))
            << count;
    }
    // As many copies of a one-byte block as the largest file holds: the padding's checksum.
    std::vector<uint8_t> one(1, 0xA5);
    EXPECT_EQ(patch::crc32_repeat_block(crc32(one.data(), 1), 1, 0x7FFFFFFF, 0),
              patch::crc32_repeat(0xA5, 0x7FFFFFFF, 0));
}
