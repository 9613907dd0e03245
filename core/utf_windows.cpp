/*
 * Each constructor calls the Windows converter twice, for the size and then the text; buffer stays
 * null when sizing or allocation fails.
 */
#include <windows.h>

#include <new>

#include "core/utf.h"

namespace core {

utf16_copy::utf16_copy(const char* text) : buffer(nullptr) {
    if (!text) text = "";
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 0) return;
    // Length -1 makes n count the terminator, so the extra unit is the second zero: abc gives 4
    // and allocates 5.
    buffer = new (std::nothrow) utf16_char[n + 1]();
    if (buffer) MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, n);
}

utf8_copy::utf8_copy(const utf16_char* text) : buffer(nullptr) {
    if (!text) text = L"";
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return;
    buffer = new (std::nothrow) char[n + 1]();
    if (buffer) WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, n, nullptr, nullptr);
}

}  // namespace core
