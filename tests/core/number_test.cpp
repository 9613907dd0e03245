/*
 * Checks the conversions between numbers and text: formatters that write into a caller's buffer,
 * functions and string members that return or hold the text, and parsers that read it back. The
 * buffer formatters go through run(), which also watches the bytes around the terminator. They
 * share one contract: size 0 means no limit, a smaller size keeps the end of the text, and the
 * result counts the terminator. The parsers stop at the first byte they cannot use and give 0 when
 * nothing was read.
 */
#include "core/number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// What one formatter call left in the buffer, next to the size it returned.
struct formatted {
    std::string text;
    uint32_t result;
};

// Runs a formatter into a buffer of 400 bytes pre-filled with a marker, and checks that
// nothing lands past the terminator it reports.
template <typename T>
formatted run(uint32_t (*format)(char*, T, uint32_t), T value, uint32_t size) {
    // Large enough for the longest text used here, -DBL_MAX with 312 characters and a terminator.
    char buffer[400];
    memset(buffer, '#', sizeof buffer);
    uint32_t result = format(buffer, value, size);
    // The bounded search gives 400 when no terminator was written, which the next check reports.
    size_t length = strnlen(buffer, sizeof buffer);
    EXPECT_LT(length, sizeof buffer);
    // Size 0 sets no limit, so there is nothing to compare the length with.
    if (size != 0) {
        EXPECT_LT(length, size);
    }
    // The byte after the terminator must still hold the marker; a text that was built longer and
    // then cut in place would show here.
    if (length + 1 < sizeof buffer) {
        EXPECT_EQ(buffer[length + 1], '#');
    }
    return {buffer, result};
}

}  // namespace

// The result is the smaller of the size and the full length plus one. For -123 the full need is 5,
// so size 9 gives 5, while size 3 leaves room for "23" and gives 3.
TEST(Number, FormatDecimalKeepsTheLowDigits) {
    struct {
        int64_t value;
        uint32_t size;
        const char* text;
        uint32_t result;
    } cases[] = {
        {-123, 0, "-123", 5},
        {-123, 5, "-123", 5},
        {-123, 9, "-123", 5},
        {-123, 4, "123", 4},  // the minus sign goes first
        {-123, 3, "23", 3},
        {-123, 1, "", 1},
        {0, 0, "0", 2},
        {7, 2, "7", 2},
        {INT64_MIN, 0, "-9223372036854775808", 21},
        {INT64_MAX, 0, "9223372036854775807", 20},
        {INT64_MIN, 5, "5808", 5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " size " + std::to_string(c.size));
        formatted f = run(core::format_decimal, c.value, c.size);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.result, c.result);
        // With no buffer the call only measures: the full need comes back even where the row's
        // size is smaller, as with -123 and size 3, which still gives 5.
        EXPECT_EQ(core::format_decimal(nullptr, c.value, c.size),
                  strlen(core::decimal_text(c.value).data()) + 1);
    }
}

TEST(Number, FormatHexAndBinary) {
    struct {
        uint32_t (*format)(char*, uint64_t, uint32_t);
        uint64_t value;
        uint32_t size;
        const char* text;
        uint32_t result;
    } cases[] = {
        {core::format_hex, 255, 0, "ff", 3},
        {core::format_hex, 0, 0, "0", 2},
        {core::format_hex, 0xABCDEF0123456789, 0, "abcdef0123456789", 17},
        {core::format_hex, UINT64_MAX, 4, "fff", 4},
        {core::format_hex, 0x1234, 3, "34", 3},
        {core::format_binary, 5, 0, "101", 4},
        {core::format_binary, 5, 3, "01", 3},
        {core::format_binary, 0, 0, "0", 2},
        {core::format_binary, uint64_t(1) << 63, 0,
         "1000000000000000000000000000000000000000000000000000000000000000", 65},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        formatted f = run(c.format, c.value, c.size);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.result, c.result);
    }
    // The size of 1 is ignored without a buffer: "ff" and its terminator need 3.
    EXPECT_EQ(core::format_hex(nullptr, 255, 1), 3u);
    EXPECT_EQ(core::format_binary(nullptr, 5, 0), 4u);
}

// Values are rounded to six places, then trailing zeros are dropped down to one digit after the
// point: 0.05 gives "0.05" and 100 gives "100.0". Rounding can carry into the whole part, as
// 0.9999996 gives "1.0". Whole parts of 2^64 and more are still written digit by digit.
TEST(Number, FormatReal) {
    struct {
        double value;
        const char* text;
    } cases[] = {
        {3.14159265, "3.141593"},
        {2.5, "2.5"},
        {100, "100.0"},
        {0, "0.0"},
        {0.05, "0.05"},
        {0.0000005, "0.000001"},
        {0.0000004, "0.0"},
        {0.9999996, "1.0"},
        {2.675, "2.675"},
        {123456.5, "123456.5"},
        {1e15 + 0.25, "1000000000000000.25"},
        {18446744073709549568.0, "18446744073709549568.0"},  // the largest double below 2^64
        {-2.5, "-2.5"},
        {-0.9999996, "-1.0"},
        {-0.0, "0.0"},
        {-0.0000001, "0.0"},  // no sign on a magnitude that rounds to zero
        {18446744073709551616.0, "18446744073709551616.0"},
        {1e20, "100000000000000000000.0"},
        {-1e22, "-10000000000000000000000.0"},
        {std::ldexp(1.0, 100), "1267650600228229401496703205376.0"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        formatted f = run(core::format_real, c.value, 0);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.result, strlen(c.text) + 1);
        EXPECT_EQ(core::format_real(nullptr, c.value, 0), strlen(c.text) + 1);
        EXPECT_STREQ(core::real_text(c.value).data(), c.text);
    }

    // The text is rounded first and cut afterwards: "3.141593" in 4 bytes keeps its last three
    // characters.
    formatted cut = run(core::format_real, 3.14159265, 4);
    EXPECT_EQ(cut.text, "593");
    EXPECT_EQ(cut.result, 4u);
    cut = run(core::format_real, -2.5, 4);
    EXPECT_EQ(cut.text, "2.5");

    // The largest double: every one of its 309 digits.
    formatted largest = run(core::format_real, DBL_MAX, 0);
    // 309 digits, ".0" and the terminator make 312.
    EXPECT_EQ(largest.result, core::longest_real_text);
    EXPECT_EQ(largest.text.substr(0, 20), "17976931348623157081");
    EXPECT_EQ(largest.text.substr(largest.text.size() - 12), "4124858368.0");
    formatted smallest = run(core::format_real, -DBL_MAX, 0);
    // The same 312 is reached without the terminator here, because the minus sign adds one
    // character.
    EXPECT_EQ(smallest.text.size(), core::longest_real_text);
    EXPECT_EQ(smallest.text, "-" + largest.text);
}

TEST(Number, TextsAreNewStrings) {
    core::string seven = core::decimal_text(7);
    EXPECT_STREQ(seven.data(), "7");
    // One digit would need far less; 64 is the least room these functions give a new string.
    EXPECT_EQ(seven.capacity(), 64u);
    EXPECT_STREQ(core::hex_text(0xBEEF).data(), "beef");
    EXPECT_STREQ(core::binary_text(6).data(), "110");
    EXPECT_STREQ(core::real_text(0.5).data(), "0.5");

    // A text of 64 characters is reserved 65 bytes.
    core::string ones = core::binary_text(UINT64_MAX);
    EXPECT_EQ(strlen(ones.data()), 64u);
    EXPECT_EQ(ones.capacity(), 65u);
    // Room is the text's length plus one: 311 + 1 = 312.
    EXPECT_EQ(core::real_text(DBL_MAX).capacity(), core::longest_real_text);
}

TEST(Number, StringMembers) {
    core::string negative(-42);
    EXPECT_STREQ(negative.data(), "-42");
    // Building from a number starts with room for 64, unlike building from a text, where the room
    // is the text's length.
    EXPECT_EQ(negative.capacity(), 64u);
    core::string most(INT32_MIN);
    EXPECT_STREQ(most.data(), "-2147483648");
    core::string real(2.5);
    EXPECT_STREQ(real.data(), "2.5");
    EXPECT_EQ(real.capacity(), 64u);

    core::string s("x");
    s = 17;
    EXPECT_STREQ(s.data(), "17");
    // The literal 0 selects the integer overload, so it adds the digit "0" and is not taken for a
    // null text.
    s.append(-3).append(0);
    EXPECT_STREQ(s.data(), "17-30");
    // Assigning and appending numbers grow the string only to the length needed, here the five
    // characters of "17-30".
    EXPECT_EQ(s.capacity(), 5u);
    s = 0.05;
    EXPECT_STREQ(s.data(), "0.05");
    s = 1e20;
    EXPECT_STREQ(s.data(), "100000000000000000000.0");
    EXPECT_EQ(s.capacity(), 23u);

    EXPECT_EQ(core::string("-123abc").parse_decimal(), -123);
    EXPECT_EQ(core::string("").parse_decimal(), 0);
}

// Each text goes through all three parsers. A prefix counts only for its own base, and only once:
// "0b101" is 5 in binary, but in hex the b is a digit and gives 0xB101. A minus sign is accepted
// by the decimal parser alone. Overflow keeps the low 64 bits, so a long hex text is worth its
// last 16 digits.
TEST(Number, ParseIntegers) {
    struct {
        const char* text;
        int64_t decimal;
        uint64_t hex;
        uint64_t binary;
    } cases[] = {
        {"0x1F", 0, 31, 0},
        {"0X1f", 0, 31, 0},
        {"$ff", 0, 255, 0},
        {"1g", 1, 1, 1},
        {"0X", 0, 0, 0},
        {"0b101", 0, 0xB101, 5},
        {"0B11", 0, 0xB11, 3},
        {"%11", 0, 0, 3},
        {"102", 102, 0x102, 2},
        {"-42", -42, 0, 0},
        {"42abc", 42, 0x42ABC, 0},
        {"+5", 0, 0, 0},
        {" 5", 0, 0, 0},
        {"", 0, 0, 0},
        {"-", 0, 0, 0},
        {"$$1", 0, 0, 0},
        {"0x$1", 0, 0, 0},
        {"9223372036854775807", INT64_MAX, 0x3372036854775807, 0},
        {"-9223372036854775808", INT64_MIN, 0, 0},
        {"18446744073709551617", 1, 0x6744073709551617, 1},  // wraps
        {"0x10000000000000001", 0, 1, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(core::parse_decimal(c.text), c.decimal);
        EXPECT_EQ(core::parse_hex(c.text), c.hex);
        EXPECT_EQ(core::parse_binary(c.text), c.binary);
    }
    EXPECT_EQ(core::parse_decimal(nullptr), 0);
    EXPECT_EQ(core::parse_hex(nullptr), 0u);
    EXPECT_EQ(core::parse_binary(nullptr), 0u);
}

TEST(Number, ParseReal) {
    struct {
        const char* text;
        double value;
    } cases[] = {
        {"-2.5", -2.5},
        {"1.05", 1.05},
        {"12abc", 12},
        {"-5x", -5},
        {".5", 0.5},
        {"", 0},
        {"3.", 3},
        {"-.25", -0.25},
        {"1.2.3", 1.2},
        {"+1", 0},
        {"0.000001", 0.000001},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(core::parse_real(c.text), c.value);
    }
    EXPECT_EQ(core::parse_real(nullptr), 0);
    // Exact equality here, where the table above allows a few units in the last place.
    EXPECT_EQ(core::parse_real("1.05"), 1.05);
    EXPECT_EQ(core::parse_real("-2.5"), -2.5);

    // Fraction digits beyond what 64 bits hold no longer wrap into nonsense.
    EXPECT_DOUBLE_EQ(core::parse_real("0.333333333333333333333333333"), 1.0 / 3);
    EXPECT_DOUBLE_EQ(core::parse_real("2.99999999999999999999999"), 3.0);
    EXPECT_DOUBLE_EQ(core::parse_real("0.00000000000000000000001"), 1e-23);

    // What format_real writes reads back to within its six places.
    for (double value : {0.0, 1.5, 3.141593, 100.0, 0.05, 123456.789, 98765.4321}) {
        SCOPED_TRACE(value);
        // Half a unit of the sixth place, 0.0000005, is the most that rounding in the text can
        // take away.
        EXPECT_NEAR(core::parse_real(core::real_text(value).data()), value, 5e-7);
        EXPECT_NEAR(core::parse_real(core::real_text(-value).data()), -value, 5e-7);
    }
}
