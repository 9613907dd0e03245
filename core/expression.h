#pragma once

#include <cstdint>

// Integer expressions in infix notation over signed 32-bit values, as in C: unary
// ! ~ + -, then * / %, + -, << >>, < <= > >=, == !=, &, ^, |, &&, ^^ (exclusive or of
// truth values), || and the conditional ?:, with parentheses. Binary operators are
// left-associative; &&, ^^ and || and both arms of ?: always evaluate both sides.
// Addition, subtraction, multiplication and negation wrap; shift counts are taken
// modulo 32 and >> keeps the sign. Only spaces and tabs count as white space.
//
// Integer literals: "0x" hexadecimal, "0b" binary, "0" octal, decimal, and character
// literals in apostrophes ('a' is 97, 'ab' is 24930); digits wrap modulo 2^32.

namespace core {

// True with the value when the whole text is one valid expression. False with a result
// of 0 on any error, a division or remainder by zero, the most negative value divided
// by -1, and nesting (parentheses, unary operators, conditionals) deeper than
// expression_depth_limit.
bool evaluate_expression(const char* text, int32_t& result);

// True with the value when the text begins with an integer literal (what follows it is
// ignored); false with 0 otherwise. No white space or sign is accepted before it.
bool evaluate_integer(const char* text, int32_t& result);

constexpr int expression_depth_limit = 256;

}  // namespace core
