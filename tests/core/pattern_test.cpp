/*
 * Checks a matcher that compares a whole subject with a pattern, byte by byte. The pattern can
 * hold "*", "?", backslash escapes and named classes in braces. Each test lists pattern, subject
 * and expected answer in a table and hands it to check(); the last one runs long subjects
 * directly.
 */
#include "core/pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct match_case {
    const char* pattern;
    const char* subject;
    bool matches;
};

// The count is passed along because an array given as a pointer no longer knows its length.
void check(const match_case* cases, size_t count) {
    for (size_t i = 0; i < count; i++) {
        const match_case& c = cases[i];
        SCOPED_TRACE(std::string("pattern \"") + c.pattern + "\" subject \"" + c.subject + "\"");
        EXPECT_EQ(core::match_pattern(c.pattern, c.subject), c.matches);
    }
}

}  // namespace

// The pattern must use up the whole subject, so "a*b*c" fails on "abcb". In "*ab" on "aab" the
// star first takes nothing, "b" then fails on the second "a", and the retry with one byte under
// the star succeeds.
TEST(Pattern, WildcardsAndLiterals) {
    const match_case cases[] = {
        {"*.gba", "rom.gba", true},
        {"*.gba", "rom.gbc", false},
        {"*.gba", "ROM.GBA", false},  // case-sensitive
        {"*.gba", ".gba", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "abbc", false},
        {"*", "", true},
        {"*", "anything at all", true},
        {"***", "", true},
        {"", "", true},
        {"", "a", false},
        {"a", "", false},
        {"a*", "", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "abc", true},
        {"a*b*c", "abcb", false},
        {"a*b*c", "abcbc", true},
        {"*x", "xy", false},
        {"*x", "yx", true},
        {"*ab", "aab", true},  // the star takes one more character after a false start
        {"*aab", "aaab", true},
        {"?*?", "ab", true},
        {"?*?", "a", false},
        {"?", "\xC3", true},
        {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true},
        {"*\xC3", "\xC3\xA9", false},
    };
    check(cases, sizeof cases / sizeof cases[0]);
}

// An escaped byte stands for itself, even one with no special meaning, as in "\a". A closing brace
// needs no escape outside a class.
TEST(Pattern, Escapes) {
    const match_case cases[] = {
        {"\\*", "*", true},         {"\\*", "x", false},     {"\\?", "?", true},
        {"\\?", "a", false},        {"\\{", "{", true},      {"\\\\", "\\", true},
        {"\\{foo}", "{foo}", true}, {"a\\", "a", false},  // a backslash at the very end matches nothing
        {"a\\", "a\\", false},      {"\\", "", false},       {"*\\", "x", false},
        {"\\a", "a", true},         {"*\\*", "note*", true}, {"*\\*", "note", false},
    };
    check(cases, sizeof cases / sizeof cases[0]);
}

// A class takes exactly one byte, so an empty subject fails. An opening brace that begins no
// known, closed class makes the match fail and is not read as a literal. Letters are the ASCII
// ones only: 0xC3 is not in {alpha}.
TEST(Pattern, CharacterClasses) {
    const match_case cases[] = {
        {"{numeric}{numeric}", "42", true},
        {"{numeric}{numeric}", "4a", false},
        {"{hex}", "F", true},
        {"{hex}", "f", true},
        {"{hex}", "9", true},
        {"{hex}", "g", false},
        {"{whitespace}", "\t", true},
        {"{whitespace}", " ", true},
        {"{whitespace}", "\n", false},
        {"{foo}", "{foo}", false},  // an unknown class never matches
        {"{foo}", "f", false},
        {"{", "{", false},
        {"{alpha}", "Q", true},
        {"{alpha}", "q", true},
        {"{alpha}", "1", false},
        {"{alpha}", "\xC3", false},
        {"{alphanumeric}", "7", true},
        {"{alphanumeric}", "z", true},
        {"{alphanumeric}", "_", false},
        {"{binary}", "1", true},
        {"{binary}", "2", false},
        {"{lowercase}", "a", true},
        {"{lowercase}", "A", false},
        {"{uppercase}", "A", true},
        {"{uppercase}", "a", false},
        {"{ALPHA}", "a", false},  // names are case-sensitive
        {"{alpha", "a", false},
        {"{alpha}", "", false},
        {"*{numeric}.gba", "rom2.gba", true},
        {"*{numeric}.gba", "rom.gba", false},
        {"{uppercase}*{lowercase}", "Ab", true},
        {"{alpha}{alpha}", "ab", true},
        {"{alpha}{alpha}", "a", false},
        {"*{whitespace}*", "a b", true},
        {"*{whitespace}*", "ab", false},
    };
    check(cases, sizeof cases / sizeof cases[0]);
}

TEST(Pattern, LongSubjectsMatchInReasonableTime) {
    // A run of stars over a long text that almost matches: the single remembered star
    // keeps this from growing exponentially.
    std::string subject(20000, 'a');
    // No time is measured. Trying every placement of the five letters in 20000 bytes would mean
    // about 10^19 attempts, so a matcher that went back to earlier stars would not finish.
    EXPECT_FALSE(core::match_pattern("*a*a*a*a*a*b", subject.c_str()));
    EXPECT_TRUE(core::match_pattern("*a*a*a*a*a", subject.c_str()));
    subject += "b";
    EXPECT_TRUE(core::match_pattern("*a*a*a*a*a*b", subject.c_str()));
}
