/*
 * Decodes and encodes single UTF-8 code points, and releases and reads the buffers of the two copy
 * classes. utf8_valid advances by the count utf8_decode returns, at least 1, so its walk ends.
 * When a copy has no buffer, data() gives a shared static empty text, which length() then measures
 * as 0.
 */
#include "core/utf.h"

#include <cstring>

namespace core {

namespace {
// What a conversion whose buffer could not be allocated hands out.
constexpr utf16_char empty_utf16[2] = {0, 0};
constexpr char empty_utf8[2] = {0, 0};
}  // namespace

uint32_t utf8_decode(const char* text, uint32_t length, uint32_t* code) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    constexpr uint32_t replacement = 0xFFFD;
    unsigned char c = p[0];
    if (c < 0x80) {
        *code = c;
        return 1;
    }
    uint32_t need, value;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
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
        unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        // Stops before the offending byte and counts only those accepted, so that byte is decoded
        // afresh: E2 82 41 gives U+FFFD for two bytes, then A.
        if (i >= length || p[i] < lo || p[i] > hi) {
            *code = replacement;
            return i;
        }
        value = value << 6 | (p[i] & 0x3F);
    }
    *code = value;
    return need + 1;
}

uint32_t utf8_encode(uint32_t code, char* destination) {
    uint32_t n = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    if (!destination) return n;
    static const unsigned char lead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Fills from the last byte backwards, six bits each; U+20AC puts AC, then 82, and leaves 2 for
    // the lead byte E2.
    for (uint32_t k = n - 1; k > 0; k--) {
        destination[k] = static_cast<char>(0x80 | (code & 0x3F));
        code >>= 6;
    }
    destination[0] = static_cast<char>(n == 1 ? code : lead[n] | code);
    return n;
}

bool utf8_valid(const char* text, uint32_t length) {
    static const char spelled_replacement[] = "\xEF\xBF\xBD";
    for (uint32_t i = 0; i < length;) {
        uint32_t code, taken = utf8_decode(text + i, length - i, &code);
        // The count alone does not settle it: F0 9F 98 cut short by the end also takes 3 bytes, so
        // the bytes themselves are compared.
        if (code == 0xFFFD && (taken != 3 || memcmp(text + i, spelled_replacement, 3) != 0)) return false;
        i += taken;
    }
    return true;
}

utf16_copy::~utf16_copy() {
    delete[] buffer;
}

utf16_char* utf16_copy::data() const {
    return buffer ? buffer : const_cast<utf16_char*>(empty_utf16);
}

uint32_t utf16_copy::length() const {
    const utf16_char* p = data();
    uint32_t n = 0;
    while (p[n]) n++;
    return n;
}

utf8_copy::~utf8_copy() {
    delete[] buffer;
}

char* utf8_copy::data() const {
    return buffer ? buffer : const_cast<char*>(empty_utf8);
}

uint32_t utf8_copy::length() const {
    const char* p = data();
    uint32_t n = 0;
    while (p[n]) n++;
    return n;
}

}  // namespace core
