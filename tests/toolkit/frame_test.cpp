// Frames (group boxes) on real windows.

#include "toolkit/frame.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/gui.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/frame.h"
#include "toolkit/windows/toolkit.h"
#include "toolkit/windows/window.h"

namespace {

// Brings up the toolkit for tests that look at native windows through the handles in p.
class Frame : public testing::Test {
protected:
    // Runs once, before the first test of the fixture, as the tests create widgets and read
    // toolkit().p right away.
    static void SetUpTestSuite() { vexa::toolkit().init(); }
};

}  // namespace

TEST_F(Frame, IsAGroupBoxWithoutTabStop) {
    vexa::Frame frame;
    EXPECT_EQ(frame.type, vexa::WidgetType::Frame);
    frame.create(0, 200, 100, "Region");
    HWND hwnd = frame.p.hwnd;
    ASSERT_TRUE(IsWindow(hwnd));
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    EXPECT_STREQ(name, L"Button");
    // WS_CHILD 0x40000000, WS_VISIBLE 0x10000000 and BS_GROUPBOX 7; WS_TABSTOP, 0x00010000, is
    // absent.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), 0x50000007u);
    // A control not yet attached to a window already has a parent, since a WS_CHILD window cannot
    // be created without one.
    EXPECT_EQ(GetParent(hwnd), vexa::toolkit().p->defaultParent);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), vexa::toolkit().p->font);
    wchar_t text[64] = {};
    GetWindowTextW(hwnd, text, 64);
    EXPECT_STREQ(text, L"Region");
    // UTF-8 goes in and UTF-16 comes out: the bytes C3 A9 are U+00E9.
    frame.setText("R\xC3\xA9gion");
    GetWindowTextW(hwnd, text, 64);
    EXPECT_STREQ(text, L"R\xE9gion");
}

TEST_F(Frame, TheControlsInsideStayVisibleAndUsable) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 300, 160, "frame");
    TestButton inside;
    vexa::Frame frame;
    inside.create("Inside", 100, 30);
    frame.create(0, 280, 140, "Region");
    window.attach(inside, 40, 50);
    // Attached after the button, which puts the frame below it although their areas overlap.
    window.attach(frame, 10, 10);
    ASSERT_TRUE(showInFront(window));
    // The frame lies below the button: a click in the middle of the button reaches it.
    RECT rect = windowRect(inside.p.hwnd);
    POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    EXPECT_EQ(WindowFromPoint(middle), inside.p.hwnd);
    click(inside.p.hwnd);
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == inside.p.hwnd; }));
    // The button draws its face over the frame's area; the frame draws its line.
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF holds red in its lowest byte, so the channels are swapped into the 0xRRGGBB order
    // of screenPixel.
    uint32_t faceRgb = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
    RECT frameRect = windowRect(frame.p.hwnd);
    // The bottom of a RECT is exclusive: with bottom 500, the rows searched are 496 to 499.
    int x = (frameRect.left + frameRect.right) / 2, bottomLine = frameRect.bottom - 2;
    EXPECT_TRUE(pumpUntil([&] {
        for (int y = bottomLine - 2; y <= bottomLine + 1; y++) {
            if (screenPixel(x, y) != faceRgb) return true;
        }
        return false;
    }));
}
