/*
 * Converts integers and reals to text and back. The integer formatters write digits backwards from
 * the end of a local buffer, since the lowest digit comes out first, and every finished text goes
 * through deliver, which applies the size rules. format_real chooses by magnitude between seven
 * extracted fraction digits below 2^64 and multi-limb integer arithmetic from there on. The
 * functions that return strings run their formatter twice, once to measure and once to write. The
 * integer parsers share accumulate, while parse_real has its own loops for the parts before and
 * after the point.
 */
#include "core/number.h"

#include <cmath>
#include <cstring>

namespace core {

namespace {

// Passes a result through memory, which rounds it to double where arithmetic runs in
// wider registers (x87 on 32-bit x86), so that every platform gets the same digits.
double rounded(double value) {
    // volatile forces a real store and load, so the extra register bits cannot survive.
    volatile double stored = value;
    return stored;
}

// Hands out the complete text of length t as every formatter does.
uint32_t deliver(char* buffer, const char* text, uint32_t t, uint32_t size) {
    if (!buffer) return t + 1;
    uint64_t limit = size == 0 ? UINT32_MAX : size;
    // One byte is kept for the terminator. "-1234" with size 4 has limit 4 and n 3, so "234" is
    // written and 4 is returned.
    uint32_t n = uint64_t(t) < limit - 1 ? t : static_cast<uint32_t>(limit - 1);
    memcpy(buffer, text + t - n, n);
    buffer[n] = 0;
    return uint64_t(t) + 1 < limit ? t + 1 : static_cast<uint32_t>(limit);
}

// Writes the digits of value in the given base (at most 16) to the end of text, which
// ends at end, and returns where they start.
char* digits_before(char* end, uint64_t value, unsigned base) {
    // Runs at least once, so that zero still gets its one digit.
    do {
        *--end = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    return end;
}

uint32_t format_unsigned(char* buffer, uint64_t value, unsigned base, bool negative, uint32_t size) {
    // The longest case is 64 binary digits.
    char text[72];
    char* end = text + sizeof text;
    char* start = digits_before(end, value, base);
    if (negative) *--start = '-';
    return deliver(buffer, start, static_cast<uint32_t>(end - start), size);
}

// The exact decimal digits of an integral double of 2^64 or more, into text (room for
// 310 bytes); returns their count.
uint32_t large_integer_digits(double value, char* text) {
    int exponent;
    // The fraction lies in [0.5, 1), so scaling it by 2^53 gives an integer with every mantissa
    // bit, and value is mantissa * 2^exponent once 53 is subtracted. For 2^64 that is 2^52 and 12.
    double fraction = frexp(value, &exponent);
    uint64_t mantissa = static_cast<uint64_t>(ldexp(fraction, 53));
    exponent -= 53;

    // Little-endian limbs of nine decimal digits: at most 309 digits in all.
    uint32_t limbs[36] = {};
    uint32_t used = 0;
    for (; mantissa != 0; mantissa /= 1000000000)
        limbs[used++] = static_cast<uint32_t>(mantissa % 1000000000);
    while (exponent > 0) {
        // 29 is the largest step whose carry fits one limb: a limb below 10^9 shifted by 29
        // carries less than 2^29, itself below 10^9. At 30 the carry could need two limbs. The
        // product stays below 2^59.
        int step = exponent < 29 ? exponent : 29;
        uint64_t carry = 0;
        for (uint32_t i = 0; i < used; i++) {
            uint64_t product = (uint64_t(limbs[i]) << step) + carry;
            limbs[i] = static_cast<uint32_t>(product % 1000000000);
            carry = product / 1000000000;
        }
        if (carry != 0) limbs[used++] = static_cast<uint32_t>(carry);
        exponent -= step;
    }

    char* out = text;
    // The top limb is written without leading zeros at the end of a 20-byte stretch of text, then
    // moved to the front.
    char* top = digits_before(out + 20, limbs[used - 1], 10);
    size_t head = static_cast<size_t>(out + 20 - top);
    memmove(out, top, head);
    out += head;
    for (uint32_t i = used - 1; i-- > 0;) {
        uint32_t limb = limbs[i];
        // Lower limbs take exactly nine digits each, leading zeros included, or the digits above
        // them would lose their place.
        for (int d = 8; d >= 0; d--) {
            out[d] = static_cast<char>('0' + limb % 10);
            limb /= 10;
        }
        out += 9;
    }
    return static_cast<uint32_t>(out - text);
}

// The text of a real of magnitude below 2^64 into text; returns its length.
uint32_t small_real_text(double magnitude, char* text) {
    double integral;
    double fraction = modf(magnitude, &integral);
    uint64_t whole = static_cast<uint64_t>(integral);
    uint64_t seventh = 0;
    for (int i = 0; i < 7; i++) {
        fraction = rounded(fraction * 10);
        // The fraction is not reduced after each step, so the newest digit is the last one of its
        // integer part: 0.25 becomes 2.5, then 25, and 25 % 10 gives 5.
        seventh = seventh * 10 + static_cast<uint64_t>(fraction) % 10;
    }
    uint64_t sixth = (seventh + 5) / 10;
    // Rounding can carry out of the fraction: 9999996 + 5 over 10 is 1000000, which becomes the
    // next whole number and ".0".
    if (sixth >= 1000000) {
        whole++;
        sixth = 0;
    }

    char digits[24];
    char* end = digits + sizeof digits;
    char* start = digits_before(end, whole, 10);
    uint32_t length = static_cast<uint32_t>(end - start);
    memcpy(text, start, length);
    text[length++] = '.';
    char places[6];
    for (int i = 5; i >= 0; i--) {
        places[i] = static_cast<char>('0' + sixth % 10);
        sixth /= 10;
    }
    // At least one place is kept, so a whole number still ends in ".0".
    int kept = 6;
    while (kept > 1 && places[kept - 1] == '0') kept--;
    memcpy(text + length, places, kept);
    return length + kept;
}

template <typename T>
string text_of(uint32_t (*format)(char*, T, uint32_t), T value) {
    string result;
    // The first call writes nothing and returns the length plus one; the second may then run
    // without a limit, which is what size 0 means.
    result.reserve(format(nullptr, value, 0));
    format(result.writable(), value, 0);
    return result;
}

int digit_value(char c, unsigned base) {
    // 99 exceeds every base in use, so a character that is no digit fails the same test as a digit
    // too large for the base.
    int value = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
    return value < static_cast<int>(base) ? value : -1;
}

uint64_t accumulate(const char* text, unsigned base) {
    uint64_t value = 0;
    // The terminator is no digit either, so the loop ends there at the latest.
    for (int digit; (digit = digit_value(*text, base)) >= 0; text++) value = value * base + unsigned(digit);
    return value;
}

}  // namespace

uint32_t format_decimal(char* buffer, int64_t value, uint32_t size) {
    // Negating after the conversion to unsigned also works for the most negative value, whose
    // magnitude 2^63 has no int64_t form.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return format_unsigned(buffer, magnitude, 10, value < 0, size);
}

uint32_t format_hex(char* buffer, uint64_t value, uint32_t size) {
    return format_unsigned(buffer, value, 16, false, size);
}

uint32_t format_binary(char* buffer, uint64_t value, uint32_t size) {
    return format_unsigned(buffer, value, 2, false, size);
}

uint32_t format_real(char* buffer, double value, uint32_t size) {
    // The text starts at text + 1, so that a sign can be put before it without moving it.
    char text[longest_real_text + 8];
    uint32_t length;
    bool negative = std::signbit(value);
    double magnitude = std::fabs(value);
    if (std::isnan(value)) {
        negative = false;
        length = 3;
        memcpy(text + 1, "nan", 3);
    } else if (std::isinf(value)) {
        length = 3;
        memcpy(text + 1, "inf", 3);
    } else if (magnitude >= 18446744073709551616.0) {
        length = large_integer_digits(magnitude, text + 1);
        memcpy(text + 1 + length, ".0", 2);
        length += 2;
    } else {
        length = small_real_text(magnitude, text + 1);
        // The test looks at the finished text, so negative zero and tiny negatives such as
        // -0.00000001 both lose their sign.
        if (length == 3 && memcmp(text + 1, "0.0", 3) == 0) negative = false;
    }
    if (negative) {
        text[0] = '-';
        return deliver(buffer, text, length + 1, size);
    }
    return deliver(buffer, text + 1, length, size);
}

string decimal_text(int64_t value) {
    return text_of(format_decimal, value);
}

string hex_text(uint64_t value) {
    return text_of(format_hex, value);
}

string binary_text(uint64_t value) {
    return text_of(format_binary, value);
}

string real_text(double value) {
    return text_of(format_real, value);
}

int64_t parse_decimal(const char* text) {
    if (!text) return 0;
    bool negative = *text == '-';
    // negative adds 1 to the pointer when there is a sign to skip. A lone "-" leaves no digits and
    // gives 0.
    uint64_t value = accumulate(text + negative, 10);
    return static_cast<int64_t>(negative ? 0 - value : value);
}

uint64_t parse_hex(const char* text) {
    if (!text) return 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text += 2;
    } else if (text[0] == '$') {
        text++;
    }
    return accumulate(text, 16);
}

uint64_t parse_binary(const char* text) {
    if (!text) return 0;
    if (text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
        text += 2;
    } else if (text[0] == '%') {
        text++;
    }
    return accumulate(text, 2);
}

double parse_real(const char* text) {
    if (!text) return 0;
    bool negative = *text == '-';
    text += negative;
    uint64_t whole = 0;
    for (; *text >= '0' && *text <= '9'; text++) whole = whole * 10 + unsigned(*text - '0');
    double value = static_cast<double>(whole);
    if (*text == '.') {
        uint64_t fraction = 0;
        uint32_t places = 0;
        bool full = false;
        for (text++; *text >= '0' && *text <= '9'; text++) {
            unsigned digit = unsigned(*text - '0');
            // True when fraction * 10 + digit would exceed 64 bits. It stays true from then on,
            // since a later digit that did fit would land in the wrong decimal place.
            full = full || fraction > (UINT64_MAX - digit) / 10;
            if (full) continue;
            fraction = fraction * 10 + digit;
            places++;
        }
        double part = static_cast<double>(fraction);
        // One division per digit taken: "2.50" has fraction 50 and 2 places, so 50 becomes 5, then
        // 0.5, and the value is 2.5.
        for (uint32_t i = 0; i < places; i++) part = rounded(part / 10);
        value = rounded(value + part);
    }
    return negative ? -value : value;
}

}  // namespace core
