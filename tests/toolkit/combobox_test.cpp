// Drop-down lists in a real window: their height, their entries, and the choices a
// user makes with the mouse and the keyboard.

#include "toolkit/combobox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/events.h"
#include "tests/support/gui.h"
#include "tests/support/mouse.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/combobox.h"
#include "toolkit/windows/toolkit.h"
#include "toolkit/windows/window.h"

namespace {

int heightOf(const RECT& r) {
    return r.bottom - r.top;
}

// The list that drops down below the control.
HWND listOf(vexa::Combobox& combobox) {
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combobox.p.hwnd, &info);
    return info.hwndList;
}

std::wstring entryText(vexa::Combobox& combobox, int index) {
    wchar_t text[64] = {};
    SendMessageW(combobox.p.hwnd, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

class Combobox : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }

    void SetUp() override { window.create(vexa::Window::Centered, 320, 240, "Drop-down lists"); }

    void TearDown() override {
        window.hide();
        pumpFor(20);
    }

    // A list of three entries in the shown window, with the keyboard focus.
    void showThree() {
        combobox.create(0, 160, 24);
        combobox.addItem("Game Boy Advance");
        combobox.addItem("Game Boy Color");
        combobox.addItem("Game Boy");
        combobox.onChange = changes.slot();
        window.attach(combobox, 20, 20);
        window.setVisible(true);
        combobox.focus();
        ASSERT_TRUE(pumpUntil([&] { return GetFocus() == combobox.p.hwnd; }));
    }

    // Opens the list with a click on the control and clicks the entry at index.
    void choose(int index) {
        RECT closed = windowRect(combobox.p.hwnd);
        clickAt((closed.left + closed.right) / 2, (closed.top + closed.bottom) / 2);
        HWND list = listOf(combobox);
        ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(list) != 0; }));
        RECT entry = {};
        SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&entry));
        POINT at = screenCentre(list, entry);
        clickAt(at.x, at.y);
        // The control reports the choice while it handles the click that closes the list.
        ASSERT_TRUE(pumpUntil([&] { return !IsWindowVisible(list); }));
    }

    vexa::Window window;
    vexa::Combobox combobox;
    EventLog changes;
};

}  // namespace

TEST_F(Combobox, TheClosedControlIsAsHighAsAsked) {
    for (uint32_t height : {24u, 20u, 30u, 40u}) {
        SCOPED_TRACE(height);
        vexa::Combobox sized;
        sized.create(0, 150, height);
        EXPECT_EQ(heightOf(windowRect(sized.p.hwnd)), static_cast<int>(height));
        EXPECT_EQ(GetParent(sized.p.hwnd), vexa::toolkit().p->defaultParent);
        window.attach(sized, 10, 10);
        EXPECT_EQ(heightOf(windowRect(sized.p.hwnd)), static_cast<int>(height));
        EXPECT_EQ(sized.selection(), -1);  // empty: nothing selected
    }
    vexa::Combobox plain;
    plain.create(0, 150, 24);
    wchar_t name[32] = {};
    GetClassNameW(plain.p.hwnd, name, 32);
    EXPECT_STREQ(name, L"ComboBox");
    EXPECT_EQ(GetDlgCtrlID(plain.p.hwnd), static_cast<int>(plain.p.id));
    LONG style = GetWindowLongW(plain.p.hwnd, GWL_STYLE);
    EXPECT_EQ(style & 0xF, CBS_DROPDOWNLIST);
    EXPECT_NE(style & WS_TABSTOP, 0);
    EXPECT_EQ(SendMessageW(plain.p.hwnd, WM_GETFONT, 0, 0),
              reinterpret_cast<LRESULT>(vexa::toolkit().p->font));
}

// A window that moves to a screen of twice the scale (WM_DPICHANGED, which the test
// sends: Wine never does): the closed control stands twice as high, in the larger
// font, and its opened list still keeps within twice the height it was made with.
TEST_F(Combobox, ANewScaleKeepsTheHeightsIn96DpiUnits) {
    showThree();
    const uint32_t dpi = vexa::toolkit().p->systemDpi;
    RECT before = windowRect(window.p.hwnd);
    RECT suggested = {before.left, before.top, before.right + 320, before.bottom + 240};
    SendMessageW(window.p.hwnd, WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(heightOf(windowRect(combobox.p.hwnd)), 2 * 24);
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(combobox.p.hwnd, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(font.lfHeight, -int(8 * 2 * dpi / 72.0 + 0.5));
    for (int i = 3; i < 40; i++) combobox.addItem(("Entry " + std::to_string(i)).c_str());
    RECT closed = windowRect(combobox.p.hwnd);
    clickAt((closed.left + closed.right) / 2, (closed.top + closed.bottom) / 2);
    HWND list = listOf(combobox);
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(list) != 0; }));
    EXPECT_LE(heightOf(windowRect(list)), 2 * 200);
    EXPECT_GT(heightOf(windowRect(list)),
              2 * 200 - 2 * 24 - 3 * int(SendMessageW(combobox.p.hwnd, CB_GETITEMHEIGHT, 0, 0)));
    tapKey(VK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindowVisible(list); }));
}

TEST_F(Combobox, AddingEntriesSelectsTheFirstAtOnceAndKeepsTheirOrder) {
    combobox.create(0, 160, 24);
    combobox.onChange = changes.slot();
    combobox.addItem("Zarvona");
    EXPECT_EQ(combobox.selection(), 0);
    combobox.addItem("Alpha");
    combobox.addItem("\xE3\x82\xB6\xE3\x83\xAB\xE3\x83\x9C\xE3\x83\x8A");
    EXPECT_EQ(combobox.selection(), 0);
    EXPECT_EQ(SendMessageW(combobox.p.hwnd, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(entryText(combobox, 0), L"Zarvona");  // not sorted
    EXPECT_EQ(entryText(combobox, 1), L"Alpha");
    EXPECT_EQ(entryText(combobox, 2), L"\x30B6\x30EB\x30DC\x30CA");
    EXPECT_TRUE(changes.events.empty());  // selecting by the program raises nothing

    combobox.setSelection(2);
    EXPECT_EQ(combobox.selection(), 2);
    combobox.setSelection(-1);
    EXPECT_EQ(combobox.selection(), -1);
    combobox.setSelection(7);  // no such entry: none is selected
    EXPECT_EQ(combobox.selection(), -1);
    EXPECT_TRUE(changes.events.empty());

    combobox.reset();
    EXPECT_EQ(SendMessageW(combobox.p.hwnd, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(combobox.selection(), -1);
    combobox.addItem("Again");
    EXPECT_EQ(combobox.selection(), 0);
}

TEST_F(Combobox, TheUserChoosingAnotherEntryRaisesChangeOnce) {
    showThree();
    choose(2);
    ASSERT_EQ(changes.events.size(), 1u);
    EXPECT_EQ(changes.events[0].type, vexa::EventType::Change);
    EXPECT_EQ(changes.events[0].param, 2u);
    EXPECT_EQ(changes.events[0].widget, static_cast<vexa::Widget*>(&combobox));
    EXPECT_EQ(combobox.selection(), 2);

    choose(2);  // the same entry again
    EXPECT_EQ(changes.events.size(), 1u);
    // Even a notification of it changes nothing.
    SendMessageW(window.p.hwnd, WM_COMMAND, MAKEWPARAM(combobox.p.id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combobox.p.hwnd));
    EXPECT_EQ(changes.events.size(), 1u);

    choose(0);
    ASSERT_EQ(changes.events.size(), 2u);
    EXPECT_EQ(changes.events[1].param, 0u);
}

TEST_F(Combobox, TheArrowKeysMoveTheSelectionAndReportEachStep) {
    showThree();
    tapKey(VK_DOWN);
    ASSERT_TRUE(pumpUntil([&] { return changes.events.size() == 1; }));
    tapKey(VK_DOWN);
    ASSERT_TRUE(pumpUntil([&] { return changes.events.size() == 2; }));
    tapKey(VK_DOWN);  // already at the last entry
    tapKey(VK_UP);
    ASSERT_TRUE(pumpUntil([&] { return changes.events.size() == 3; }));
    EXPECT_EQ(changes.params(), (std::vector<uint32_t>{1, 2, 1}));
    EXPECT_EQ(combobox.selection(), 1);
}

TEST_F(Combobox, ASelectionSetByTheProgramIsNotReportedWhenTheUserKeepsIt) {
    showThree();
    combobox.setSelection(1);
    EXPECT_TRUE(changes.events.empty());
    choose(1);
    EXPECT_TRUE(changes.events.empty());
    choose(0);
    EXPECT_EQ(changes.params(), (std::vector<uint32_t>{0}));
}

TEST_F(Combobox, ALongListScrolls) {
    combobox.create(0, 160, 24);
    for (int i = 0; i < 40; i++) combobox.addItem(("Entry " + std::to_string(i)).c_str());
    window.attach(combobox, 20, 20);
    window.setVisible(true);
    RECT closed = windowRect(combobox.p.hwnd);
    clickAt((closed.left + closed.right) / 2, (closed.top + closed.bottom) / 2);
    HWND list = listOf(combobox);
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(list) != 0; }));
    SCROLLBARINFO bar = {};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetScrollBarInfo(list, OBJID_VSCROLL, &bar));
    EXPECT_EQ(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
    // The opened list keeps within the height the control was made with.
    EXPECT_LE(heightOf(windowRect(list)), 200);
    tapKey(VK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindowVisible(list); }));
}
