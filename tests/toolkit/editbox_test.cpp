// Edit boxes on real windows: styles per flags, line ends, the cut of the text read
// back, typing, Enter and Tab, read-only fields for the keyboard and screen readers.

#include "toolkit/editbox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <cstring>
#include <string>
#include <utility>

#include "tests/support/accessibility.h"
#include "tests/support/gui.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/button.h"
#include "toolkit/windows/editbox.h"
#include "toolkit/windows/toolkit.h"
#include "toolkit/windows/window.h"

namespace {

std::wstring textOf(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

// The start and end of the field's selection, the caret when they are equal.
std::pair<int, int> selectionOf(const vexa::Editbox& field) {
    DWORD start = 0, end = 0;
    SendMessageW(field.p.hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

DWORD styleOf(const vexa::Editbox& field) {
    return static_cast<DWORD>(GetWindowLongW(field.p.hwnd, GWL_STYLE));
}

class Editbox : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
    void SetUp() override { window.create(vexa::Window::Centered, 360, 240, "edit boxes"); }
    void show() { ASSERT_TRUE(showInFront(window)); }
    // The field's text read back through a buffer of capacity bytes.
    std::string read(vexa::Editbox& field, uint32_t capacity = 256) {
        std::string buffer(capacity + 1, '#');
        uint32_t length = field.text(&buffer[0], capacity);
        EXPECT_EQ(buffer[capacity], '#');  // nothing written past the buffer
        EXPECT_EQ(length, strlen(buffer.c_str()));
        return buffer.c_str();
    }
    vexa::Window window;
};

}  // namespace

TEST_F(Editbox, CreateMakesASunkenFieldWithTheText) {
    vexa::Editbox field;
    EXPECT_EQ(field.type, vexa::WidgetType::Editbox);
    field.create(0, 295, 25, "C:\\Games\\\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.gba");
    HWND hwnd = field.p.hwnd;
    ASSERT_TRUE(IsWindow(hwnd));
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    EXPECT_STREQ(name, L"Edit");
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
    EXPECT_EQ(GetParent(hwnd), vexa::toolkit().p->defaultParent);
    EXPECT_EQ(GetDlgCtrlID(hwnd), static_cast<int>(field.p.id));
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), vexa::toolkit().p->font);
    EXPECT_EQ(textOf(hwnd), L"C:\\Games\\\x30B2\x30FC\x30E0.gba");
    EXPECT_EQ(read(field), "C:\\Games\\\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.gba");

    vexa::Editbox empty;
    empty.create(0, 100, 25, nullptr);
    EXPECT_EQ(textOf(empty.p.hwnd), L"");
    empty.setText("x");
    empty.setText(nullptr);
    EXPECT_EQ(textOf(empty.p.hwnd), L"");
}

TEST_F(Editbox, TheStyleFollowsTheFlags) {
    constexpr DWORD base = WS_CHILD | WS_VISIBLE;
    struct Case {
        uint32_t flags;
        DWORD style;
    } cases[] = {
        {0, base | WS_TABSTOP | ES_AUTOHSCROLL | ES_AUTOVSCROLL},
        {vexa::Editbox::Multiline, base | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | ES_AUTOVSCROLL},
        {vexa::Editbox::Readonly, base | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL},
        {6, base | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL},
        {8, base | WS_TABSTOP | WS_HSCROLL | ES_AUTOVSCROLL},
        {16, base | WS_TABSTOP | ES_AUTOVSCROLL},
        {24, base | WS_TABSTOP | WS_HSCROLL | ES_AUTOVSCROLL},
        {32, base | WS_TABSTOP | ES_AUTOHSCROLL | WS_VSCROLL},
        {64, base | WS_TABSTOP | ES_AUTOHSCROLL},
        {2 | 16 | 32, base | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL},
    };
    // The bits the flags decide; Windows may add others of its own (WS_CLIPSIBLINGS).
    constexpr DWORD decided = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE |
                              ES_WANTRETURN | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    for (const Case& c : cases) {
        vexa::Editbox field;
        field.create(c.flags, 200, 60, "text");
        EXPECT_EQ(styleOf(field) & decided, c.style) << "flags " << c.flags;
    }
}

TEST_F(Editbox, LineEndsAreCrLfInsideAndLfOutside) {
    vexa::Editbox field;
    field.create(vexa::Editbox::Multiline, 200, 80, "a\r\nb\nc");
    EXPECT_EQ(textOf(field.p.hwnd), L"a\r\nb\r\nc");
    EXPECT_EQ(SendMessageW(field.p.hwnd, EM_GETLINECOUNT, 0, 0), 3);
    std::string buffer(16, '#');
    EXPECT_EQ(field.text(&buffer[0], 16), 5u);
    EXPECT_STREQ(buffer.c_str(), "a\nb\nc");

    field.setText("one\ntwo\r\n\nfour");
    EXPECT_EQ(textOf(field.p.hwnd), L"one\r\ntwo\r\n\r\nfour");
    EXPECT_EQ(SendMessageW(field.p.hwnd, EM_GETLINECOUNT, 0, 0), 4);
    EXPECT_EQ(read(field), "one\ntwo\n\nfour");
}

TEST_F(Editbox, TextIsCutToTheCapacity) {
    vexa::Editbox field;
    field.create(0, 200, 25, "abcdef");
    EXPECT_EQ(read(field, 4), "abc");
    EXPECT_EQ(read(field, 1), "");
    EXPECT_EQ(read(field, 6), "abcde");
    EXPECT_EQ(read(field, 7), "abcdef");
    // Capacity 0: nothing is written at all.
    char untouched = '#';
    EXPECT_EQ(field.text(&untouched, 0), 0u);
    EXPECT_EQ(untouched, '#');
    EXPECT_EQ(field.text(nullptr, 10), 0u);

    // The cut counts the line ends as LF, and never splits a character.
    field.setText("a\nb\nc");
    EXPECT_EQ(read(field, 6), "a\nb\nc");
    field.setText("\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(read(field, 6), "\xE6\x97\xA5");
    EXPECT_EQ(read(field, 7), "\xE6\x97\xA5\xE6\x9C\xAC");
}

TEST_F(Editbox, TypingChangesTheTextAndRaisesChange) {
    vexa::Editbox field;
    field.create(0, 200, 25, "");
    window.attach(field, 10, 10);
    EventLog log;
    field.onChange = log.slot();
    show();
    field.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == field.p.hwnd; }));
    typeText(L"r\x00F6m");
    // Each character changed the text while it was handled.
    ASSERT_TRUE(pumpUntil([&] { return read(field) == "r\xC3\xB6m"; }));
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[0].type, vexa::EventType::Change);
    EXPECT_EQ(log.events[0].param, 0u);
    EXPECT_EQ(log.events[2].widget, &field);
}

TEST_F(Editbox, MultilineTakesEnterAndIsNoTabStop) {
    vexa::Editbox single, multi;
    TestButton first, last;
    first.create("First", 80, 24);
    single.create(0, 200, 25, "");
    multi.create(vexa::Editbox::Multiline, 200, 80, "");
    last.create("Last", 80, 24);
    window.attach(first, 10, 10);
    window.attach(single, 10, 40);
    window.attach(multi, 10, 70);
    window.attach(last, 10, 160);
    show();

    // The single-line field is a tab stop; the multi-line one is passed over.
    first.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == first.p.hwnd; }));
    tapKey(VK_TAB);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == single.p.hwnd; }));
    tapKey(VK_TAB);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == last.p.hwnd; }));

    // Enter is text in the multi-line field, and nothing in the single-line one.
    multi.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == multi.p.hwnd; }));
    typeText(L"a");
    tapKey(VK_RETURN);
    typeText(L"b");
    ASSERT_TRUE(pumpUntil([&] { return read(multi) == "a\nb"; }));
    EXPECT_EQ(textOf(multi.p.hwnd), L"a\r\nb");

    single.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == single.p.hwnd; }));
    typeText(L"a");
    tapKey(VK_RETURN);
    typeText(L"b");
    ASSERT_TRUE(pumpUntil([&] { return read(single) == "ab"; }));
}

TEST_F(Editbox, ReadonlyAndDisabledFieldsTakeNoTyping) {
    vexa::Editbox readonly, disabled;
    readonly.create(vexa::Editbox::Multiline | vexa::Editbox::Readonly, 300, 80, "The ROM was patched.");
    disabled.create(0, 295, 25, "C:\\rom.gba");
    disabled.disable();
    window.attach(readonly, 10, 10);
    window.attach(disabled, 10, 100);
    EventLog log;
    readonly.onChange = log.slot();
    show();
    EXPECT_FALSE(disabled.enabled());
    EXPECT_TRUE(readonly.enabled());
    readonly.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == readonly.p.hwnd; }));
    typeText(L"xyz");
    tapKey(VK_RETURN);
    // Keys arrive in order: once End has moved the caret, the typing was handled.
    tapKey(VK_END);
    ASSERT_TRUE(pumpUntil([&] { return selectionOf(readonly) == std::make_pair(20, 20); }));
    EXPECT_EQ(read(readonly), "The ROM was patched.");
    EXPECT_TRUE(log.events.empty());
    // The click leaves the focus where it was: Home after it moves the same caret.
    click(disabled.p.hwnd);
    tapKey(VK_HOME);
    ASSERT_TRUE(pumpUntil([&] { return selectionOf(readonly) == std::make_pair(0, 0); }));
    EXPECT_EQ(GetFocus(), readonly.p.hwnd);
    // The application may still set the text of both.
    readonly.setText("Patching failed:\nthe ROM is not the expected one.");
    disabled.setText("D:\\other.gba");
    EXPECT_EQ(read(readonly), "Patching failed:\nthe ROM is not the expected one.");
    EXPECT_EQ(read(disabled), "D:\\other.gba");
}

// A read-only field is there to be read: Tab reaches it, also on several lines, where
// Tab, Escape and Enter are the window's keys again; its text can be selected and copied.
TEST_F(Editbox, AReadonlyFieldIsReachedByTabAndLeavesTheWindowsKeysToIt) {
    TestButton first;
    vexa::Editbox path, message;
    vexa::Button cancel;
    first.create("First", 80, 24);
    path.create(vexa::Editbox::Readonly, 295, 25, "C:\\roms\\zarvona.gba");
    message.create(vexa::Editbox::Multiline | vexa::Editbox::Readonly, 300, 80, "Line one\nLine two");
    cancel.create(0, 80, 24, "Cancel");
    window.attach(first, 10, 10);
    window.attach(path, 10, 40);
    window.attach(message, 10, 70);
    window.attach(cancel, 10, 160);
    window.setCancelButton(cancel);
    EventLog pressed;
    cancel.onPress = pressed.slot();
    show();

    first.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == first.p.hwnd; }));
    for (HWND next : {path.p.hwnd, message.p.hwnd, cancel.p.hwnd}) {
        tapKey(VK_TAB);
        EXPECT_TRUE(pumpUntil([&] { return GetFocus() == next; }));
    }
    keyDown(VK_SHIFT);
    tapKey(VK_TAB);
    keyUp(VK_SHIFT);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == message.p.hwnd; }));
    // Enter is no text here, and Escape presses the window's cancel button.
    tapKey(VK_RETURN);
    tapKey(VK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return pressed.events.size() == 1; }));
    EXPECT_EQ(read(message), "Line one\nLine two");

    // Tab into the path selects it whole, and Ctrl+C copies it.
    keyDown(VK_SHIFT);
    tapKey(VK_TAB);
    keyUp(VK_SHIFT);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == path.p.hwnd; }));
    ASSERT_TRUE(pumpUntil([&] { return selectionOf(path) == std::make_pair(0, 19); }));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    keyDown(VK_CONTROL);
    tapKey('C');
    keyUp(VK_CONTROL);
    std::wstring copied;
    EXPECT_TRUE(pumpUntil([&] {
        if (!OpenClipboard(nullptr)) return false;
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        const auto* text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
        copied = text ? text : L"";
        if (text) GlobalUnlock(data);
        CloseClipboard();
        return !copied.empty();
    }));
    EXPECT_EQ(copied, L"C:\\roms\\zarvona.gba");
    EXPECT_EQ(read(path), "C:\\roms\\zarvona.gba");
}

// A screen reader reads a field by the label before it, unless the application names it.
TEST_F(Editbox, AnAccessibleNameReplacesTheLabelsAndGivesItBack) {
    vexa::Label label;
    vexa::Editbox field;
    label.create(0, 200, 18, "ZARVONA ROM:");
    field.create(vexa::Editbox::Readonly, 295, 25, "C:\\rom.gba");
    window.attach(label, 10, 10);
    window.attach(field, 10, 30);
    show();
    driver::accessible_object read = driver::accessible_of(field.p.hwnd);
    EXPECT_EQ(read.name, "ZARVONA ROM:");
    EXPECT_EQ(read.value, "C:\\rom.gba");
    field.setAccessibleName("The ROM to patch");
    read = driver::accessible_of(field.p.hwnd);
    EXPECT_EQ(read.name, "The ROM to patch");
    // Everything else is still the field's own.
    EXPECT_EQ(read.value, "C:\\rom.gba");
    EXPECT_EQ(read.role, ROLE_SYSTEM_TEXT);
    EXPECT_EQ(read.state & STATE_SYSTEM_READONLY, STATE_SYSTEM_READONLY);
    field.setAccessibleName(nullptr);
    EXPECT_EQ(driver::accessible_of(field.p.hwnd).name, "ZARVONA ROM:");
}

TEST_F(Editbox, OperationsBeforeCreateTouchNothing) {
    vexa::Editbox field;
    field.setText("nothing");
    char buffer[8] = "#######";
    EXPECT_EQ(field.text(buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(field.handle(), 0u);
}
