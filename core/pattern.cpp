#include "core/pattern.h"

#include <cstring>

#include "core/string.h"

namespace core {

namespace {

bool in_range(char c, char low, char high) {
    return c >= low && c <= high;
}

struct character_class {
    const char* name;
    bool (*contains)(char c);
};

// Tried in this order: "{alpha}" before "{alphanumeric}", told apart by the brace.
const character_class classes[] = {
    {"{alpha}", [](char c) { return in_range(c, 'A', 'Z') || in_range(c, 'a', 'z'); }},
    {"{alphanumeric}",
     [](char c) { return in_range(c, 'A', 'Z') || in_range(c, 'a', 'z') || in_range(c, '0', '9'); }},
    {"{binary}", [](char c) { return c == '0' || c == '1'; }},
    {"{hex}", [](char c) { return in_range(c, '0', '9') || in_range(c, 'A', 'F') || in_range(c, 'a', 'f'); }},
    {"{lowercase}", [](char c) { return in_range(c, 'a', 'z'); }},
    {"{numeric}", [](char c) { return in_range(c, '0', '9'); }},
    {"{uppercase}", [](char c) { return in_range(c, 'A', 'Z'); }},
    {"{whitespace}", [](char c) { return c == ' ' || c == '\t'; }},
};

// The class named at pattern, or null when the brace starts none.
const character_class* class_at(const char* pattern) {
    for (const character_class& each : classes) {
        if (starts_with(pattern, each.name)) return &each;
    }
    return nullptr;
}

}  // namespace

// One remembered "*" is enough: on a mismatch the latest star swallows one more
// character and matching resumes after it.
bool match_pattern(const char* pattern, const char* subject) {
    const char* p = pattern;
    const char* s = subject;
    const char* star = nullptr;
    const char* star_subject = nullptr;
    for (;;) {
        if (!*s) {
            while (*p == '*') p++;
            return !*p;
        }
        if (*p == '*') {
            star = p;
            star_subject = s;
            p++;
            continue;
        }
        bool matched = false;
        if (*p == '?') {
            matched = true;
            p++;
        } else if (*p == '{') {
            const character_class* named = class_at(p);
            if (named && named->contains(*s)) {
                matched = true;
                p += strlen(named->name);
            }
        } else {
            if (*p == '\\') p++;
            if (*p == *s) {
                matched = true;
                p++;
            }
        }
        if (matched) {
            s++;
            continue;
        }
        if (!star) return false;
        p = star;
        s = star_subject + 1;
    }
}

}  // namespace core
