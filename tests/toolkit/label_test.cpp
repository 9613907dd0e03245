// Labels on real windows.

#include "toolkit/label.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/gui.h"
#include "toolkit/editbox.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/editbox.h"
#include "toolkit/windows/label.h"
#include "toolkit/windows/toolkit.h"
#include "toolkit/windows/window.h"

namespace {

// Each test builds its own widgets; the suite setup only has to run init once before the first of
// them, since the tests compare against the toolkit's default parent and font.
class Label : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
};

}  // namespace

TEST_F(Label, IsLeftAlignedStaticTextWithTheDefaultFont) {
    vexa::Label label;
    EXPECT_EQ(label.type, vexa::WidgetType::Label);
    // The label is never attached to a window here, so the parent checked below is still the
    // toolkit's default one.
    label.create(0, 400, 18, "ZARVONA ROM:");
    HWND hwnd = label.p.hwnd;
    ASSERT_TRUE(IsWindow(hwnd));
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    EXPECT_STREQ(name, L"Static");
    // SS_LEFT, and no tab stop.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), 0x50000000u);
    EXPECT_EQ(GetParent(hwnd), vexa::toolkit().p->defaultParent);
    EXPECT_EQ(GetDlgCtrlID(hwnd), static_cast<int>(label.p.id));
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), vexa::toolkit().p->font);
    RECT rect = windowRect(hwnd);
    EXPECT_EQ(rect.right - rect.left, 400);
    EXPECT_EQ(rect.bottom - rect.top, 18);
    wchar_t text[64] = {};
    GetWindowTextW(hwnd, text, 64);
    EXPECT_STREQ(text, L"ZARVONA ROM:");

    // UTF-8 goes in and UTF-16 comes out: the bytes E3 83 AD are U+30ED and E3 83 A0 are U+30E0.
    label.setText("\xE3\x83\xAD\xE3\x83\xA0:");
    GetWindowTextW(hwnd, text, 64);
    EXPECT_STREQ(text, L"\x30ED\x30E0:");
    // Null clears the text; the label held three characters before, so an empty result shows that
    // the call took effect.
    label.setText(nullptr);
    GetWindowTextW(hwnd, text, 64);
    EXPECT_STREQ(text, L"");
}

// Alt and the letter marked in a label focus the control after it, as a dialog does for
// the label of an edit field, whose text is then selected.
TEST_F(Label, ItsMnemonicFocusesTheControlAfterIt) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 300, 120, "label");
    TestButton first, last;
    first.create("First", 80, 24);
    vexa::Label label;
    label.create(0, 100, 18, "&ROM:");
    vexa::Editbox field;
    field.create(0, 200, 24, "zarvona.gba");
    last.create("Last", 80, 24);
    // The order of attaching matters, not the position: the field must directly follow the label
    // for the mnemonic to reach it.
    window.attach(first, 10, 10);
    window.attach(label, 10, 40);
    window.attach(field, 10, 60);
    window.attach(last, 100, 10);
    ASSERT_TRUE(showInFront(window));
    // Focus starts on a button away from the label, so reaching the field can only come from the
    // mnemonic.
    last.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == last.p.hwnd; }));
    // Alt stays down while R is tapped, and must be released again or it would modify later keys.
    keyDown(VK_MENU);
    tapKey('R');
    keyUp(VK_MENU);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == field.p.hwnd; }));
    DWORD start = 0, end = 0;
    SendMessageW(field.p.hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    // "zarvona.gba" has 11 characters, so 0 to 11 is the whole text; a bare caret would give two
    // equal values.
    EXPECT_EQ(end, 11u);
}

TEST_F(Label, TheTabKeyPassesOverIt) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 300, 120, "label");
    vexa::Label label;
    TestButton first, second;
    first.create("First", 80, 24);
    label.create(0, 100, 18, "Between");
    second.create("Second", 80, 24);
    window.attach(first, 10, 10);
    window.attach(label, 10, 40);
    window.attach(second, 10, 70);
    window.setVisible(true);
    first.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == first.p.hwnd; }));
    // The label was attached between the two buttons, so if it were a tab stop, one Tab would not
    // reach the second button and the wait would fail.
    tapKey(VK_TAB);
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == second.p.hwnd; }));
}
