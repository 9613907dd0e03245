// The UTF conversions without Windows, with the results of Windows' own converter:
// each maximal ill-formed subsequence of UTF-8 and each lone surrogate of UTF-16
// becomes one U+FFFD.

#include <new>

#include "core/utf.h"

namespace core {

namespace {

constexpr uint32_t replacement = 0xFFFD;

// Decodes one code point at p and returns the bytes it took (at least 1).
uint32_t decode_utf8(const unsigned char* p, uint32_t* code) {
    unsigned char c = p[0];
    if (c < 0x80) {
        *code = c;
        return 1;
    }
    uint32_t need, value;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1, value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2, value = c & 0x0F;
        if (c == 0xE0) low = 0xA0;   // overlong
        if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3, value = c & 0x07;
        if (c == 0xF0) low = 0x90;   // overlong
        if (c == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        *code = replacement;
        return 1;
    }
    for (uint32_t i = 1; i <= need; i++) {
        unsigned char b = p[i];
        unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi) {
            *code = replacement;
            return i;
        }
        value = value << 6 | (b & 0x3F);
    }
    *code = value;
    return need + 1;
}

uint32_t utf16_units(uint32_t code) {
    return code >= 0x10000 ? 2 : 1;
}

uint32_t utf8_bytes(uint32_t code) {
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// Decodes one code point of UTF-16 at p and returns the units it took.
uint32_t decode_utf16(const utf16_char* p, uint32_t* code) {
    uint32_t u = p[0];
    if (u >= 0xD800 && u <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
        *code = 0x10000 + ((u - 0xD800) << 10) + (p[1] - 0xDC00);
        return 2;
    }
    *code = u >= 0xD800 && u <= 0xDFFF ? replacement : u;
    return 1;
}

}  // namespace

utf16_copy::utf16_copy(const char* text) : buffer(nullptr) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    uint32_t units = 0, code;
    for (uint32_t i = 0; p[i];) {
        i += decode_utf8(p + i, &code);
        units += utf16_units(code);
    }
    buffer = new (std::nothrow) utf16_char[units + 2]();
    if (!buffer) return;
    uint32_t o = 0;
    for (uint32_t i = 0; p[i];) {
        i += decode_utf8(p + i, &code);
        if (code >= 0x10000) {
            code -= 0x10000;
            buffer[o++] = static_cast<utf16_char>(0xD800 + (code >> 10));
            buffer[o++] = static_cast<utf16_char>(0xDC00 + (code & 0x3FF));
        } else {
            buffer[o++] = static_cast<utf16_char>(code);
        }
    }
}

utf8_copy::utf8_copy(const utf16_char* text) : buffer(nullptr) {
    static const utf16_char empty[1] = {0};
    const utf16_char* p = text ? text : empty;
    uint32_t bytes = 0, code;
    for (uint32_t i = 0; p[i];) {
        i += decode_utf16(p + i, &code);
        bytes += utf8_bytes(code);
    }
    buffer = new (std::nothrow) char[bytes + 2]();
    if (!buffer) return;
    uint32_t o = 0;
    for (uint32_t i = 0; p[i];) {
        i += decode_utf16(p + i, &code);
        uint32_t n = utf8_bytes(code);
        if (n == 1) {
            buffer[o++] = static_cast<char>(code);
            continue;
        }
        static const unsigned char lead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
        for (uint32_t k = n - 1; k > 0; k--) {
            buffer[o + k] = static_cast<char>(0x80 | (code & 0x3F));
            code >>= 6;
        }
        buffer[o] = static_cast<char>(lead[n] | code);
        o += n;
    }
}

}  // namespace core
