#pragma once

#include <cstdint>

#include "core/string.h"

// Conversions between numbers and their texts: signed decimal, unsigned hexadecimal and
// binary, and reals in plain positional notation. No prefixes, plus signs, spaces or
// exponents are written.
//
// Every formatter takes a buffer, a value and the buffer's size in bytes, terminator
// included; a size of 0 means no limit. With a null buffer nothing is written and the
// result is the room the whole text needs, T + 1 for a text of T characters. Otherwise
// the rightmost min(T, size - 1) characters and a zero byte are written and the result
// is min(size, T + 1): when room runs short the low-order digits survive and the
// leading characters, a minus sign first, are dropped.

namespace core {

// The longest text format_real writes: the 309 digits of the largest double, ".0" and a
// sign.
constexpr uint32_t longest_real_text = 312;

// "-" for a negative value, then at least one digit; the most negative value included.
uint32_t format_decimal(char* buffer, int64_t value, uint32_t size);
// Lowercase digits, at least one.
uint32_t format_hex(char* buffer, uint64_t value, uint32_t size);
uint32_t format_binary(char* buffer, uint64_t value, uint32_t size);
// The integer part, ".", and one to six fraction digits: the value is rounded half up
// at the seventh fraction digit, taken by truncation, and trailing zeros are dropped
// ("2.5", "100.0"). A negative value writes "-" and its magnitude, unless the magnitude
// rounds to "0.0". Values of 2^64 and above write every digit of their exact integer
// value and ".0"; infinities write "inf" or "-inf", and NaN writes "nan".
uint32_t format_real(char* buffer, double value, uint32_t size);

// The texts above in new strings: room for 64 characters, more when the text needs it.
string decimal_text(int64_t value);
string hex_text(uint64_t value);
string binary_text(uint64_t value);
string real_text(double value);

// The parsers read from the start of the text and stop at the first character that does
// not belong; they skip no spaces and take no "+". Digits are accumulated in 64 bits
// and wrap silently. A null text, or one with no digits, reads as 0.

// An optional "-" first, then decimal digits.
int64_t parse_decimal(const char* text);
// An optional "0x", "0X" or "$", then hexadecimal digits in either case.
uint64_t parse_hex(const char* text);
// An optional "0b", "0B" or "%", then binary digits.
uint64_t parse_binary(const char* text);
// An optional "-", decimal digits, then optionally "." and fraction digits. Fraction
// digits that no longer fit 64 bits together with those before them are read but
// ignored: they lie below a double's precision.
double parse_real(const char* text);

}  // namespace core
