// List views in a real window: columns and rows from texts, column widths, the
// selection set by the program and by a user's clicks and keys, and activation.

#include "toolkit/listbox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/events.h"
#include "tests/support/gui.h"
#include "tests/support/mouse.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/listbox.h"
#include "toolkit/windows/toolkit.h"
#include "toolkit/windows/window.h"

namespace {

LRESULT send(vexa::Listbox& list, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(list.p.hwnd, msg, wParam, lParam);
}

int rowCount(vexa::Listbox& list) {
    return static_cast<int>(send(list, LVM_GETITEMCOUNT, 0, 0));
}

// How many columns the list really has.
int columnCount(vexa::Listbox& list) {
    HWND header = reinterpret_cast<HWND>(send(list, LVM_GETHEADER, 0, 0));
    return static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

std::wstring cell(vexa::Listbox& list, int row, int column) {
    wchar_t text[128] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 128;
    send(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

std::wstring title(vexa::Listbox& list, int column) {
    wchar_t text[128] = {};
    LVCOLUMNW info = {};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = 128;
    if (!send(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info))) return L"(none)";
    return text;
}

int columnWidth(vexa::Listbox& list, int column) {
    return static_cast<int>(send(list, LVM_GETCOLUMNWIDTH, column, 0));
}

int textWidth(vexa::Listbox& list, const wchar_t* text) {
    return static_cast<int>(send(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text)));
}

UINT rowState(vexa::Listbox& list, int row) {
    return static_cast<UINT>(send(list, LVM_GETITEMSTATE, row, LVIS_FOCUSED | LVIS_SELECTED));
}

// The middle of a row, on the screen.
POINT rowCentre(vexa::Listbox& list, int row) {
    RECT bounds = {};
    bounds.left = LVIR_BOUNDS;
    send(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    return screenCentre(list.p.hwnd, bounds);
}

class Listbox : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }

    void SetUp() override { window.create(vexa::Window::Centered, 420, 240, "Lists"); }

    void TearDown() override {
        window.hide();
        pumpFor(20);
    }

    // A list of five rows in the shown window, reporting to changes and activations.
    void showFive() {
        list.create(vexa::Listbox::Header, 380, 200, "File\tSize",
                    "one.gba\t1\ntwo.gba\t2\nthree.gba\t3\nfour.gba\t4\nfive.gba\t5");
        list.onChange = changes.slot();
        list.onActivate = activations.slot();
        window.attach(list, 20, 20);
        window.setVisible(true);
        list.focus();
        ASSERT_TRUE(pumpUntil([&] { return GetFocus() == list.p.hwnd; }));
    }

    vexa::Window window;
    vexa::Listbox list;
    EventLog changes, activations;
};

}  // namespace

TEST_F(Listbox, ColumnsComeFromTheHeaderAndRowsFromTheLines) {
    list.create(vexa::Listbox::Header, 400, 150, "Name\tSize\tRegion",
                "Zarvona Fan Translation\t16384 kB\tJP\nDemo\t8 kB\t\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(list.p.columns, 3u);
    EXPECT_EQ(columnCount(list), 3);
    EXPECT_EQ(title(list, 0), L"Name");
    EXPECT_EQ(title(list, 1), L"Size");
    EXPECT_EQ(title(list, 2), L"Region");
    ASSERT_EQ(rowCount(list), 2);
    EXPECT_EQ(cell(list, 0, 0), L"Zarvona Fan Translation");
    EXPECT_EQ(cell(list, 0, 1), L"16384 kB");
    EXPECT_EQ(cell(list, 0, 2), L"JP");
    EXPECT_EQ(cell(list, 1, 0), L"Demo");
    EXPECT_EQ(cell(list, 1, 1), L"8 kB");
    EXPECT_EQ(cell(list, 1, 2), L"\x65E5\x672C");
    EXPECT_EQ(list.selection(), -1);
    for (int column = 0; column < 3; column++) {
        LVCOLUMNW info = {};
        info.mask = LVCF_SUBITEM;
        send(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(info.iSubItem, column);  // column i shows cell i
    }

    // Each column is as wide as its widest text, be it a cell or the title; the last
    // one, as everywhere in Windows, also takes what is left of the list's width.
    int widest[3] = {textWidth(list, L"Zarvona Fan Translation"), textWidth(list, L"16384 kB"),
                     textWidth(list, L"Region")};
    for (int column = 0; column < 3; column++) {
        SCOPED_TRACE(column);
        EXPECT_GE(columnWidth(list, column), widest[column]);
        if (column < 2) {
            EXPECT_LE(columnWidth(list, column), widest[column] + 24);
        }
    }
    EXPECT_GT(columnWidth(list, 0), columnWidth(list, 1));
    RECT client = {};
    GetClientRect(list.p.hwnd, &client);
    EXPECT_EQ(columnWidth(list, 0) + columnWidth(list, 1) + columnWidth(list, 2), client.right);

    // In a narrow list the last column is as wide as its widest text all the same.
    vexa::Listbox narrow;
    narrow.create(vexa::Listbox::Header, 120, 100, "A	Title", "a	A rather long cell");
    EXPECT_GE(columnWidth(narrow, 1), textWidth(narrow, L"A rather long cell"));
    EXPECT_LE(columnWidth(narrow, 1), textWidth(narrow, L"A rather long cell") + 24);

    LONG style = GetWindowLongW(list.p.hwnd, GWL_STYLE);
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_EQ(style & LVS_NOCOLUMNHEADER, 0);
    EXPECT_NE(style & LVS_SINGLESEL, 0);
    EXPECT_NE(send(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT, 0);
    EXPECT_EQ(send(list, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(vexa::toolkit().p->font));
    EXPECT_EQ(GetDlgCtrlID(list.p.hwnd), static_cast<int>(list.p.id));
}

TEST_F(Listbox, WithoutAHeaderTextThereIsOneUntitledColumnAndNoRow) {
    list.create(0, 200, 100);
    EXPECT_EQ(list.p.columns, 1u);
    EXPECT_EQ(columnCount(list), 1);
    EXPECT_EQ(title(list, 0), L"");
    EXPECT_EQ(rowCount(list), 0);
    EXPECT_NE(GetWindowLongW(list.p.hwnd, GWL_STYLE) & LVS_NOCOLUMNHEADER, 0);  // no Header flag
    list.addItem("only\tthis");
    EXPECT_EQ(cell(list, 0, 0), L"only");

    vexa::Listbox empty;
    empty.create(vexa::Listbox::Header, 200, 100, "", "");
    EXPECT_EQ(empty.p.columns, 1u);
    EXPECT_EQ(rowCount(empty), 0);
}

TEST_F(Listbox, CellsBeyondTheLastColumnAreNotShownAndMissingOnesStayEmpty) {
    list.create(vexa::Listbox::Header, 300, 120, "A\tB\tC");
    list.addItem("a\tb\tc\td\te");
    list.addItem("x");
    list.addItem("");
    ASSERT_EQ(rowCount(list), 3);
    EXPECT_EQ(columnCount(list), 3);  // the extra cells made no column
    EXPECT_EQ(title(list, 3), L"(none)");
    EXPECT_EQ(cell(list, 0, 0), L"a");
    EXPECT_EQ(cell(list, 0, 2), L"c");
    EXPECT_EQ(cell(list, 0, 3), L"");
    EXPECT_EQ(cell(list, 1, 0), L"x");
    EXPECT_EQ(cell(list, 1, 1), L"");
    EXPECT_EQ(cell(list, 1, 2), L"");
    EXPECT_EQ(cell(list, 2, 0), L"");

    // setItem replaces the cells it gives and keeps the others.
    list.setItem(0, "A\tB");
    EXPECT_EQ(cell(list, 0, 0), L"A");
    EXPECT_EQ(cell(list, 0, 1), L"B");
    EXPECT_EQ(cell(list, 0, 2), L"c");
    list.setItem(1, "1\t2\t3\t4");
    EXPECT_EQ(cell(list, 1, 2), L"3");
    list.setItem(-1, "no\tsuch\trow");  // rows that do not exist change nothing
    list.setItem(3, "no\tsuch\trow");
    EXPECT_EQ(rowCount(list), 3);
    EXPECT_EQ(cell(list, 0, 0), L"A");
    EXPECT_EQ(cell(list, 2, 0), L"");
}

TEST_F(Listbox, SetSelectionSelectsAndFocusesTheRowAndRaisesChange) {
    showFive();
    list.setSelection(2);
    EXPECT_EQ(rowState(list, 2), UINT(LVIS_FOCUSED | LVIS_SELECTED));
    EXPECT_EQ(list.selection(), 2);
    // The list sends its notification while the selection changes.
    ASSERT_EQ(changes.events.size(), 1u);
    EXPECT_EQ(changes.events[0].type, vexa::EventType::Change);
    EXPECT_EQ(changes.events[0].param, 2u);
    EXPECT_EQ(changes.events[0].widget, static_cast<vexa::Widget*>(&list));

    list.setSelection(-1);  // changes nothing
    list.setSelection(5);
    EXPECT_EQ(list.selection(), 2);
    EXPECT_EQ(rowState(list, 2), UINT(LVIS_FOCUSED | LVIS_SELECTED));
    for (int row : {0, 1, 3, 4}) EXPECT_EQ(rowState(list, row), 0u);

    list.setSelection(4);  // one row at a time
    EXPECT_EQ(rowState(list, 2), 0u);
    EXPECT_EQ(rowState(list, 4), UINT(LVIS_FOCUSED | LVIS_SELECTED));
    EXPECT_EQ(changes.params(), (std::vector<uint32_t>{2, 4}));
    EXPECT_TRUE(activations.events.empty());
}

TEST_F(Listbox, ChangesReachTheListThatSentThemThoughIdentifiersShareTheLow16Bits) {
    list.create(0, 180, 100, nullptr, "a\nb");
    list.onChange = changes.slot();
    // A long-running program has made so many widgets that a new list's identifier
    // no longer fits the 16 bits of WM_NOTIFY's wParam.
    spendIdentifiersUntil(list.p.id + 0x10000);
    vexa::Listbox fresh;
    fresh.create(0, 180, 100, nullptr, "c\nd");
    ASSERT_EQ(fresh.p.id, list.p.id + 0x10000);
    EventLog freshChanges;
    fresh.onChange = freshChanges.slot();
    window.attach(list, 10, 10);
    window.attach(fresh, 200, 10);
    // The list sends its notification while the selection changes.
    fresh.setSelection(1);
    EXPECT_EQ(freshChanges.params(), (std::vector<uint32_t>{1}));
    list.setSelection(0);
    EXPECT_EQ(changes.params(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(freshChanges.events.size(), 1u);
}

TEST_F(Listbox, AUserClickSelectsARowAndADoubleClickActivatesIt) {
    showFive();
    POINT second = rowCentre(list, 1);
    clickAt(second.x, second.y);
    // The thread's button state shows the release once it has been handled.
    ASSERT_TRUE(pumpUntil([&] { return list.selection() == 1 && (GetKeyState(VK_LBUTTON) & 0x8000) == 0; }));
    EXPECT_EQ(changes.params(), (std::vector<uint32_t>{1}));  // once per click
    EXPECT_TRUE(activations.events.empty());

    Sleep(GetDoubleClickTime() + 50);  // the next click starts afresh
    POINT fourth = rowCentre(list, 3);
    doubleClick(fourth.x, fourth.y);
    ASSERT_TRUE(pumpUntil([&] { return activations.events.size() == 1; }));
    EXPECT_EQ(activations.events[0].type, vexa::EventType::Activate);
    EXPECT_EQ(activations.events[0].param, 3u);
    EXPECT_EQ(activations.events[0].widget, static_cast<vexa::Widget*>(&list));
    EXPECT_EQ(changes.params(), (std::vector<uint32_t>{1, 3}));

    tapKey(VK_DOWN);  // the keyboard moves the selection as well
    ASSERT_TRUE(pumpUntil([&] { return changes.events.size() == 3; }));
    EXPECT_EQ(changes.events[2].param, 4u);
    EXPECT_EQ(list.selection(), 4);
}

TEST_F(Listbox, ResetRemovesTheRowsAndKeepsTheColumns) {
    list.create(vexa::Listbox::Header, 300, 120, "A\tB", "1\t2\n3\t4");
    list.setSelection(1);
    list.reset();
    EXPECT_EQ(rowCount(list), 0);
    EXPECT_EQ(list.selection(), -1);
    EXPECT_EQ(list.p.columns, 2u);
    EXPECT_EQ(columnCount(list), 2);
    list.addItem("5\t6");
    EXPECT_EQ(cell(list, 0, 1), L"6");
}

TEST_F(Listbox, ColumnWidthsCanBeSetAndSizedAgain) {
    list.create(vexa::Listbox::Header, 300, 120, "A\tB", "short\tx");
    list.setColumnWidth(0, 150);
    list.setColumnWidth(1, 40);
    EXPECT_EQ(columnWidth(list, 0), 150);
    EXPECT_EQ(columnWidth(list, 1), 40);

    // Widths are 96-dpi units: a window moved to a screen of twice the scale
    // (WM_DPICHANGED, sent by the test: Wine never does) doubles them, and back.
    window.attach(list, 10, 10);
    const uint32_t dpi = vexa::toolkit().p->systemDpi;
    RECT before = windowRect(window.p.hwnd);
    RECT suggested = {before.left, before.top, before.right + 420, before.bottom + 240};
    SendMessageW(window.p.hwnd, WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(columnWidth(list, 0), 300);
    EXPECT_EQ(columnWidth(list, 1), 80);
    list.setColumnWidth(1, 50);
    EXPECT_EQ(columnWidth(list, 1), 100);
    SendMessageW(window.p.hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&before));
    EXPECT_EQ(columnWidth(list, 0), 150);
    EXPECT_EQ(columnWidth(list, 1), 50);
    list.addItem("a much longer first cell\ty");
    list.autosizeColumns();
    int widest = textWidth(list, L"a much longer first cell");
    EXPECT_GE(columnWidth(list, 0), widest);
    EXPECT_LE(columnWidth(list, 0), widest + 24);
}
