#include "core/utf.h"

namespace core {

namespace {
// What a conversion whose buffer could not be allocated hands out.
constexpr utf16_char empty_utf16[2] = {0, 0};
constexpr char empty_utf8[2] = {0, 0};
}  // namespace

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
