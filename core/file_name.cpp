#include "core/file_name.h"

#include <cstdint>
#include <cstring>

#include "core/utf.h"

namespace core {

namespace {

bool ascii_equal_ignoring_case(const char* a, const char* b, uint32_t length) {
    for (uint32_t i = 0; i < length; i++) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// True when the part of a file name before its first dot, trailing spaces dropped as
// Windows drops them, names a device.
bool device_name(const char* name) {
    // For "nul .tar.gz" the stem grows to 4 at the first dot, then shrinks to 3 and matches NUL.
    uint32_t stem = 0;
    while (name[stem] && name[stem] != '.') stem++;
    while (stem > 0 && name[stem - 1] == ' ') stem--;
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : devices) {
        if (strlen(device) == stem && ascii_equal_ignoring_case(name, device, stem)) return true;
    }
    // COM and LPT with a digit, or with a superscript one, two or three.
    if (stem < 4 ||
        (!ascii_equal_ignoring_case(name, "COM", 3) && !ascii_equal_ignoring_case(name, "LPT", 3))) {
        return false;
    }
    const char* number = name + 3;
    if (stem == 4) return number[0] >= '0' && number[0] <= '9';
    static const char* const superscripts[] = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
    for (const char* superscript : superscripts) {
        // A superscript digit takes two bytes in UTF-8, hence a stem of 5.
        if (stem == 5 && memcmp(number, superscript, 2) == 0) return true;
    }
    return false;
}

// The characters that reorder the text around them on screen: the bidirectional embeddings,
// overrides and isolates and the direction marks. A name holding one shows as another
// ("ROM\u202Eabg.txt" reads as "ROMtxt.gba"), so the player would not see the file's
// true ending.
bool reorders_text(uint32_t code) {
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0x200E ||
           code == 0x200F || code == 0x061C;
}

}  // namespace

const char* file_name_part(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++) {
        if (*p == '/' || *p == '\\') name = p + 1;
    }
    return name;
}

bool is_safe_file_name(const char* name) {
    if (!name || !name[0]) return false;
    uint32_t length = static_cast<uint32_t>(strlen(name));
    if (!utf8_valid(name, length)) return false;
    uint32_t units = 0;
    for (uint32_t i = 0; i < length;) {
        uint32_t code, taken = utf8_decode(name + i, length - i, &code);
        if (code < 0x20 || code == 0x7F || (code < 0x80 && strchr("<>:\"/\\|?*", static_cast<int>(code))) ||
            reorders_text(code)) {
            return false;
        }
        units += code >= 0x10000 ? 2 : 1;
        i += taken;
    }
    if (units > 255) return false;
    char last = name[length - 1];
    if (last == '.' || last == ' ') return false;
    return !device_name(name);
}

const char* entry_file_name(const char* name) {
    if (!name || name[0] == '/' || name[0] == '\\') return nullptr;
    for (const char* part = name; *part;) {
        uint32_t length = 0;
        while (part[length] && part[length] != '/' && part[length] != '\\') length++;
        // Only a part of exactly two dots climbs, so "a/../b" is refused here while "a/..b" goes
        // on.
        if ((length == 2 && part[0] == '.' && part[1] == '.') || memchr(part, ':', length)) return nullptr;
        part += length;
        if (*part) part++;
    }
    const char* base = file_name_part(name);
    // A name ending in a separator, such as "docs/", leaves an empty base, which is refused.
    return is_safe_file_name(base) ? base : nullptr;
}

}  // namespace core
