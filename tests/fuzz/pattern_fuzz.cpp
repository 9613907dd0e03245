// Feeds arbitrary patterns and subjects to the wildcard matcher: the input holds the
// pattern, a zero byte and the subject. Besides the sanitizers' findings, it stops on a
// broken promise of the interface.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/pattern.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

// A pattern that matches exactly the given text.
std::string escaped(const std::string& text) {
    std::string pattern;
    for (char c : text) {
        pattern += '\\';
        pattern += c;
    }
    return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    std::string pattern = input.substr(0, split);
    std::string subject;
    if (split != std::string::npos) {
        subject = input.substr(split + 1);
        subject.resize(subject.find('\0') == std::string::npos ? subject.size() : subject.find('\0'));
    }

    bool matches = core::match_pattern(pattern.c_str(), subject.c_str());

    // Without wildcards, escapes or classes a pattern matches only itself.
    if (pattern.find_first_of("*?\\{") == std::string::npos) require(matches == (pattern == subject));
    // A trailing star takes any rest; a leading one any beginning.
    if (matches) {
        require(core::match_pattern((pattern + "*").c_str(), (subject + "tail").c_str()));
        require(core::match_pattern(("*" + pattern).c_str(), ("head" + subject).c_str()));
    }

    require(core::match_pattern("*", subject.c_str()));
    require(core::match_pattern(escaped(subject).c_str(), subject.c_str()));
    require(!core::match_pattern(escaped(subject).c_str(), (subject + "x").c_str()));
    require(core::match_pattern(("*" + escaped(subject)).c_str(), (pattern + subject).c_str()));
    return 0;
}
