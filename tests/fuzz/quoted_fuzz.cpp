// Feeds arbitrary texts to splitting, replacing and searching, plain and quote-aware.
// The input holds a separator, a zero byte, a replacement, a zero byte and the text.
// Besides the sanitizers' findings, it stops on a broken promise of the interface.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/string.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

std::string next_part(const std::string& input, size_t& at) {
    if (at > input.size()) return "";
    size_t end = input.find('\0', at);
    if (end == std::string::npos) end = input.size();
    std::string part = input.substr(at, end - at);
    at = end + 1;
    return part;
}

// The pieces joined again with the separator.
std::string joined(core::vector<core::string>& list, const std::string& separator) {
    std::string text;
    for (uint32_t i = 0; i < list.size(); i++) {
        if (i > 0) text += separator;
        text += list[i].data();
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    std::string separator = next_part(input, at);
    std::string to = next_part(input, at);
    std::string text = next_part(input, at);
    bool has_quotes = text.find_first_of("'\"") != std::string::npos;

    core::vector<core::string> list;
    core::split(list, separator.c_str(), text.c_str());
    require(list.size() >= 1);
    uint32_t pieces = list.size();
    if (separator.empty()) require(pieces == 1);
    require(joined(list, separator) == text);

    core::split_quoted(list, separator.c_str(), text.c_str());
    require(joined(list, separator) == text);
    require(list.size() <= pieces);
    if (!has_quotes) require(list.size() == pieces);

    core::split(list, separator.c_str(), text.c_str(), 2);
    require(list.size() <= 3 && list.size() == (pieces < 3 ? pieces : 3));
    require(joined(list, separator) == text);

    // Replacing finds the same occurrences that split does.
    core::string replaced(text.c_str());
    replaced.replace(separator.c_str(), to.c_str());
    size_t length = text.size() + (pieces - 1) * to.size() - (pieces - 1) * separator.size();
    require(strlen(replaced.data()) == length);
    require(replaced.capacity() == (length > text.size() ? length : text.size()));

    core::string quoted(text.c_str());
    quoted.replace_quoted(separator.c_str(), to.c_str());
    require(quoted.capacity() >= strlen(quoted.data()));
    if (!has_quotes) require(quoted == replaced);

    int32_t plain = core::position_of(text.c_str(), separator.c_str());
    int32_t position = core::position_of_quoted(text.c_str(), separator.c_str());
    if (position >= 0) {
        require(plain >= 0 && position >= plain);
        require(text.compare(size_t(position), separator.size(), separator) == 0);
    }
    if (!has_quotes) require(position == plain);
    return 0;
}
