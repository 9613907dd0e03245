/*
 * Evaluates constant expressions and single integer literals from text, and checks the returned
 * flag together with the stored int32_t. An expression has to use up its whole text, while a
 * literal may be followed by other characters. The result starts at 12345 in the table tests, so a
 * call that stores nothing is noticed; a failed call has to store 0. The nesting test builds texts
 * around core::expression_depth_limit, to show that deep input is refused and the last permitted
 * depth still works.
 */
#include "core/expression.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct value_case {
    const char* text;
    int32_t value;
};

}  // namespace

TEST(Expression, Values) {
    // Operators group as in C: in "1 | 2 ^ 3 & 4", 3 & 4 is 0, 2 ^ 0 is 2 and 1 | 2 is 3. Shift
    // counts wrap at 32, so "1 << 33" shifts by 1 and gives 2. A character literal packs its bytes
    // with the first one highest: 'ab' is 97 * 256 + 98 = 24930. Logical operators give 0 or 1,
    // never an operand, so "5 ^^ 0" is 1.
    const value_case cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"8 - 3 - 2", 3},
        {"-2 * 3", -6},
        {"- -2", 2},
        {"!0", 1},
        {"!7", 0},
        {"~0", -1},
        {"+5", 5},
        {"7 / 2", 3},
        {"-7 / 2", -3},
        {"-7 % 2", -1},
        {"7 % -2", 1},
        {"1 << 33", 2},
        {"1 << 31", INT32_MIN},
        {"-1 << 4", -16},
        {"-8 >> 1", -4},
        {"-8 >> 33", -4},
        {"256 >> 4", 16},
        {"2 < 3 == 1", 1},
        {"3 <= 3", 1},
        {"3 >= 4", 0},
        {"4 > 3 > 0", 1},
        {"-1 < 0", 1},  // signed comparison
        {"1 != 2", 1},
        {"6 & 3 | 8", 10},
        {"6 ^ 3", 5},
        {"1 | 2 ^ 3 & 4", 3},
        {"1 ^^ 1", 0},
        {"1 ^^ 0", 1},
        {"5 ^^ 0", 1},
        {"1 && 2", 1},
        {"1 && 0", 0},
        {"0 || 5", 1},
        {"0 || 0", 0},
        {"0 ? 1 : 2", 2},
        {"3 ? 1 : 2", 1},
        {"1 ? 2 : 3 ? 4 : 5", 2},
        {"0 ? 2 : 0 ? 4 : 5", 5},
        {"1 ? 0 ? 6 : 7 : 8", 7},
        {"1 || 0 ? 10 : 20", 10},
        {"0x1F + 0b11 + 017 + 'A'", 114},
        {"0X1f", 31},
        {"0B101", 5},
        {"0", 0},
        {"010", 8},
        {"0x", 0},
        {"'a'", 97},
        {"'ab'", 24930},
        {"'\xFF'", -1},  // bytes of a character literal are signed
        {"' '", 32},
        {"2147483647 + 1", INT32_MIN},  // wraps
        {"4294967296", 0},
        {"65536 * 65536", 0},
        {"-2147483648", INT32_MIN},
        {"-2147483648 % -1", 0},
        {"(((((1)))))", 1},
        {"\t 1\t+\t2 ", 3},
        {"1+2*3-4/2", 5},
        {"!!5", 1},
        {"-~0", 1},
        {"~-1", 0},
        {"-(2 + 3) * 2", -10},
        {"1 - -1", 2},
        {"2 * -3", -6},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t result = 12345;
        EXPECT_TRUE(core::evaluate_expression(c.text, result));
        EXPECT_EQ(result, c.value);
    }
}

TEST(Expression, Failures) {
    // The evaluator returns just true or false; the names beside the cases tell the reasons apart
    // for the reader and are not checked. "09" fails here because the 9 is left over, yet
    // evaluate_integer accepts the same text as 0.
    const char* cases[] = {
        "",         // unrecognized_token: nothing to read
        "   ",      // unrecognized_token
        "1 +",      // unrecognized_token
        "1 2",      // unrecognized_token
        "(1 + 2",   // mismatched_group
        "(1 + 2]",  // mismatched_group
        "()",       // unrecognized_token
        "1)",       // unrecognized_token
        "1 ? 2",    // mismatched_ternary
        "1 ? 2 3",  // mismatched_ternary
        "'ab",      // mismatched_char
        "'",        // mismatched_char
        "''",       // unrecognized_integer
        "1 = 1",    // unrecognized_token
        "1 < < 2",  // unrecognized_token
        "1 & & 2",  // the two characters of && must be adjacent
        "09",       // the octal literal ends after the 0
        "0b2",
        "x",
        "1 +\n2",  // only spaces and tabs are white space
        "1 / 0",   // division by zero
        "1 % 0",
        "5 / (3 - 3)",
        "-2147483648 / -1",  // the one quotient that does not fit
        "1 ? 2 / 0 : 3",     // both arms are always evaluated
        "0 && 1 / 0",        // so are both sides of &&
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        int32_t result = 12345;
        EXPECT_FALSE(core::evaluate_expression(text, result));
        EXPECT_EQ(result, 0);
    }
}

TEST(Expression, NestingIsBounded) {
    // Repeats open and close around middle: depth 2 with "(", "7" and ")" gives "((7))". Prefix
    // operators pass an empty close.
    auto nested = [](const char* open, int depth, const char* middle, const char* close) {
        std::string text;
        for (int i = 0; i < depth; i++) text += open;
        text += middle;
        for (int i = 0; i < depth; i++) text += close;
        return text;
    };
    // Read from the evaluator's header, so the edge cases move with the limit. The minus sign
    // check also needs it to be even: an odd limit would give -7.
    const int limit = core::expression_depth_limit;
    int32_t result = 0;

    EXPECT_TRUE(core::evaluate_expression(nested("(", limit, "7", ")").c_str(), result));
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(core::evaluate_expression(nested("(", limit + 1, "7", ")").c_str(), result));
    EXPECT_EQ(result, 0);

    EXPECT_TRUE(core::evaluate_expression(nested("-", limit, "7", "").c_str(), result));
    EXPECT_EQ(result, 7);  // an even number of negations
    EXPECT_FALSE(core::evaluate_expression(nested("!", limit + 1, "7", "").c_str(), result));

    // Every operator level inside every group: the deepest stack a text can build.
    std::string deep = nested("1 || 1 ^^ 1 && 1 | 1 ^ 1 & 1 == 1 < 1 << 1 + 1 * (", limit, "1", ")");
    // The operators run from loosest to tightest, so each one still waits for its right side when
    // the next group opens. The value stays 1 because the left side of every || is already 1.
    EXPECT_TRUE(core::evaluate_expression(deep.c_str(), result));
    EXPECT_EQ(result, 1);

    // Each false condition hands over to the arm on its right: two rounds give "0 ? 1 : 0 ? 1 :
    // 9", which is 9.
    std::string conditionals;
    for (int i = 0; i < limit / 2; i++) conditionals += "0 ? 1 : ";
    conditionals += "9";
    EXPECT_TRUE(core::evaluate_expression(conditionals.c_str(), result));
    EXPECT_EQ(result, 9);
    // A chain of conditionals nests without a single parenthesis, so it needs a bound as well. The
    // call has to return false here, not run out of stack.
    std::string too_many;
    for (int i = 0; i < 100000; i++) too_many += "0 ? 1 : ";
    too_many += "9";
    EXPECT_FALSE(core::evaluate_expression(too_many.c_str(), result));
    EXPECT_FALSE(core::evaluate_expression(nested("(", 100000, "1", ")").c_str(), result));
}

TEST(Expression, IntegerLiterals) {
    // The literal has to start at the first character, so a leading space or sign is refused, but
    // whatever follows it is ignored: "12abc" is 12. Values wrap at 32 bits, which makes
    // 4294967297 a 1 and 0xFFFFFFFF a -1. A prefix without digits, "0x", counts as 0, whereas a
    // character literal needs content and its closing quote.
    struct {
        const char* text;
        bool valid;
        int32_t value;
    } cases[] = {
        {"0x10", true, 16},    {"12abc", true, 12},     {"0", true, 0},           {"017", true, 15},
        {"09", true, 0},       {"0b101x", true, 5},     {"0xFFFFFFFF", true, -1}, {"'a'rest", true, 97},
        {"'ab'", true, 24930}, {" 12", false, 0},       {"-5", false, 0},         {"+5", false, 0},
        {"", false, 0},        {"''", false, 0},        {"'a", false, 0},         {"x1", false, 0},
        {"0x", true, 0},       {"4294967297", true, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t result = 12345;
        EXPECT_EQ(core::evaluate_integer(c.text, result), c.valid);
        EXPECT_EQ(result, c.value);
    }
}
