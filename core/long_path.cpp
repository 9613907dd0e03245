#include "core/long_path.h"

namespace core {

namespace {

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

string extended_length_path(const char* absolute) {
    if (!absolute) return string("");
    // "\\?\..." and "\\.\..." already name the object Windows is to use.
    if (starts_with(absolute, "\\\\?\\") || starts_with(absolute, "\\\\.\\")) return string(absolute);
    string extended("\\\\?\\");
    if (is_letter(absolute[0]) && absolute[1] == ':' && absolute[2] == '\\') {
        extended.append(absolute);
        return extended;
    }
    // A network path: the server's name follows the two backslashes.
    if (absolute[0] == '\\' && absolute[1] == '\\' && absolute[2] && absolute[2] != '\\') {
        extended.append("UNC\\");
        extended.append(absolute + 2);
        return extended;
    }
    return string(absolute);
}

}  // namespace core
