/*
 * Turns text from UTF-8 to UTF-16 and back and compares the results with written-out expectations,
 * for valid and for ill-formed input. utf16_copy takes a UTF-8 text and utf8_copy a UTF-16 text,
 * and each shows its result through data() and length(), so one can feed the other for a round
 * trip. utf8_decode and utf8_encode are checked one code point at a time. The tests share no state
 * and can run in any order.
 */
#include "core/utf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using core::utf16_char;
using core::utf16_copy;
using core::utf8_copy;

namespace {

// Stops at the first zero unit, so it sees what a reader of the terminated text sees; length() has
// to be checked apart from it.
std::u16string units_of(const utf16_copy& copy) {
    std::u16string result;
    for (const utf16_char* p = copy.data(); *p; p++) result += static_cast<char16_t>(*p);
    return result;
}

// Gives the units the type that utf8_copy reads. The result owns them, so it must stay in a
// variable while c_str() is in use.
std::basic_string<utf16_char> platform_text(const std::u16string& text) {
    return std::basic_string<utf16_char>(text.begin(), text.end());
}

}  // namespace

TEST(Utf, NullAndEmptyAreTheEmptyText) {
    utf16_copy null16(nullptr), empty16("");
    EXPECT_EQ(null16.length(), 0u);
    EXPECT_EQ(empty16.length(), 0u);
    EXPECT_EQ(null16.data()[0], 0);
    EXPECT_EQ(null16.data()[1], 0);

    utf8_copy null8(nullptr);
    EXPECT_STREQ(null8.data(), "");
    EXPECT_EQ(null8.data()[1], 0);
}

TEST(Utf, EndsInTwoZeros) {
    utf16_copy wide("ab");
    EXPECT_EQ(wide.length(), 2u);
    // The letters take units 0 and 1, so the two zeros lie at 2 and 3, beyond what length()
    // counts.
    EXPECT_EQ(wide.data()[2], 0);
    EXPECT_EQ(wide.data()[3], 0);

    auto units = platform_text(u"ab");
    utf8_copy narrow(units.c_str());
    EXPECT_EQ(narrow.length(), 2u);
    EXPECT_EQ(narrow.data()[2], 0);
    EXPECT_EQ(narrow.data()[3], 0);
}

TEST(Utf, ValidTextRoundTrips) {
    struct Case {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"Zarvona", u"Zarvona"},
        {"C:\\games\\ROM_日本語.gba", u"C:\\games\\ROM_日本語.gba"},
        {"é ß €", u"é ß €"},
        {"\xF0\x9F\x8E\xAE", u"\U0001F3AE"},  // a surrogate pair
        {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
         u"\u007F\u0080\u07FF\u0800\uFFFF\U0010FFFF"},  // the edges of every length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        utf16_copy wide(c.utf8);
        EXPECT_EQ(units_of(wide), c.utf16);
        // Counts units, not characters: U+1F3AE gives 2 here and 4 bytes on the way back.
        EXPECT_EQ(wide.length(), c.utf16.size());
        utf8_copy back(wide.data());
        EXPECT_STREQ(back.data(), c.utf8);
        EXPECT_EQ(back.length(), strlen(c.utf8));
    }
}

TEST(Utf, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},  // a byte that starts nothing
        {"a\x80"
         "b",
         u"a\uFFFDb"},          // a lone continuation byte
        {"a\xC3", u"a\uFFFD"},  // cut short by the end
        {"\xE6\x97"
         "x",
         u"\uFFFDx"},  // a three-byte form cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(units_of(utf16_copy(c.utf8)), c.utf16);
    }
}

TEST(Utf, LoneSurrogatesBecomeReplacementCharacters) {
    auto lone = platform_text(std::u16string(u"a") + char16_t(0xD800) + u"b");
    EXPECT_STREQ(utf8_copy(lone.c_str()).data(),
                 "a\xEF\xBF\xBD"
                 "b");
}

TEST(Utf, DecodesOneCodePointWithinTheBytesGiven) {
    struct Case {
        const char* bytes;
        uint32_t length;  // bytes that may be read
        uint32_t code, taken;
    } cases[] = {
        {"A", 1, 'A', 1},
        {"\xC3\xA9", 2, 0xE9, 2},
        {"\xE3\x83\xAD", 3, 0x30ED, 3},
        {"\xF0\x9F\x8E\xAE", 4, 0x1F3AE, 4},
        {"\xE3\x83\xAD", 2, 0xFFFD, 2},  // the length cuts it short, not the bytes
        {"\xF0\x9F\x8E\xAE", 1, 0xFFFD, 1},
        {"\xC3(", 2, 0xFFFD, 1},
        {"\xE0\x80\x80", 3, 0xFFFD, 1},  // overlong: the second byte is out of range
        {"\xED\xA0\x80", 3, 0xFFFD, 1},  // a surrogate
        {"\xF4\x90\x80\x80", 4, 0xFFFD, 1},
        {"\x80", 1, 0xFFFD, 1},
        {"\xFF", 1, 0xFFFD, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        uint32_t code = 0;
        // The result is how far a caller moves on: after \xC3( it is 1, so the ( is decoded next,
        // while \xE3\x83 cut by the length takes both bytes.
        EXPECT_EQ(core::utf8_decode(c.bytes, c.length, &code), c.taken);
        EXPECT_EQ(code, c.code);
    }
}

TEST(Utf, EncodesEveryLengthOfCodePoint) {
    struct Case {
        uint32_t code;
        const char* bytes;
    } cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Four bytes for the longest form and a zero that ends it for EXPECT_STREQ.
        char out[5] = {};
        uint32_t n = core::utf8_encode(c.code, out);
        EXPECT_EQ(n, strlen(c.bytes));
        // Without an output the length alone is returned, so the room needed can be measured
        // first.
        EXPECT_EQ(core::utf8_encode(c.code, nullptr), n);
        EXPECT_STREQ(out, c.bytes);
        uint32_t back = 0;
        EXPECT_EQ(core::utf8_decode(out, n, &back), n);
        EXPECT_EQ(back, c.code);
    }
}
