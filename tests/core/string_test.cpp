/*
 * Checks the string class and the free functions on plain character buffers that go with it. Most
 * tests run a table of inputs and compare both the text and the room reserved for it, since
 * capacity is part of the behaviour fixed here. Capacity counts characters without the terminator
 * and grows just as far as an operation asks. Where a function has a quoted form, the same rows go
 * through both: the quoted form passes over spans between two equal quotes. Indexing a
 * core::vector past its end adds elements, which the tests use to fill their lists.
 */
#include "core/string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

using core::string;

namespace {

// Copies the texts out so that a whole list can be compared, and printed on failure, as standard
// strings.
std::vector<std::string> texts_of(core::vector<string>& list) {
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < list.size(); i++) texts.push_back(list[i].data());
    return texts;
}

// A buffer of the given size holding text, the rest filled with a marker byte so that
// writes past the terminator show.
std::vector<char> buffer_of(const char* text, size_t size) {
    std::vector<char> buffer(size, '#');
    // The terminator is copied too, so size must be at least the text's length plus one; "zzzzzzz"
    // fills its 8 bytes exactly.
    memcpy(buffer.data(), text, strlen(text) + 1);
    return buffer;
}

}  // namespace

TEST(String, CapacityIsExactAndNeverShrinks) {
    string empty;
    EXPECT_STREQ(empty.data(), "");
    // A string built without a text starts with room for 64 characters; one built from a text gets
    // that text's length.
    EXPECT_EQ(empty.capacity(), 64u);

    string abc("abc");
    EXPECT_EQ(abc.capacity(), 3u);
    abc.append("de");
    EXPECT_STREQ(abc.data(), "abcde");
    EXPECT_EQ(abc.capacity(), 5u);
    // A shorter text reuses the block, so the room stays at 5.
    abc.assign("x");
    EXPECT_STREQ(abc.data(), "x");
    EXPECT_EQ(abc.capacity(), 5u);
    abc.assign("0123456789");
    EXPECT_EQ(abc.capacity(), 10u);

    // A copy is as long as the text, not as roomy as its source.
    string roomy;
    roomy.assign("ab");
    string copy(roomy);
    EXPECT_STREQ(copy.data(), "ab");
    EXPECT_EQ(copy.capacity(), 2u);
    copy = "a much longer text";
    EXPECT_EQ(copy.capacity(), 18u);
    // Assignment keeps the target's 18 characters of room, where the copy constructor above
    // started from the text's length.
    copy = roomy;
    EXPECT_STREQ(copy.data(), "ab");
    EXPECT_EQ(copy.capacity(), 18u);
}

TEST(String, ReserveGrowsExactlyAndEndsTheBlockWithZero) {
    string s("abc");
    s.reserve(100);
    EXPECT_EQ(s.capacity(), 100u);
    EXPECT_STREQ(s.data(), "abc");
    // The block has one byte more than its capacity, and that byte is zero.
    EXPECT_EQ(s.writable()[100], 0);
    s.reserve(10);
    EXPECT_EQ(s.capacity(), 100u);

    // Filling the whole block through writable() keeps a text that ends at capacity.
    memset(s.writable(), 'x', 100);
    // The old terminator at index 3 is overwritten, so only the zero at index 100 stops the count.
    EXPECT_EQ(s.length(), 100u);
}

TEST(String, IndexGrowsTheBlockButNotTheText) {
    string s("ab");
    s[9] = 'z';
    EXPECT_EQ(s.capacity(), 9u);
    // The zero at index 2 is still in place, so the text ends before the new byte.
    EXPECT_STREQ(s.data(), "ab");
    s[2] = 'c';  // over the terminator: the grown bytes are zero, so the text ends at once
    EXPECT_STREQ(s.data(), "abc");
    EXPECT_EQ(s[1], 'b');
}

// Each source lies inside the block being changed. Growing or overwriting that block before the
// source has been read would lose the text.
TEST(String, AssignAndAppendAcceptTheirOwnText) {
    string s("abc");
    s.append(s.data());
    EXPECT_STREQ(s.data(), "abcabc");
    s.append(s);
    EXPECT_STREQ(s.data(), "abcabcabcabc");
    // Twelve characters are held, so offset 9 is the last "abc", moved to the front of its own
    // block.
    s.assign(s.data() + 9);
    EXPECT_STREQ(s.data(), "abc");
    string& same = s;
    s = same;
    EXPECT_STREQ(s.data(), "abc");
    string t("hello");
    // The result is the length of the source, 4, and the room grows to the size given, 30.
    EXPECT_EQ(t.assign_limited(t.data() + 1, 30), 4u);
    EXPECT_STREQ(t.data(), "ello");
    EXPECT_EQ(t.capacity(), 30u);
    EXPECT_EQ(t.append_limited(t.data(), 40), 8u);
    EXPECT_STREQ(t.data(), "elloello");
}

TEST(String, MovingTakesTheBlockAndLeavesAnEmptyString) {
    string source;
    source.assign("moved text");
    // Kept to show that the block itself changes hands and the characters are not copied.
    const char* block = source.data();
    string target(static_cast<string&&>(source));
    EXPECT_EQ(target.data(), block);
    EXPECT_EQ(target.capacity(), 64u);
    EXPECT_STREQ(source.data(), "");
    // The source is given the state of a new string, so it can be used again.
    EXPECT_EQ(source.capacity(), 64u);
    source.append("still usable");
    EXPECT_STREQ(source.data(), "still usable");
}

TEST(String, SurvivesBytewiseMovesInsideAVector) {
    core::vector<string> list;
    // The list grows while earlier strings are already filled, so those must survive being moved
    // to a new block. The texts are read back only after all 200 are in place.
    for (uint32_t i = 0; i < 200; i++) list[i].assign(std::to_string(i * 7).c_str());
    for (uint32_t i = 0; i < 200; i++) EXPECT_STREQ(list[i].data(), std::to_string(i * 7).c_str());
    list.resize(3);
    // Shrinking the list leaves the elements that remain alone: 2 * 7 = 14.
    EXPECT_STREQ(list[2].data(), "14");
}

TEST(String, LimitedAssignAndAppend) {
    string s;
    // The size includes the terminator, so 4 leaves three characters. The result is the full
    // length of the source; a result not below the size tells that the text was cut.
    EXPECT_EQ(s.assign_limited("abcdef", 4), 6u);
    EXPECT_STREQ(s.data(), "abc");
    EXPECT_EQ(s.capacity(), 64u);

    string small("ab");
    EXPECT_EQ(small.assign_limited("abcdef", 4), 6u);
    // Room grows to the size itself, 4, although only three characters are stored.
    EXPECT_EQ(small.capacity(), 4u);

    string t("abc");
    // 3 + 5 = 8 characters were wanted, and a size of 6 keeps five of them.
    EXPECT_EQ(t.append_limited("defgh", 6), 8u);
    EXPECT_STREQ(t.data(), "abcde");
    EXPECT_EQ(t.capacity(), 6u);
}

TEST(String, CopyLimited) {
    struct {
        const char* source;
        uint32_t size;
        // With size 0 not even a terminator may be written, so the filler text must still be
        // there.
        const char* expected;  // null: nothing may be written
    } cases[] = {
        {"abcdef", 4, "abc"}, {"abc", 4, "abc"}, {"abc", 1, ""}, {"abc", 0, nullptr}, {"", 5, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " size " + std::to_string(c.size));
        auto buffer = buffer_of("zzzzzzz", 8);
        // The result does not depend on the size, so a call with size 0 measures the source.
        EXPECT_EQ(core::copy_limited(buffer.data(), c.source, c.size), strlen(c.source));
        EXPECT_STREQ(buffer.data(), c.expected ? c.expected : "zzzzzzz");
    }
}

TEST(String, AppendLimited) {
    struct {
        const char* target;
        const char* source;
        uint32_t size;
        const char* expected;
        // The target's length, counted no further than the size, plus the source's length.
        // "abcdefgh" with size 5 counts as 5, and 5 + 2 = 7.
        uint32_t result;
    } cases[] = {
        {"abcdefgh", "xyz", 10, "abcdefghx", 11},
        {"abc", "de", 10, "abcde", 5},
        {"abc", "de", 4, "abc", 5},            // full: the target is kept
        {"abcdefgh", "xy", 5, "abcdefgh", 7},  // no zero within the size: nothing written
        {"abc", "de", 0, "abc", 2},
        {"", "hello", 3, "he", 5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " + " + c.source + " size " + std::to_string(c.size));
        auto buffer = buffer_of(c.target, 16);
        EXPECT_EQ(core::append_limited(buffer.data(), c.source, c.size), c.result);
        EXPECT_STREQ(buffer.data(), c.expected);
        // Nothing is written at or past the size.
        for (size_t i = std::max<size_t>(c.size, strlen(c.target) + 1); i < buffer.size(); i++) {
            EXPECT_EQ(buffer[i], '#') << i;
        }
    }
}

// 0xC3 is 195 as an unsigned byte and sorts after "z", which is 122; as a signed one it would be
// -61 and sort before it. A text that is the start of another sorts first.
TEST(String, ComparisonsTakeBytesAsUnsigned) {
    string z("z");
    EXPECT_TRUE(z < "\xC3");
    EXPECT_TRUE(z <= "\xC3");
    EXPECT_FALSE(z > "\xC3");
    string ab("ab");
    EXPECT_TRUE(ab < "abc");
    EXPECT_TRUE(ab > "aa");
    EXPECT_TRUE(ab >= "ab");
    EXPECT_TRUE(ab <= "ab");
    EXPECT_TRUE(ab == "ab");
    EXPECT_FALSE(ab != "ab");
    EXPECT_TRUE(ab != "aB");
    EXPECT_TRUE(ab == string("ab"));
    EXPECT_TRUE(string("") < "a");
}

// The result is the difference of the first two bytes that differ after folding to lower case, not
// just a sign. For 0xC3 against "z" that is -61 - 122 = -183, the opposite order to the operators
// above.
TEST(String, CompareNocaseTakesBytesAsSigned) {
    struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"abc", "ABD", -1}, {"abc", "ABC", 0},        {"ABC", "abc", 0},   {"", "", 0}, {"", "a", -97},
        {"a", "", 97},      {"\xC3", "z", -61 - 122}, {"[", "a", 91 - 97},  // "[" follows "Z" but comes
                                                                            // before "a"
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(core::compare_nocase(c.a, c.b), c.expected);
    }
}

TEST(String, CaseMapping) {
    // "@", "[", "`" and "{" are the direct neighbours of the two letter ranges, so a bound that is
    // off by one would change them. The array is writable because the mapping works in place.
    char text[] = "ABC-xyz@[`{";
    // This compares pointers: the function returns the buffer it was given.
    EXPECT_EQ(core::to_lower(text), text);
    EXPECT_STREQ(text, "abc-xyz@[`{");
    EXPECT_STREQ(core::to_upper(text), "ABC-XYZ@[`{");
    EXPECT_EQ(core::to_lower(nullptr), nullptr);
    EXPECT_EQ(core::to_upper(nullptr), nullptr);

    // Bytes 128 to 255 are no letters.
    std::string high;
    for (int c = 128; c < 256; c++) high += static_cast<char>(c);
    std::string copy = high;
    core::to_upper(&copy[0]);
    EXPECT_EQ(copy, high);
    core::to_lower(&copy[0]);
    EXPECT_EQ(copy, high);
    EXPECT_EQ(core::to_lower_char('Q'), 'q');
    EXPECT_EQ(core::to_upper_char('q'), 'Q');
    EXPECT_EQ(core::to_upper_char('\xE9'), '\xE9');

    string s("Mixed Case");
    EXPECT_STREQ(s.to_upper().data(), "MIXED CASE");
    EXPECT_STREQ(s.to_lower().data(), "mixed case");
}

// Bytes in from are replaced by the bytes at the same position in to. In "ll" to "xy" both letters
// of "hello" become x, as the second l in from is never reached. Without two texts of equal length
// nothing changes.
TEST(String, Translate) {
    struct {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"hello", "lo", "01", "he001"}, {"hello", "ab", "x", "hello"},  // lengths differ
        {"hello", "", "", "hello"},                                     // empty from
        {"hello", "ll", "xy", "hexxo"},                                 // the first occurrence in from wins
        {"a\xC3z", "\xC3", "?", "a?z"}, {"hello", nullptr, "x", "hello"}, {"hello", "h", nullptr, "hello"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        string s(c.text);
        EXPECT_STREQ(s.translate(c.from, c.to).data(), c.expected);
    }
    EXPECT_EQ(core::translate(nullptr, "a", "b"), nullptr);
}

TEST(String, StartsAndEndsWith) {
    EXPECT_TRUE(core::ends_with_nocase("FILE.GBA", ".gba"));
    EXPECT_TRUE(core::ends_with_nocase("file.gba", ".GBA"));
    EXPECT_FALSE(core::ends_with_nocase("file.gbc", ".gba"));
    // A suffix longer than the text must be refused before stepping back from the end, or the
    // comparison would start ahead of the text.
    EXPECT_FALSE(core::ends_with_nocase("ba", "gba"));
    EXPECT_FALSE(core::starts_with("ab", "abc"));
    EXPECT_TRUE(core::starts_with("abc", "ab"));
    EXPECT_TRUE(core::starts_with("abc", ""));
    EXPECT_FALSE(core::starts_with("Abc", "ab"));
    EXPECT_TRUE(core::ends_with("abc", "bc"));
    EXPECT_FALSE(core::ends_with("abc", "Bc"));
    EXPECT_FALSE(core::ends_with("c", "bc"));
    EXPECT_TRUE(core::starts_with_nocase("ABC", "abc"));
    EXPECT_TRUE(core::starts_with_nocase("abc", "AB"));
    EXPECT_FALSE(core::starts_with_nocase("ab", "abc"));
    // Only letters fold: "[" and "{" are not the same character in two cases.
    EXPECT_FALSE(core::starts_with_nocase("[", "{"));
    // The two bytes differ by 32, just as "A" and "a" do, but are outside the ASCII letters.
    EXPECT_FALSE(core::ends_with_nocase("\xC3", "\xE3"));
}

// The plain forms remove the key as often as it occurs at that end, the _once forms at most once:
// "abab!" becomes "!" or "ab!". An empty or null key removes nothing; it would otherwise match
// again without end.
TEST(String, Strip) {
    using strip_function = char* (*)(char*, const char*);
    struct {
        strip_function strip;
        const char* name;
        const char* text;
        const char* key;
        const char* expected;
    } cases[] = {
        {core::strip, "strip", "xxhixx", "x", "hi"},
        {core::strip_once, "strip_once", "xxhixx", "x", "xhix"},
        {core::strip_suffix, "strip_suffix", "aaa", "a", ""},
        {core::strip_prefix, "strip_prefix", "aaa", "a", ""},
        {core::strip_suffix_once, "strip_suffix_once", "aaa", "a", "aa"},
        {core::strip_prefix_once, "strip_prefix_once", "abab!", "ab", "ab!"},
        {core::strip_prefix, "strip_prefix", "abab!", "ab", "!"},
        {core::strip_suffix, "strip_suffix", "file.gba.gba", ".gba", "file"},
        {core::strip_suffix, "strip_suffix", "aba", "ab", "aba"},
        {core::strip, "strip", "hi", "", "hi"},
        {core::strip, "strip", "hi", nullptr, "hi"},
        {core::strip_once, "strip_once", "xhix", nullptr, "xhix"},
        {core::strip_prefix_once, "strip_prefix_once", "a", "", "a"},
        {core::strip_suffix_once, "strip_suffix_once", "x", "xx", "x"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        // The functions edit their argument, so each row works on its own writable copy.
        std::string text = c.text;
        EXPECT_STREQ(c.strip(&text[0], c.key), c.expected);
    }
    string s("--name--");
    EXPECT_STREQ(s.strip_once("-").data(), "-name-");
    // The calls build on each other: each one starts from the text that the last one left.
    EXPECT_STREQ(s.strip_suffix_once("-").data(), "-name");
    EXPECT_STREQ(s.strip_prefix_once("-").data(), "name");
    s = "..a..";
    EXPECT_STREQ(s.strip_prefix(".").data(), "a..");
    EXPECT_STREQ(s.strip_suffix(".").data(), "a");
    s = "//x//";
    EXPECT_STREQ(s.strip("/").data(), "x");
}

// Positions are byte offsets from 0, and -1 means not found. In "'x'x" the quoted search skips the
// span at 0 to 2 and finds the x at 3. An empty key is found at 0, even in an empty text.
TEST(String, PositionOf) {
    struct {
        const char* text;
        const char* key;
        int32_t plain;
        int32_t quoted;
    } cases[] = {
        {"abcabc", "c", 2, 2},    {"ab", "abc", -1, -1},
        {"'x'x", "x", 1, 3},      {"'x'x", "'x", 0, 2},  // the closing quote is a candidate again
        {"\"a,b\",c", ",", 2, 5}, {"'a,b", ",", 2, 2},   // a quote without a partner is an ordinary byte
        {"'x''x'", "x", 1, -1},   {"a'b\"c'd\"e", "d", 6, 6},  // the other quote inside a span has no effect
        {"abc", "", 0, 0},        {"", "", 0, 0},
        {"", "a", -1, -1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.key);
        EXPECT_EQ(core::position_of(c.text, c.key), c.plain);
        EXPECT_EQ(core::position_of_quoted(c.text, c.key), c.quoted);
    }
}

TEST(String, Substring) {
    // A new string gets the limited copy's size as its room when that exceeds 64.
    struct {
        const char* text;
        uint32_t start;
        // 0 means everything from start to the end. UINT32_MAX must do the same, although adding
        // one for the terminator would wrap to 0.
        uint32_t length;
        const char* expected;
        uint32_t capacity;
    } cases[] = {
        {"hello", 1, 3, "ell", 64},     {"hello", 1, 0, "ello", 64},
        {"hello", 0, 99, "hello", 100}, {"hello", 5, 0, "", 64},
        {"hello", 6, 0, "", 64},        {"hello", 100, 2, "", 64},
        {"hello", 4, 1, "o", 64},       {"hello", 2, UINT32_MAX, "llo", 64},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.start) + " " + std::to_string(c.length));
        string part = core::substring(c.text, c.start, c.length);
        EXPECT_STREQ(part.data(), c.expected);
        EXPECT_EQ(part.capacity(), c.capacity);
    }
    std::string long_text(200, 'q');
    // A given length reserves length + 1, so 150 gives 151.
    EXPECT_EQ(core::substring(long_text.c_str(), 10, 150).capacity(), 151u);
    // Without a length the rest is taken as a plain text, with exactly 200 - 10 = 190 characters
    // of room.
    EXPECT_EQ(core::substring(long_text.c_str(), 10).capacity(), 190u);
}

// There is always one piece more than there are splits, so an empty text gives one empty piece and
// a separator at the end adds another. The search goes on after each separator: "b:::c" splits at
// the first two colons and leaves ":c".
TEST(String, Split) {
    struct {
        const char* separator;
        const char* text;
        // The greatest number of splits, not of pieces: 1 turns "a,b,c" into "a" and "b,c". Zero
        // and negative values set no limit.
        int32_t limit;
        std::vector<std::string> plain;
        std::vector<std::string> quoted;
    } cases[] = {
        {"\t", "a\tb\t", 0, {"a", "b", ""}, {"a", "b", ""}},
        {"\t", "", 0, {""}, {""}},
        {",", "a,b,c", 1, {"a", "b,c"}, {"a", "b,c"}},
        {",", "a,b,c", 2, {"a", "b", "c"}, {"a", "b", "c"}},
        {",", "a,b,c", -1, {"a", "b", "c"}, {"a", "b", "c"}},
        {",", "a,'b,c',d", 0, {"a", "'b", "c'", "d"}, {"a", "'b,c'", "d"}},
        {",", "a,'b,c", 0, {"a", "'b", "c"}, {"a", "'b", "c"}},
        {",", "\"x,y\"z,'q\"',", 0, {"\"x", "y\"z", "'q\"'", ""}, {"\"x,y\"z", "'q\"'", ""}},
        {",", ",,", 0, {"", "", ""}, {"", "", ""}},
        {"::", "a::b:::c", 0, {"a", "b", ":c"}, {"a", "b", ":c"}},
        {"::", "::", 0, {"", ""}, {"", ""}},
        {"abc", "ab", 0, {"ab"}, {"ab"}},
        {"", "a,b", 0, {"a,b"}, {"a,b"}},  // an empty separator never splits
        {"'", "a'b'c", 0, {"a", "b", "c"}, {"a'b'c"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.separator) + " in " + c.text + " limit " + std::to_string(c.limit));
        core::vector<string> list;
        // Five elements are there beforehand, more than any row produces, so pieces that were not
        // cleared would show.
        list[4].assign("left over");
        core::split(list, c.separator, c.text, c.limit);
        EXPECT_EQ(texts_of(list), c.plain);
        core::split_quoted(list, c.separator, c.text, c.limit);
        EXPECT_EQ(texts_of(list), c.quoted);
    }
}

TEST(String, SplitPiecesGetExactRoom) {
    std::string text = std::string(100, 'a') + "\n" + std::string(70, 'b');
    core::vector<string> list;
    core::split(list, "\n", text.c_str());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].capacity(), 101u);  // a limited copy of the piece's length plus one
    // The last piece has no separator after it and gets its exact length, without the extra one.
    EXPECT_EQ(list[1].capacity(), 70u);
    EXPECT_EQ(list[0].length(), 100u);

    core::split(list, "\n", "a\nb");
    // Room never shrinks, so 64 instead of 101 shows that the list was filled with new strings and
    // not the old ones reused.
    EXPECT_EQ(list[0].capacity(), 64u);
}

TEST(String, IndexOf) {
    core::vector<string> list;
    list[0] = "a";
    list[1] = "b";
    list[2] = "b";
    // "b" is at 1 and 2; the first position counts.
    EXPECT_EQ(core::index_of(list, "b"), 1);
    EXPECT_EQ(core::index_of(list, "a"), 0);
    EXPECT_EQ(core::index_of(list, "c"), -1);
    EXPECT_EQ(core::index_of(list, "B"), -1);
    core::vector<string> empty;
    // An empty list has no empty string in it, so even "" is not found.
    EXPECT_EQ(core::index_of(empty, ""), -1);
}

// Matches are taken from left to right without overlap: "aaa" has one "aa" and keeps its last a.
// Inserted text is not searched again, otherwise "ab" to "abab" would never end.
TEST(String, Replace) {
    struct {
        const char* text;
        const char* from;
        const char* to;
        const char* plain;
        const char* quoted;
    } cases[] = {
        {"C:/x/y", "/", "\\", "C:\\x\\y", "C:\\x\\y"},
        {"aaa", "aa", "b", "ba", "ba"},
        {"a\r\nb\r\n", "\r", "", "a\nb\n", "a\nb\n"},
        {"a'a'a", "a", "b", "b'b'b", "b'a'b"},
        {"*.gba,*.gbc", ",", ";", "*.gba;*.gbc", "*.gba;*.gbc"},
        {"x'a,b',\"c,d\",e", ",", ";", "x'a;b';\"c;d\";e", "x'a,b';\"c,d\";e"},
        {"'ab'c", "'c", "!", "'ab!", "'ab!"},  // the closing quote can start a match
        {"'abc", "b", "X", "'aXc", "'aXc"},    // no partner: no span
        {"abc", "", "x", "abc", "abc"},        // an empty from changes nothing
        {"ab", "abc", "x", "ab", "ab"},
        {"", "a", "b", "", ""},
        {"abab", "ab", "abab", "abababab", "abababab"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ": " + c.from + " -> " + c.to);
        // Each form gets its own copy, since both change the string in place.
        string plain(c.text), quoted(c.text);
        EXPECT_STREQ(plain.replace(c.from, c.to).data(), c.plain);
        EXPECT_STREQ(quoted.replace_quoted(c.from, c.to).data(), c.quoted);
    }
}

TEST(String, ReplaceGrowsOnceToTheResultsLength) {
    string s("a,b,c");
    EXPECT_EQ(s.capacity(), 5u);
    s.replace(",", "<->");
    EXPECT_STREQ(s.data(), "a<->b<->c");
    // Two matches each add two characters: 5 + 2 * 2 = 9.
    EXPECT_EQ(s.capacity(), 9u);
    s.replace("<->", "");
    EXPECT_STREQ(s.data(), "abc");
    EXPECT_EQ(s.capacity(), 9u);

    string q("'x'x");
    q.replace_quoted("x", "yyy");
    EXPECT_STREQ(q.data(), "'x'yyy");
    // Only the x outside the quotes counts towards the new length: 4 + 2 = 6, where counting both
    // would give 8.
    EXPECT_EQ(q.capacity(), 6u);

    // The search texts may come from the string itself.
    string self("abcabc");
    // The key is the string's own text, so changing the text before the key has been used for the
    // last time would change what is searched for.
    self.replace(self.data(), "z");
    EXPECT_STREQ(self.data(), "z");
}

TEST(String, ReadFile) {
    scratch_directory dir;
    std::vector<uint8_t> content(100000);
    // The letters repeat every 26 bytes, which divides no power of two, so a block of such a size
    // that was lost or read twice would shift the letters after it.
    for (size_t i = 0; i < content.size(); i++) content[i] = static_cast<uint8_t>('a' + i % 26);
    dir.write("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 \xC3\xA9t\xC3\xA9.txt", content);
    string s("old text");
    ASSERT_TRUE(s.read_file(dir.path("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 \xC3\xA9t\xC3\xA9.txt").c_str()));
    // The content has no zero byte, so the length of the text equals the size of the file.
    EXPECT_EQ(s.length(), content.size());
    EXPECT_EQ(s.capacity(), content.size());
    EXPECT_EQ(std::string(s.data()), std::string(content.begin(), content.end()));

    // The text ends at the first zero byte; every byte before it is kept as it is.
    dir.write("binary.bin", {'a', '\r', '\n', 0xC3, 0xA9, 0, 'z'});
    ASSERT_TRUE(s.read_file(dir.path("binary.bin").c_str()));
    EXPECT_STREQ(s.data(), "a\r\n\xC3\xA9");

    dir.write("empty.txt", {});
    string e("something");
    ASSERT_TRUE(e.read_file(dir.path("empty.txt").c_str()));
    EXPECT_STREQ(e.data(), "");

    string missing("something");
    EXPECT_FALSE(missing.read_file(dir.path("missing.txt").c_str()));
    // A failed read empties the string and does not keep the earlier text.
    EXPECT_STREQ(missing.data(), "");
    EXPECT_FALSE(missing.read_file(dir.path().c_str()));  // a directory
    EXPECT_STREQ(missing.data(), "");
}
