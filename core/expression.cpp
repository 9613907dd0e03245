/*
 * Evaluates an integer expression straight from its text in one pass, without a token list or
 * tree: a cursor moves forward while recursive calls read and combine operands. evaluate gets its
 * operands from operand, which hands numbers to literal and sends parentheses and unary operators
 * back into evaluate through nested, where depth is counted. Errors are thrown from any depth and
 * become false with 0 in the entry points.
 */
#include "core/expression.h"

namespace core {

namespace {

// Every error ends the whole evaluation: it is thrown as one of these texts and caught
// only by the two entry points below.
const char* const unrecognized_integer = "unrecognized_integer";
const char* const mismatched_char = "mismatched_char";
const char* const unrecognized_token = "unrecognized_token";
const char* const mismatched_group = "mismatched_group";
const char* const mismatched_ternary = "mismatched_ternary";
const char* const division_by_zero = "division_by_zero";
const char* const division_overflow = "division_overflow";
const char* const nesting_too_deep = "nesting_too_deep";

// 99 lies above every base, so the test against 16 ends a run of digits at any other character,
// the terminator included.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// Precedence climbing: evaluate(level) reads an operand, then takes every operator
// whose precedence is at least level. Levels, loosest first: 1 inside parentheses,
// 2 "?:", 3 "||", 4 "^^", 5 "&&", 6 "|", 7 "^", 8 "&", 9 "== !=", 10 "< <= > >=",
// 11 "<< >>", 12 "+ -", 13 "* / %"; a unary operand is evaluated at 13.
class evaluator {
public:
    explicit evaluator(const char* text) : cursor(text) {}

    // The tests run from the tightest operator to the loosest, each group behind a return for
    // calls whose level is too high. In 2+3*4 the call for the right side of + runs at 12, still
    // takes the * and returns 12, which gives 14.
    int32_t evaluate(int level) {
        skip_space();
        if (!*cursor) throw unrecognized_token;
        int32_t value = operand();
        for (;;) {
            skip_space();
            char c = cursor[0];
            if (!c) return value;
            char c2 = cursor[1];

            if (level > 12) return value;
            if (c == '*' || c == '/' || c == '%') {
                cursor++;
                // Level 13 returns before the * test, so the right operand ends there and the loop
                // goes on from the left: 8/4/2 becomes 2/2, which is 1.
                int32_t right = evaluate(13);
                value = c == '*' ? wrap(uint32_t(value) * uint32_t(right)) : divide(c, value, right);
                continue;
            }
            if (level > 11) return value;
            if (c == '+' || c == '-') {
                cursor++;
                int32_t right = evaluate(12);
                value =
                    wrap(c == '+' ? uint32_t(value) + uint32_t(right) : uint32_t(value) - uint32_t(right));
                continue;
            }
            if (level > 10) return value;
            // The shifts must be tested before the comparisons, or the first < of << would be
            // taken as less-than.
            if ((c == '<' || c == '>') && c2 == c) {
                cursor += 2;
                // The mask keeps the count within 0 to 31, as shifting by 32 or more is undefined:
                // 1<<33 gives 2.
                uint32_t count = uint32_t(evaluate(11)) & 31;
                // >> of a negative value keeps the sign with every compiler this builds on.
                value = c == '<' ? wrap(uint32_t(value) << count) : value >> count;
                continue;
            }
            if (level > 9) return value;
            if (c == '<' || c == '>') {
                bool equal = c2 == '=';
                cursor += equal ? 2 : 1;
                int32_t right = evaluate(10);
                value = c == '<' ? (equal ? value <= right : value < right)
                                 : (equal ? value >= right : value > right);
                continue;
            }
            if (level > 8) return value;
            if ((c == '=' || c == '!') && c2 == '=') {
                cursor += 2;
                int32_t right = evaluate(9);
                value = c == '=' ? value == right : value != right;
                continue;
            }
            if (level > 7) return value;
            if (c == '&' && c2 != '&') {
                cursor++;
                value &= evaluate(8);
                continue;
            }
            if (level > 6) return value;
            if (c == '^' && c2 != '^') {
                cursor++;
                value ^= evaluate(7);
                continue;
            }
            if (level > 5) return value;
            if (c == '|' && c2 != '|') {
                cursor++;
                value |= evaluate(6);
                continue;
            }
            if (level > 4) return value;
            if (c == '&' && c2 == '&') {
                cursor += 2;
                // Read into a variable first: with the call inside the && below, a left side of 0
                // would skip it and leave the cursor in front of the unread operand.
                int32_t right = evaluate(5);
                value = value != 0 && right != 0;
                continue;
            }
            if (level > 3) return value;
            if (c == '^' && c2 == '^') {
                cursor += 2;
                int32_t right = evaluate(4);
                value = (value != 0) != (right != 0);
                continue;
            }
            if (level > 2) return value;
            if (c == '|' && c2 == '|') {
                cursor += 2;
                int32_t right = evaluate(3);
                value = value != 0 || right != 0;
                continue;
            }
            if (c == '?') {
                cursor++;
                // The arms run at 2, which still takes a "?", so a chain groups to the right:
                // 1?2:0?3:4 is 2, not 3.
                int32_t middle = nested(2);
                if (*cursor != ':') throw mismatched_ternary;
                cursor++;
                int32_t last = nested(2);
                value = value != 0 ? middle : last;
                continue;
            }
            // The caller decides about the character: a ")" closes a group, and
            // anything else left at the top is an error.
            if (level >= 2 || (level == 1 && c == ')')) return value;
            // Only levels 0 and 1 get here: a stray ")" fails at the top, a stray ":" also inside
            // parentheses.
            throw unrecognized_token;
        }
    }

    // The prefix picks the base, and reading stops at the first character that is no digit of it:
    // "0x" alone gives 0, and "08" gives 0 with the cursor on the 8. The cursor moves only on
    // success.
    int32_t literal() {
        const char* p = cursor;
        uint32_t value = 0;
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            for (p += 2; digit_value(*p) < 16; p++) value = value * 16 + uint32_t(digit_value(*p));
        } else if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B')) {
            for (p += 2; *p == '0' || *p == '1'; p++) value = value * 2 + uint32_t(*p - '0');
        } else if (p[0] == '0') {
            for (p++; *p >= '0' && *p <= '7'; p++) value = value * 8 + uint32_t(*p - '0');
        } else if (p[0] >= '1' && p[0] <= '9') {
            for (; *p >= '0' && *p <= '9'; p++) value = value * 10 + uint32_t(*p - '0');
        } else if (p[0] == '\'' && p[1] != '\'' && p[1] != 0) {
            p++;
            do {
                // The cast gives the same result whether plain char is signed or not; a single
                // byte of 0xFF gives -1.
                value = value * 256 + uint32_t(int32_t(static_cast<signed char>(*p)));
                p++;
                // Tested before the loop looks for the closing apostrophe, so an unclosed literal
                // stops at the terminator.
                if (!*p) throw mismatched_char;
            } while (*p != '\'');
            p++;
        } else if (p[0] == '\'' && p[1] == 0) {
            throw mismatched_char;
        } else {
            throw unrecognized_integer;
        }
        cursor = p;
        return wrap(value);
    }

private:
    void skip_space() {
        while (*cursor == ' ' || *cursor == '\t') cursor++;
    }

    // Values wrap modulo 2^32.
    static int32_t wrap(uint32_t value) { return static_cast<int32_t>(value); }

    static int32_t divide(char op, int32_t value, int32_t right) {
        if (right == 0) throw division_by_zero;
        // INT32_MIN / -1 and INT32_MIN % -1 are both undefined in C++, so a divisor of -1 is
        // settled before the real division.
        if (right == -1) {
            // The one quotient that does not fit; the remainder is 0 in any case.
            if (op == '%') return 0;
            if (value == INT32_MIN) throw division_overflow;
        }
        return op == '/' ? value / right : value % right;
    }

    // Parentheses, unary operators and the arms of "?:" nest without bound in the
    // grammar; the depth is limited so that no text can exhaust the stack.
    int32_t nested(int level) {
        // 256 levels pass and the 257th throws. Right sides of binary operators call evaluate
        // directly without being counted, as each such call has a higher level than its caller,
        // which bounds them.
        if (++depth > expression_depth_limit) throw nesting_too_deep;
        int32_t value = evaluate(level);
        depth--;
        return value;
    }

    int32_t operand() {
        char c = *cursor;
        if (c == '(') {
            cursor++;
            int32_t value = nested(1);
            // evaluate skips white space before it returns, so the cursor already stands on the
            // deciding character.
            if (*cursor != ')') throw mismatched_group;
            cursor++;
            return value;
        }
        if (c == '!' || c == '~' || c == '+' || c == '-') {
            cursor++;
            int32_t value = nested(13);
            return c == '!' ? value == 0 : c == '~' ? ~value : c == '+' ? value : wrap(0u - uint32_t(value));
        }
        if ((c >= '0' && c <= '9') || c == '\'') return literal();
        throw unrecognized_token;
    }

    const char* cursor;
    int depth = 0;
};

}  // namespace

bool evaluate_expression(const char* text, int32_t& result) {
    try {
        // Level 0 returns only at the terminator, so success means the whole text was read.
        result = evaluator(text).evaluate(0);
        return true;
    } catch (const char*) {
        result = 0;
        return false;
    }
}

bool evaluate_integer(const char* text, int32_t& result) {
    try {
        result = evaluator(text).literal();
        return true;
    } catch (const char*) {
        result = 0;
        return false;
    }
}

}  // namespace core
