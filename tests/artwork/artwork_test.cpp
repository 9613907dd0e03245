#include "artwork/artwork.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tools/artwork/encoder.h"
#include "tools/artwork/icon_file.h"
#if defined(ZARVONA_ARTWORK_PNG)
#include "tools/artwork/image.h"
#endif

namespace {

using bytes = std::vector<uint8_t>;

bytes text_bytes(const char* text) {
    return bytes(text, text + strlen(text));
}

// decodeBase64url's whole bytes.
bytes decode64(const char* text) {
    uint8_t* out = nullptr;
    uint32_t length = 99;
    EXPECT_TRUE(decodeBase64url(&out, &length, text));
    std::unique_ptr<uint8_t[]> owned(out);
    if (!out) return {};
    return bytes(out, out + length);
}

// Decompresses from an exactly sized heap copy, so that any read past the input is
// caught by the address sanitizer. Sets *ok to the result; a failure must leave the
// output pointer null.
bytes expand(const bytes& input, uint32_t length, bool* ok = nullptr) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[input.size() + (input.empty() ? 1 : 0)]);
    if (!input.empty()) memcpy(copy.get(), input.data(), input.size());
    static uint8_t untouched;
    uint8_t* out = &untouched;
    bool result = decompressLzss(&out, copy.get(), uint32_t(input.size()), length);
    if (ok) *ok = result;
    if (!result) {
        EXPECT_EQ(out, nullptr);
        return {};
    }
    std::unique_ptr<uint8_t[]> owned(out);
    EXPECT_NE(out, &untouched);
    return bytes(out, out + length);
}

bytes random_bytes(size_t length, uint32_t seed) {
    std::mt19937 random(seed);
    bytes b(length);
    for (auto& x : b) x = uint8_t(random());
    return b;
}

bytes repeat(const bytes& unit, size_t length) {
    bytes b(length);
    for (size_t i = 0; i < length; i++) b[i] = unit[i % unit.size()];
    return b;
}

std::unique_ptr<uint8_t[]> decode_picture(const char* text, uint32_t w, uint32_t h, ArtworkLayout layout) {
    return std::unique_ptr<uint8_t[]>(decodeArtwork(text, w, h, layout));
}

}  // namespace

TEST(Base64url, WholeBytesOnlyForEveryLengthModuloFour) {
    struct Case {
        const char* text;
        bytes expected;
    } cases[] = {
        {"", {}},
        {"Q", {}},
        {"QQ", {'A'}},
        {"QUI", {'A', 'B'}},
        {"QUJD", {'A', 'B', 'C'}},
        {"QUJDR", {'A', 'B', 'C'}},  // 4k + 1: the lone last character makes no byte
        {"QUJDRA", {'A', 'B', 'C', 'D'}},
        {"QUJDREU", {'A', 'B', 'C', 'D', 'E'}},
        {"QUJDREVG", {'A', 'B', 'C', 'D', 'E', 'F'}},
        {"AAAA____", {0, 0, 0, 0xFF, 0xFF, 0xFF}},
        {"emFydm9uYTk", {'z', 'a', 'r', 'v', 'o', 'n', 'a', '9'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decode64(c.text), c.expected);
    }
}

TEST(Base64url, DashAndUnderscoreAreTheTopValuesAndEverythingElseIsZero) {
    // 62 = 111110, 63 = 111111: the bits 111110 111111 111110 111111.
    EXPECT_EQ(decode64("-_-_"), (bytes{0xFB, 0xFF, 0xBF}));
    EXPECT_EQ(decode64("_-"), bytes{0xFF});
    // "+", "/", "=", a space and bytes of 0x80 and above all count as "A".
    EXPECT_EQ(decode64("Q+/="), decode64("QAAA"));
    EXPECT_EQ(decode64("Q=//"), (bytes{0x40, 0, 0}));
    EXPECT_EQ(decode64("_+_="), decode64("_A_A"));
    EXPECT_EQ(decode64("\xC3\xA9 _"), decode64("AAA_"));
    EXPECT_EQ(decode64("QUJD===="), (bytes{'A', 'B', 'C', 0, 0, 0}));
}

TEST(Base64url, ReadsWhatTheEncoderWrites) {
    for (size_t length : {0, 1, 2, 3, 4, 5, 6, 7, 100, 1000, 4097}) {
        SCOPED_TRACE(length);
        bytes data = random_bytes(length, uint32_t(length) + 1);
        std::string text = encodeBase64url(data.data(), data.size());
        EXPECT_EQ(text.size(), length / 3 * 4 + (length % 3 ? length % 3 + 1 : 0));
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        EXPECT_EQ(decode64(text.c_str()), data);
    }
}

TEST(Lzss, LiteralsAndReferencesFollowTheFlagBitsFromBitZero) {
    // Flags 0b01000010: a literal, a reference, four literals, a reference, a literal.
    bytes input = {0x42, 'a', 0x01, 0x00, 'b', 'c', 'd', 'e', 0x05, 0x10, 'f',
                   // second flag byte: a literal, then a reference of 18 at distance 1
                   0x02, 'g', 0x01, 0xF0};
    // The first reference repeats "a" three times (distance 1); the second copies the
    // 4 bytes that start 5 back: length 1 + 3, distance 5.
    std::string expected =
        "a"
        "aaa"
        "bcde"
        "abcd"
        "f"
        "g" +
        std::string(18, 'g');
    EXPECT_EQ(expand(input, uint32_t(expected.size())), text_bytes(expected.c_str()));
}

TEST(Lzss, ShortDistancesRepeatTheLastBytes) {
    // Distance 1, length 18: the previous byte 18 times.
    EXPECT_EQ(expand({0x02, 'x', 0x01, 0xF0}, 19), bytes(19, 'x'));
    // Distance 2, length 7 over "ab": "abababa".
    EXPECT_EQ(expand({0x04, 'a', 'b', 0x02, 0x40}, 9), text_bytes("ababababa"));
    // Distance 0 copies the not yet written, still zero, bytes onto themselves.
    EXPECT_EQ(expand({0x02, 'z', 0x00, 0x20}, 6), (bytes{'z', 0, 0, 0, 0, 0}));
}

TEST(Lzss, AReferencePastTheEndIsCutAndDecodingStopsThere) {
    // The 18-byte run cut after 10 bytes; the flag bits and bytes left over are ignored.
    bytes input = {0xFE, 'x', 0x01, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(expand(input, 10), bytes(10, 'x'));
    EXPECT_EQ(expand(input, 1), bytes{'x'});
    // Nothing at all is asked for: nothing is read.
    bool ok = false;
    EXPECT_EQ(expand({}, 0, &ok), bytes{});
    EXPECT_TRUE(ok);
}

TEST(Lzss, MalformedDataIsRefusedWithoutReadingOrWritingOutOfBounds) {
    struct Case {
        const char* what;
        bytes input;
        uint32_t length;
    } cases[] = {
        {"no flag byte", {}, 1},
        {"input ends before the next flag byte", {0x00, 1, 2, 3, 4, 5, 6, 7, 8}, 9},
        {"a literal missing", {0x00, 'a'}, 2},
        {"a reference missing", {0x02, 'a'}, 4},
        {"half a reference", {0x02, 'a', 0x01}, 4},
        {"a reference before the start", {0x01, 0x01, 0x00}, 3},
        {"a reference one byte too far back", {0x04, 'a', 'b', 0x03, 0x00}, 5},
        {"the farthest reference at the start", {0x01, 0xFF, 0xFF}, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = true;
        expand(c.input, c.length, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST(Lzss, DamagedDataNeverLeavesItsBuffers) {
    // Compressed data cut short or with bytes changed, decoded to any length: under the
    // sanitizers any stray read or write ends the test. Whatever decodes, a shorter
    // output is always the start of a longer one, and undamaged data gives its bytes.
    std::mt19937 random(2024);
    int decoded = 0;
    for (int round = 0; round < 3000; round++) {
        bytes data = random_bytes(random() % 300, uint32_t(round));
        for (auto& b : data) b &= 3;  // few values, so there are references
        bytes input = compressLzss(data.data(), data.size());
        bool damaged = random() % 4 != 0;
        if (damaged && !input.empty()) {
            if (random() % 2)
                input.resize(random() % input.size());
            else
                for (int n = 0; n < 3; n++) input[random() % input.size()] = uint8_t(random());
        }
        uint32_t length = uint32_t(random() % (data.size() + 40));
        bool ok = false;
        bytes whole = expand(input, length, &ok);
        if (!damaged && length <= data.size()) {
            ASSERT_TRUE(ok);
            EXPECT_TRUE(std::equal(whole.begin(), whole.end(), data.begin()));
        }
        if (!ok) continue;
        decoded++;
        uint32_t shorter = length ? uint32_t(random() % length) : 0;
        bool shorter_ok = false;
        bytes part = expand(input, shorter, &shorter_ok);
        ASSERT_TRUE(shorter_ok);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin()));
    }
    EXPECT_GT(decoded, 600);
}

TEST(Lzss, EncoderOutputDecodesToTheSameBytes) {
    bytes period_4096 = repeat(random_bytes(4096, 7), 12000);  // matches only 4096 back
    bytes period_4095 = repeat(random_bytes(4095, 8), 12000);  // matches exactly at the window's edge
    bytes mixed = random_bytes(30000, 9);
    for (size_t i = 0; i < mixed.size(); i++)
        if (i / 700 % 2) mixed[i] = uint8_t(i / 700);
    struct Case {
        const char* what;
        bytes data;
        size_t most;  // largest acceptable compressed size
    } cases[] = {
        {"empty", {}, 0},
        {"one byte", {42}, 2},
        {"random, short", random_bytes(17, 1), 20},
        {"random", random_bytes(50000, 2), 50000 + 50000 / 8 + 1},
        {"zeros", bytes(120000, 0), 120000 / 18 * 2 + 120000 / 18 / 8 + 8},
        {"period 3", repeat({1, 2, 3}, 120000), 120000 / 18 * 2 + 120000 / 18 / 8 + 8},
        {"period 4096", period_4096, 12000 + 12000 / 8 + 1},
        {"period 4095", period_4095, 4095 + 4095 / 8 + (12000 - 4095) / 18 * 2 + 8000 / 18 / 8 + 8},
        // 15300 noise bytes at 9 bits each, and 21 runs of 700 at about 85 bytes each
        {"runs and noise", mixed, 15300 * 9 / 8 + 21 * 85 + 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bytes compressed = compressLzss(c.data.data(), c.data.size());
        EXPECT_LE(compressed.size(), c.most);
        EXPECT_EQ(expand(compressed, uint32_t(c.data.size())), c.data);
    }
}

TEST(Artwork, BannerConversionTurnsRowsAndMakesEveryPixelOpaque) {
    bytes stored = random_bytes(bannerWidth * bannerHeight * 3, 11);
    bytes pixels(bannerWidth * bannerHeight * 4, 0x5A);
    convertBottomUpBgr(stored.data(), bannerWidth, bannerHeight, pixels.data());
    for (uint32_t y = 0; y < bannerHeight; y++) {
        for (uint32_t x = 0; x < bannerWidth; x++) {
            const uint8_t* out = &pixels[y * 1600 + x * 4];
            const uint8_t* in = &stored[(99 - y) * 1200 + x * 3];
            ASSERT_EQ(bytes(out, out + 4), (bytes{in[0], in[1], in[2], 255})) << x << ", " << y;
        }
    }
    // The top row is the last 1200 stored bytes.
    for (uint32_t x = 0; x < bannerWidth; x++)
        ASSERT_EQ(bytes(&pixels[x * 4], &pixels[x * 4 + 3]),
                  bytes(&stored[118800 + x * 3], &stored[118800 + x * 3 + 3]));
}

TEST(Artwork, PicturesDecodeFromTheirTexts) {
    // An icon with transparent and opaque pixels, and a banner whose rows all differ.
    Image icon;
    icon.width = icon.height = iconSize;
    icon.rgba = random_bytes(iconSize * iconSize * 4, 12);
    for (size_t i = 3; i < icon.rgba.size(); i += 4) icon.rgba[i] = icon.rgba[i] & 1 ? 255 : 0;
    auto pixels = decode_picture(encodeArtwork(icon, ArtworkLayout::bgra).c_str(), iconSize, iconSize,
                                 ArtworkLayout::bgra);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(imageFromPixels(pixels.get(), iconSize, iconSize).rgba, icon.rgba);

    Image banner;
    banner.width = bannerWidth;
    banner.height = bannerHeight;
    banner.rgba.resize(bannerWidth * bannerHeight * 4);
    for (uint32_t y = 0; y < bannerHeight; y++)
        for (uint32_t x = 0; x < bannerWidth; x++) {
            uint8_t* p = &banner.rgba[(y * bannerWidth + x) * 4];
            p[0] = uint8_t(y);
            p[1] = uint8_t(x);
            p[2] = uint8_t(x >> 8 | y << 4);
            p[3] = 255;
        }
    bytes stored = storedLayout(banner, ArtworkLayout::bgrBottomUp);
    ASSERT_EQ(stored.size(), 120000u);
    EXPECT_EQ(stored[0], 0x30);    // blue of the bottom row's first pixel: 99 << 4, low byte
    EXPECT_EQ(stored[2], 99);      // red: its row
    EXPECT_EQ(stored[118802], 0);  // the top row comes last
    pixels = decode_picture(encodeArtwork(banner, ArtworkLayout::bgrBottomUp).c_str(), bannerWidth,
                            bannerHeight, ArtworkLayout::bgrBottomUp);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(imageFromPixels(pixels.get(), bannerWidth, bannerHeight).rgba, banner.rgba);
}

TEST(Artwork, TextsThatDoNotMakeAWholePictureGiveNothing) {
    Image icon;
    icon.width = icon.height = iconSize;
    icon.rgba = bytes(iconSize * iconSize * 4, 255);
    std::string text = encodeArtwork(icon, ArtworkLayout::bgra);
    EXPECT_TRUE(decode_picture(text.c_str(), iconSize, iconSize, ArtworkLayout::bgra));
    // Cut short, or asked for a larger picture than it holds.
    EXPECT_FALSE(
        decode_picture(text.substr(0, text.size() - 4).c_str(), iconSize, iconSize, ArtworkLayout::bgra));
    EXPECT_FALSE(decode_picture(text.c_str(), 64, 64, ArtworkLayout::bgra));
    EXPECT_FALSE(decode_picture("", iconSize, iconSize, ArtworkLayout::bgra));
    // "____" is a flag byte of references: the first one points before the start.
    EXPECT_FALSE(decode_picture("________", iconSize, iconSize, ArtworkLayout::bgra));
    EXPECT_FALSE(decode_picture(text.c_str(), 1u << 16, 1u << 16, ArtworkLayout::bgra));
}

TEST(Artwork, CommittedPicturesDecodeAndFitTheirLayouts) {
    struct Case {
        const char* text;
        uint32_t width, height;
        ArtworkLayout layout;
    } cases[] = {
        {iconSuccessText, iconSize, iconSize, ArtworkLayout::bgra},
        {iconFailureText, iconSize, iconSize, ArtworkLayout::bgra},
        {bannerText, bannerWidth, bannerHeight, ArtworkLayout::bgrBottomUp},
    };
    size_t total = 0;
    for (const auto& c : cases) {
        total += strlen(c.text);
        auto pixels = decode_picture(c.text, c.width, c.height, c.layout);
        ASSERT_TRUE(pixels);
        size_t transparent = 0;
        for (size_t i = 3; i < size_t(c.width) * c.height * 4; i += 4) {
            ASSERT_TRUE(pixels[i] == 0 || pixels[i] == 255);
            if (pixels[i] == 0) transparent++;
        }
        if (c.layout == ArtworkLayout::bgrBottomUp)
            EXPECT_EQ(transparent, 0u);
        else
            EXPECT_GT(transparent, 0u);  // an icon is a shape, not a square
    }
    EXPECT_LT(total, 32u * 1024);
}

#if defined(ZARVONA_ARTWORK_PNG)

namespace {

// A PNG source in artwork/, or the program icon made from them in app/resources/.
std::string resource(const char* name) {
    bool icon = std::string(name) == "zarvona.ico";
    return std::string(ZARVONA_SOURCE_DIR) + (icon ? "/app/resources/" : "/artwork/") + name;
}

Image read_source(const char* name) {
    Image image;
    std::string error;
    EXPECT_TRUE(readPng(resource(name), &image, &error)) << error;
    return image;
}

uint32_t le32(const bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

TEST(Artwork, CommittedTextsAreTheSourcePicturesPixelForPixel) {
    struct Case {
        const char* file;
        const char* text;
        uint32_t width, height;
        ArtworkLayout layout;
    } cases[] = {
        {"icon_success.png", iconSuccessText, iconSize, iconSize, ArtworkLayout::bgra},
        {"icon_failure.png", iconFailureText, iconSize, iconSize, ArtworkLayout::bgra},
        {"banner.png", bannerText, bannerWidth, bannerHeight, ArtworkLayout::bgrBottomUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Image source = read_source(c.file);
        ASSERT_EQ(source.width, c.width);
        ASSERT_EQ(source.height, c.height);
        auto pixels = decode_picture(c.text, c.width, c.height, c.layout);
        ASSERT_TRUE(pixels);
        Image shown = imageFromPixels(pixels.get(), c.width, c.height);
        for (uint32_t i = 0; i < c.width * c.height; i++) {
            const uint8_t* want = &source.rgba[i * 4];
            const uint8_t* got = &shown.rgba[i * 4];
            ASSERT_EQ(bytes(got, got + 4), bytes(want, want + 4))
                << "pixel " << i % c.width << ", " << i / c.width;
        }
    }
}

TEST(Artwork, CommittedProgramIconHoldsItsSourcePicturesAtEverySize) {
    bytes ico = [] {
        std::ifstream in(resource("zarvona.ico"), std::ios::binary);
        return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    Image drawn32 = read_source("program_icon_32.png"), drawn16 = read_source("program_icon_16.png");
    EXPECT_EQ(ico, makeIconFile(programIconImages(drawn32, drawn16)));

    // Read back independently of the writer: the directory, then each image: the
    // drawn pictures at 32 and 16, then enlarged by whole factors (every pixel of the
    // drawing repeated factor x factor times). The 256-pixel image is a PNG file;
    // the others carry a header, colour rows (bottom up, blue first) and a mask (set
    // exactly where alpha is 0).
    struct Size {
        uint32_t size;
        const Image& drawing;
        uint32_t factor;
    } sizes[] = {{32, drawn32, 1}, {16, drawn16, 1}, {48, drawn16, 3}, {64, drawn32, 2}, {256, drawn32, 8}};
    const size_t count = sizeof sizes / sizeof sizes[0];
    ASSERT_GE(ico.size(), 6u + count * 16);
    EXPECT_EQ(ico[2] | ico[3] << 8, 1);
    ASSERT_EQ(ico[4] | ico[5] << 8, int(count));
    for (size_t n = 0; n < count; n++) {
        const Size& want = sizes[n];
        SCOPED_TRACE(want.size);
        const uint8_t* entry = &ico[6 + 16 * n];
        EXPECT_EQ(entry[0], want.size & 0xFF);  // 256 is written as 0
        EXPECT_EQ(entry[1], want.size & 0xFF);
        EXPECT_EQ(entry[6] | entry[7] << 8, 32);
        uint32_t size = le32(ico, 6 + 16 * n + 8);
        uint32_t offset = le32(ico, 6 + 16 * n + 12);
        ASSERT_LE(size_t(offset) + size, ico.size());
        auto drawn = [&](uint32_t x, uint32_t y) {
            const uint8_t* p =
                &want.drawing.rgba[((y / want.factor) * want.drawing.width + x / want.factor) * 4];
            return bytes(p, p + 4);
        };
        if (want.size == 256) {
            ASSERT_EQ(memcmp(&ico[offset], "\x89PNG\r\n\x1a\n", 8), 0);
            Image png;
            std::string error;
            ASSERT_TRUE(readPngData(&ico[offset], size, &png, &error)) << error;
            ASSERT_EQ(png.width, 256u);
            ASSERT_EQ(png.height, 256u);
            for (uint32_t y = 0; y < 256; y++)
                for (uint32_t x = 0; x < 256; x++) {
                    const uint8_t* got = &png.rgba[(y * 256 + x) * 4];
                    ASSERT_EQ(bytes(got, got + 4), drawn(x, y)) << x << ", " << y;
                }
            continue;
        }
        EXPECT_EQ(le32(ico, offset), 40u);
        EXPECT_EQ(le32(ico, offset + 8), want.size * 2);
        uint32_t mask_row = (want.size + 31) / 32 * 4;
        ASSERT_EQ(size, 40 + want.size * want.size * 4 + mask_row * want.size);
        for (uint32_t y = 0; y < want.size; y++)
            for (uint32_t x = 0; x < want.size; x++) {
                bytes w = drawn(x, y);
                const uint8_t* got = &ico[offset + 40 + ((want.size - 1 - y) * want.size + x) * 4];
                ASSERT_EQ(bytes(got, got + 4), (bytes{w[2], w[1], w[0], w[3]})) << x << ", " << y;
                uint8_t mask =
                    ico[offset + 40 + want.size * want.size * 4 + (want.size - 1 - y) * mask_row + x / 8];
                EXPECT_EQ(bool(mask & (0x80 >> x % 8)), w[3] == 0) << x << ", " << y;
            }
    }
}

#endif
