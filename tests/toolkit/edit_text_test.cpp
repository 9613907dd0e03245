// The edit box's window styles and the line ends and cuts of its text, without Windows.

#include "toolkit/edit_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using vexa::EditboxFlags;

namespace {

constexpr uint32_t WS_CHILD_VISIBLE = 0x50000000, WS_TABSTOP = 0x10000, WS_HSCROLL = 0x100000,
                   WS_VSCROLL = 0x200000, ES_MULTILINE = 0x4, ES_WANTRETURN = 0x1000, ES_READONLY = 0x800,
                   ES_AUTOHSCROLL = 0x80, ES_AUTOVSCROLL = 0x40;

struct Stored {
    std::string text;
    uint32_t length;
    bool terminated;
};

// Reads controlText into a buffer of capacity bytes with guard bytes on both sides,
// which must stay untouched.
Stored read(const char* controlText, uint32_t capacity) {
    std::string block(capacity + 16, '#');
    char* buffer = &block[8];
    uint32_t length = vexa::editboxTextFromControl(buffer, capacity, controlText);
    EXPECT_EQ(block.substr(0, 8), "########");
    EXPECT_EQ(block.substr(8 + capacity), "########");
    bool terminated = capacity > 0 && memchr(buffer, 0, capacity) != nullptr;
    return {terminated ? std::string(buffer) : std::string(), length, terminated};
}

}  // namespace

TEST(EditboxStyle, FollowsEachFlag) {
    struct Case {
        uint32_t flags, style;
    } cases[] = {
        {0, WS_CHILD_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_AUTOVSCROLL},
        {1, WS_CHILD_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_AUTOVSCROLL},  // bit 0 means nothing
        {EditboxFlags::Multiline,
         WS_CHILD_VISIBLE | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | ES_AUTOVSCROLL},
        {EditboxFlags::Readonly,
         WS_CHILD_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL},
        // A text there to be read is reached by the keyboard, also on several lines.
        {6, WS_CHILD_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_READONLY | ES_AUTOHSCROLL |
                ES_AUTOVSCROLL},
        {8, WS_CHILD_VISIBLE | WS_TABSTOP | WS_HSCROLL | ES_AUTOVSCROLL},
        {16, WS_CHILD_VISIBLE | WS_TABSTOP | ES_AUTOVSCROLL},
        {24, WS_CHILD_VISIBLE | WS_TABSTOP | WS_HSCROLL | ES_AUTOVSCROLL},  // Never is ignored with Always
        {32, WS_CHILD_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | WS_VSCROLL},
        {64, WS_CHILD_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL},
        {96, WS_CHILD_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | WS_VSCROLL},
        // Word wrap: multi-line without horizontal scrolling.
        {EditboxFlags::Multiline | EditboxFlags::HorizontalScrollNever | EditboxFlags::VerticalScrollAlways,
         WS_CHILD_VISIBLE | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL},
        {0x7E, WS_CHILD_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_READONLY | WS_HSCROLL |
                   WS_VSCROLL},
    };
    for (const Case& c : cases) EXPECT_EQ(vexa::editboxStyle(c.flags), c.style) << "flags " << c.flags;
}

TEST(EditboxText, TheControlAlwaysGetsCrLfLineEnds) {
    struct Case {
        const char* text;
        const char* control;
    } cases[] = {
        {"a\r\nb\nc", "a\r\nb\r\nc"},
        {"one line", "one line"},
        {"", ""},
        {"\n", "\r\n"},
        {"a\rb", "ab"},  // a lone CR is dropped
        {"a\r\r\n\nb", "a\r\n\r\nb"},
        {"\xE6\x97\xA5\n\xE6\x9C\xAC", "\xE6\x97\xA5\r\n\xE6\x9C\xAC"},
    };
    for (const Case& c : cases) EXPECT_STREQ(vexa::editboxTextForControl(c.text).data(), c.control) << c.text;
    EXPECT_STREQ(vexa::editboxTextForControl(nullptr).data(), "");
}

TEST(EditboxText, ReadingBackTurnsCrLfIntoLf) {
    Stored stored = read("a\r\nb\r\nc", 64);
    EXPECT_EQ(stored.text, "a\nb\nc");
    EXPECT_EQ(stored.length, 5u);
    // Exactly enough room: the line ends count after the CRs are gone.
    stored = read("a\r\nb\r\nc", 6);
    EXPECT_EQ(stored.text, "a\nb\nc");
    EXPECT_EQ(stored.length, 5u);
    EXPECT_EQ(read(nullptr, 8).text, "");
}

TEST(EditboxText, ACapacityTooSmallCutsTheText) {
    struct Case {
        const char* control;
        uint32_t capacity;
        const char* text;
    } cases[] = {
        {"abcdef", 4, "abc"},
        {"abcdef", 1, ""},
        {"abcdef", 7, "abcdef"},
        {"abcdef", 6, "abcde"},
        {"a\r\nb", 3, "a\n"},
        // A character that does not fit whole is left out: the text stays valid UTF-8.
        {"ab\xC3\xA4", 4, "ab"},
        {"ab\xC3\xA4", 5, "ab\xC3\xA4"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 6, "\xE6\x97\xA5"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 3, ""},
        {"x\xF0\x9F\x98\x80", 5, "x"},
        {"x\xF0\x9F\x98\x80", 6, "x\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        Stored stored = read(c.control, c.capacity);
        EXPECT_TRUE(stored.terminated) << c.control << " in " << c.capacity;
        EXPECT_EQ(stored.text, c.text) << c.control << " in " << c.capacity;
        EXPECT_EQ(stored.length, strlen(c.text)) << c.control << " in " << c.capacity;
    }
}

TEST(EditboxText, ACapacityOfZeroWritesNothing) {
    Stored stored = read("abc", 0);  // the guards around the empty buffer stay
    EXPECT_EQ(stored.length, 0u);
    EXPECT_FALSE(stored.terminated);
    EXPECT_EQ(vexa::editboxTextFromControl(nullptr, 16, "abc"), 0u);
}
