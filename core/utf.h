#pragma once

#include <cstdint>

namespace core {

// The platform's UTF-16 code unit: wchar_t on Windows, where the API takes it.
#if defined(_WIN32)
using utf16_char = wchar_t;
#else
using utf16_char = char16_t;
#endif

// Reads the code point that starts text, where length bytes (at least 1) may be read,
// and returns how many bytes it took (1 to 4, never more than length). A maximal
// ill-formed subsequence, also one cut short by the end, gives U+FFFD, as Windows' own
// converter does.
uint32_t utf8_decode(const char* text, uint32_t length, uint32_t* code);

// The UTF-8 bytes of code (at most U+10FFFF): writes them at destination when it is
// not null, which has room for 4, and returns how many there are.
uint32_t utf8_encode(uint32_t code, char* destination);

// True when the length bytes at text are well-formed UTF-8: every U+FFFD that decoding
// gives was spelled out as such.
bool utf8_valid(const char* text, uint32_t length);

// The UTF-16 form of a UTF-8 text, made for one call into the platform and dropped
// right after it. A null text converts as the empty one; invalid sequences become
// U+FFFD. The buffer always ends in two zero units, the terminator and one more, so
// that a list of texts separated by zero units stays closed.
class utf16_copy {
public:
    explicit utf16_copy(const char* text);
    ~utf16_copy();
    utf16_copy(const utf16_copy&) = delete;
    utf16_copy& operator=(const utf16_copy&) = delete;

    // Never null; owned by this object.
    utf16_char* data() const;
    operator const utf16_char*() const { return data(); }
    // Units before the terminator.
    uint32_t length() const;

private:
    utf16_char* buffer;
};

// The UTF-8 form of a UTF-16 text; the same contract in the other direction. Lone
// surrogates become U+FFFD. The buffer ends in two zero bytes.
class utf8_copy {
public:
    explicit utf8_copy(const utf16_char* text);
    ~utf8_copy();
    utf8_copy(const utf8_copy&) = delete;
    utf8_copy& operator=(const utf8_copy&) = delete;

    // Never null; owned by this object.
    char* data() const;
    operator const char*() const { return data(); }
    // Bytes before the terminator.
    uint32_t length() const;

private:
    char* buffer;
};

}  // namespace core
