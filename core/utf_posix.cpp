// The UTF conversions without Windows, with the results of Windows' own converter:
// each maximal ill-formed subsequence of UTF-8 and each lone surrogate of UTF-16
// becomes one U+FFFD.

#include <cstring>
#include <new>

#include "core/utf.h"

namespace core {

namespace {

constexpr uint32_t replacement = 0xFFFD;

uint32_t utf16_units(uint32_t code) {
    return code >= 0x10000 ? 2 : 1;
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
    const char* p = text ? text : "";
    uint32_t length = static_cast<uint32_t>(strlen(p));
    uint32_t units = 0, code;
    for (uint32_t i = 0; i < length;) {
        i += utf8_decode(p + i, length - i, &code);
        units += utf16_units(code);
    }
    buffer = new (std::nothrow) utf16_char[units + 2]();
    if (!buffer) return;
    uint32_t o = 0;
    for (uint32_t i = 0; i < length;) {
        i += utf8_decode(p + i, length - i, &code);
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
        bytes += utf8_encode(code, nullptr);
    }
    buffer = new (std::nothrow) char[bytes + 2]();
    if (!buffer) return;
    uint32_t o = 0;
    for (uint32_t i = 0; p[i];) {
        i += decode_utf16(p + i, &code);
        o += utf8_encode(code, buffer + o);
    }
}

}  // namespace core
