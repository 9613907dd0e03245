/*
 * Checks the PNG writer by taking its output apart again with a small reader of its own. chunks_of
 * splits a file into chunks, and inflate_stored turns the IDAT data back into filtered rows, which
 * are compared with the source pixels. Both readers lean on the writer's checksum functions, so a
 * separate test pins those to known values first. The readers use non-fatal checks, because
 * gtest's fatal ones need a function returning void, and so they also guard their own reads.
 */
#include "tests/support/png.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/scratch.h"

#if defined(ZARVONA_ARTWORK_PNG)
#include "tools/artwork/image.h"
#endif

namespace {

// Reads a number stored high byte first; the caller makes sure that four bytes are there.
uint32_t get32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

struct chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// Splits a PNG file into its chunks, checking the signature, lengths and every CRC.
std::vector<chunk> chunks_of(const std::vector<uint8_t>& file) {
    static const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<chunk> found;
    EXPECT_GE(file.size(), 8u);
    // The size is tested again because EXPECT_GE does not stop the function, and memcmp needs
    // eight bytes to read.
    if (file.size() < 8 || memcmp(file.data(), signature, 8) != 0) {
        ADD_FAILURE() << "no PNG signature";
        return found;
    }
    size_t at = 8;
    // Twelve bytes are the least a chunk takes: length, type and CRC, four each, around empty
    // data.
    while (at + 12 <= file.size()) {
        uint32_t length = get32(file, at);
        // A chunk running past the end stops the loop with at short of the file size, which the
        // check after the loop reports.
        if (at + 12 + length > file.size()) break;
        chunk c{std::string(file.begin() + at + 4, file.begin() + at + 8),
                std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + length)};
        // The CRC spans type and data, hence the start four bytes into the chunk and the length
        // plus 4.
        EXPECT_EQ(get32(file, at + 8 + length), png_crc32(file.data() + at + 4, length + 4)) << c.type;
        found.push_back(c);
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size());
    return found;
}

// Undoes a zlib stream of stored blocks, checking its header and Adler-32.
std::vector<uint8_t> inflate_stored(const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> raw;
    EXPECT_GE(stream.size(), 6u);
    if (stream.size() < 6) return raw;
    EXPECT_EQ(stream[0] & 0x0F, 8);                   // deflate
    // The two header bytes, read as one big-endian number, must divide by 31: 0x7801 is 30721, or
    // 31 * 991.
    EXPECT_EQ((stream[0] << 8 | stream[1]) % 31, 0);  // header check bits
    size_t at = 2;
    bool last = false;
    while (!last && at + 5 <= stream.size()) {
        last = stream[at] & 1;
        // The bits above the final-block flag hold the block type, which is 0 for stored data.
        EXPECT_EQ(stream[at] >> 1, 0) << "not a stored block";
        uint32_t length = stream[at + 1] | stream[at + 2] << 8;
        uint32_t complement = stream[at + 3] | stream[at + 4] << 8;
        EXPECT_EQ(length ^ 0xFFFF, complement);
        at += 5;
        if (at + length > stream.size()) break;
        raw.insert(raw.end(), stream.begin() + at, stream.begin() + at + length);
        at += length;
    }
    EXPECT_TRUE(last);
    // Exactly the four bytes of the Adler-32 must remain after the last block.
    EXPECT_EQ(at + 4, stream.size());
    if (at + 4 == stream.size()) {
        EXPECT_EQ(get32(stream, at), png_adler32(raw.data(), raw.size()));
    }
    return raw;
}

}  // namespace

TEST(Png, ChecksumsMatchTheirPublishedValues) {
    const char* digits = "123456789";
    auto* bytes = reinterpret_cast<const uint8_t*>(digits);
    EXPECT_EQ(png_crc32(bytes, 9), 0xCBF43926u);
    // Continuing from the sum of the first four digits must give the same value as one pass over
    // all nine.
    EXPECT_EQ(png_crc32(bytes + 4, 5, png_crc32(bytes, 4)), 0xCBF43926u);
    EXPECT_EQ(png_crc32(bytes, 0), 0u);
    auto* wiki = reinterpret_cast<const uint8_t*>("Wikipedia");
    EXPECT_EQ(png_adler32(wiki, 9), 0x11E60398u);
    EXPECT_EQ(png_adler32(wiki + 3, 6, png_adler32(wiki, 3)), 0x11E60398u);
    std::vector<uint8_t> ones(100000, 0xFF);  // long enough for both sums to wrap
    EXPECT_EQ(png_adler32(ones.data(), ones.size()), 0x149A302Cu);
}

TEST(Png, WritesEveryPixelInStoredBlocks) {
    // With the filter bytes, 400 x 100 makes 160100 raw bytes and three blocks, while 129 x 127
    // makes 65659, just past one full block. The small sizes fit in a single block.
    for (auto [width, height] : {std::pair<uint32_t, uint32_t>{1, 1}, {3, 2}, {400, 100}, {129, 127}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        auto rgba = pattern_bytes(size_t{width} * height * 4, width);
        auto file = encode_png(width, height, rgba);
        auto chunks = chunks_of(file);
        // Fatal, because the lines below index the three chunks.
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(chunks[1].type, "IDAT");
        EXPECT_EQ(chunks[2].type, "IEND");
        ASSERT_EQ(chunks[0].data.size(), 13u);
        EXPECT_EQ(get32(chunks[0].data, 0), width);
        EXPECT_EQ(get32(chunks[0].data, 4), height);
        EXPECT_EQ(std::vector<uint8_t>(chunks[0].data.begin() + 8, chunks[0].data.end()),
                  (std::vector<uint8_t>{8, 6, 0, 0, 0}));

        auto raw = inflate_stored(chunks[1].data);
        ASSERT_EQ(raw.size(), (size_t{width} * 4 + 1) * height);
        for (uint32_t y = 0; y < height; y++) {
            // A raw row is one byte longer than a pixel row, for the filter type in front.
            const uint8_t* row = raw.data() + y * (size_t{width} * 4 + 1);
            ASSERT_EQ(row[0], 0);
            ASSERT_EQ(memcmp(row + 1, rgba.data() + y * size_t{width} * 4, width * 4), 0) << "row " << y;
        }
    }
}

TEST(Png, RefusesPicturesWithoutPixels) {
    EXPECT_TRUE(encode_png(0, 5, {}).empty());
    EXPECT_TRUE(encode_png(5, 0, {}).empty());
    // One byte short of the 16 that 2 x 2 pixels need.
    EXPECT_TRUE(encode_png(2, 2, std::vector<uint8_t>(15)).empty());
    scratch_directory scratch;
    EXPECT_FALSE(write_png(scratch.path("none.png"), 0, 0, {}));
    EXPECT_FALSE(scratch.exists("none.png"));
    // The picture is valid here; the write fails because opening a file does not create its
    // missing directory.
    EXPECT_FALSE(write_png(scratch.path("missing/dir.png"), 1, 1, {1, 2, 3, 4}));
}

TEST(Png, WritesAFileThatAPngReaderOpens) {
    scratch_directory scratch;
    const uint32_t width = 300, height = 200;  // more than one stored block
    auto rgba = pattern_bytes(width * height * 4, 9);
    // The name holds a two-byte UTF-8 character, so the path conversion in write_png is exercised
    // as well.
    ASSERT_TRUE(write_png(scratch.path("picture \xc3\xa9.png"), width, height, rgba));
    EXPECT_EQ(scratch.read("picture \xc3\xa9.png"), encode_png(width, height, rgba));
#if defined(ZARVONA_ARTWORK_PNG)
    // Where the build provides readPng, the file is also decoded by code other than this test's
    // own reader.
    Image image;
    std::string error;
    ASSERT_TRUE(readPng(scratch.path("picture \xc3\xa9.png"), &image, &error)) << error;
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.rgba, rgba);
#endif
}
