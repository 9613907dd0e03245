// Menu bars, groups and their entries in real windows, chosen with the keyboard and
// the mouse as a user chooses them.

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "tests/support/events.h"
#include "tests/support/gui.h"
#include "tests/support/mouse.h"
#include "toolkit/combobox.h"
#include "toolkit/listbox.h"
#include "toolkit/menu_check_item.h"
#include "toolkit/menu_group.h"
#include "toolkit/menu_item.h"
#include "toolkit/menu_radio_item.h"
#include "toolkit/menu_separator.h"
#include "toolkit/progressbar.h"
#include "toolkit/slider.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/menu_check_item.h"
#include "toolkit/windows/menu_group.h"
#include "toolkit/windows/menu_item.h"
#include "toolkit/windows/menu_radio_item.h"
#include "toolkit/windows/menu_separator.h"
#include "toolkit/windows/progressbar.h"
#include "toolkit/windows/window.h"

namespace {

// Chooses entry `item` of the menu under heading `heading` of the focused window, both
// counted from 0 without separators, the way a keyboard user does: Alt selects the
// first heading, Right moves along the bar, Down opens the menu on its first entry and
// moves down it, Enter chooses.
void chooseWithKeys(int heading, int item) {
    tapKey(VK_MENU);
    for (int i = 0; i < heading; i++) tapKey(VK_RIGHT);
    tapKey(VK_DOWN);
    for (int i = 0; i < item; i++) tapKey(VK_DOWN);
    tapKey(VK_RETURN);
}

UINT stateAt(HMENU menu, UINT position) {
    return GetMenuState(menu, position, MF_BYPOSITION);
}

int heightOf(const RECT& r) {
    return r.bottom - r.top;
}

uint32_t rgb(COLORREF colour) {
    return uint32_t(GetRValue(colour)) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
}

// Whether any pixel of the rectangle has the colour.
bool shows(const Screenshot& shot, const RECT& r, uint32_t colour) {
    for (int y = r.top; y < r.bottom; y++) {
        for (int x = r.left; x < r.right; x++) {
            if (shot.at(x, y) == colour) return true;
        }
    }
    return false;
}

// Whether any pixel of the rectangle has another colour than the one given.
bool showsOtherThan(const Screenshot& shot, const RECT& r, uint32_t colour) {
    for (int y = r.top; y < r.bottom; y++) {
        for (int x = r.left; x < r.right; x++) {
            if (shot.at(x, y) != colour) return true;
        }
    }
    return false;
}

vexa::Widget* widget(vexa::Widget& w) {
    return &w;
}

class Menu : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }

    void SetUp() override {
        window.create(vexa::Window::Centered, 320, 160, "Menus");
        window.onMenuEnter = menuEnters.slot();
    }

    void TearDown() override {
        window.hide();
        pumpFor(20);
    }

    // Shows the window with the keyboard focus, as a user has it before using its menus.
    void show() {
        window.focus();
        ASSERT_TRUE(pumpUntil([&] { return GetFocus() == window.p.hwnd; }));
    }

    // Lets the menu loops that the keys sent so far open run to their end, for checks
    // that nothing was raised: `entered` loops have started, and a key sent after all
    // of them has reached the window, so every key before it and every command a menu
    // posted have been handled.
    void finishMenu(size_t entered) {
        EventLog keys;
        window.onInput = keys.slot();
        tapKey(VK_F7);
        ASSERT_TRUE(pumpUntil([&] { return menuEnters.events.size() == entered && !keys.events.empty(); }));
        window.onInput = vexa::Callback();
    }

    vexa::Window window;
    EventLog menuEnters;
};

}  // namespace

TEST_F(Menu, RadioItemsOfOneGroupExcludeOneAnother) {
    vexa::MenuGroup view;
    vexa::MenuRadioItem small, medium, large;
    vexa::MenuRadioItem::Group sizes;
    sizes.append(&small);
    sizes.append(&medium);
    sizes.append(&large);
    view.create("&View");
    small.create(sizes, "&Small");
    medium.create(sizes, "&Medium");
    large.create(sizes, "&Large");
    view.attach(small);
    view.attach(medium);
    view.attach(large);
    window.attach(view);
    EventLog smallPresses, largePresses;
    small.onPress = smallPresses.slot();
    large.onPress = largePresses.slot();

    EXPECT_TRUE(small.checked());
    EXPECT_FALSE(medium.checked());
    EXPECT_FALSE(large.checked());
    EXPECT_EQ(stateAt(view.p.hmenu, 0) & MF_CHECKED, UINT(MF_CHECKED));  // the mark the user sees
    EXPECT_EQ(stateAt(view.p.hmenu, 2) & MF_CHECKED, 0u);

    show();
    chooseWithKeys(0, 2);
    ASSERT_TRUE(pumpUntil([&] { return largePresses.events.size() == 1; }));
    EXPECT_EQ(largePresses.events[0].type, vexa::EventType::Press);
    EXPECT_EQ(largePresses.events[0].param, 1u);
    EXPECT_EQ(largePresses.events[0].widget, widget(large));
    EXPECT_TRUE(large.checked());
    EXPECT_FALSE(small.checked());
    EXPECT_FALSE(medium.checked());
    EXPECT_TRUE(smallPresses.events.empty());  // unchecking raises nothing

    chooseWithKeys(0, 2);  // the checked one again
    finishMenu(2);
    EXPECT_EQ(largePresses.events.size(), 1u);
    EXPECT_TRUE(large.checked());

    small.setChecked();  // by the program: the mark moves, nothing is raised
    EXPECT_TRUE(small.checked());
    EXPECT_FALSE(large.checked());
    EXPECT_TRUE(smallPresses.events.empty());
    EXPECT_EQ(largePresses.events.size(), 1u);
}

TEST_F(Menu, OnlyTheFirstMemberOfARadioGroupStartsChecked) {
    vexa::MenuGroup group;
    vexa::MenuRadioItem first, second, outsider, alone;
    vexa::MenuRadioItem::Group pair;
    pair.append(&first);
    pair.append(&second);
    group.create("&Mode");
    second.create(pair, "Second");  // created before the first: order of creation does not matter
    first.create(pair, "First");
    outsider.create(pair, "Outsider");  // its group leaves it out
    alone.create(vexa::MenuRadioItem::Group(), "Alone");
    for (vexa::MenuControl* entry : {(vexa::MenuControl*)&first, (vexa::MenuControl*)&second,
                                     (vexa::MenuControl*)&outsider, (vexa::MenuControl*)&alone}) {
        group.attach(*entry);
    }
    window.attach(group);
    EXPECT_TRUE(first.checked());
    EXPECT_FALSE(second.checked());
    EXPECT_FALSE(outsider.checked());
    EXPECT_FALSE(alone.checked());

    // Choosing an entry always marks it, even one its group leaves out.
    EventLog presses;
    alone.onPress = presses.slot();
    show();
    chooseWithKeys(0, 3);
    ASSERT_TRUE(pumpUntil([&] { return presses.events.size() == 1; }));
    EXPECT_EQ(presses.events[0].param, 1u);
    EXPECT_TRUE(alone.checked());
    EXPECT_TRUE(first.checked());  // not in its group

    outsider.onPress = presses.slot();
    chooseWithKeys(0, 2);
    ASSERT_TRUE(pumpUntil([&] { return presses.events.size() == 2; }));
    EXPECT_EQ(presses.events[1].param, 1u);
    EXPECT_TRUE(outsider.checked());
    EXPECT_FALSE(first.checked());
    EXPECT_FALSE(second.checked());
}

TEST_F(Menu, CheckItemsToggleOnEveryChoiceWithOrWithoutACallback) {
    vexa::MenuGroup options;
    vexa::MenuCheckItem listened, silent;
    options.create("&Options");
    listened.create("&Backup");
    silent.create("&Verify");
    options.attach(listened);
    options.attach(silent);
    window.attach(options);
    EventLog presses;
    listened.onPress = presses.slot();
    EXPECT_FALSE(listened.checked());  // check items start unchecked
    EXPECT_FALSE(silent.checked());

    show();
    chooseWithKeys(0, 0);
    ASSERT_TRUE(pumpUntil([&] { return presses.events.size() == 1; }));
    EXPECT_EQ(presses.events[0].type, vexa::EventType::Press);
    EXPECT_EQ(presses.events[0].param, 1u);
    EXPECT_EQ(presses.events[0].widget, widget(listened));
    EXPECT_TRUE(listened.checked());
    EXPECT_EQ(stateAt(options.p.hmenu, 0) & MF_CHECKED, UINT(MF_CHECKED));

    chooseWithKeys(0, 0);
    ASSERT_TRUE(pumpUntil([&] { return presses.events.size() == 2; }));
    EXPECT_EQ(presses.events[1].param, 0u);
    EXPECT_FALSE(listened.checked());

    chooseWithKeys(0, 1);  // nobody listens: it toggles all the same
    ASSERT_TRUE(pumpUntil([&] { return silent.checked(); }));
    chooseWithKeys(0, 1);
    ASSERT_TRUE(pumpUntil([&] { return !silent.checked(); }));
    EXPECT_EQ(presses.events.size(), 2u);

    listened.setChecked(true);  // by the program: nothing is raised
    EXPECT_TRUE(listened.checked());
    listened.setUnchecked();
    EXPECT_FALSE(listened.checked());
    EXPECT_EQ(presses.events.size(), 2u);
}

TEST_F(Menu, PlainItemsRaisePressWithZero) {
    vexa::MenuGroup file;
    vexa::MenuItem open, quit;
    file.create("&File");
    open.create("&Open");
    quit.create("&Quit");
    file.attach(open);
    file.attach(quit);
    window.attach(file);
    EventLog opens, quits;
    open.onPress = opens.slot();
    quit.onPress = quits.slot();
    show();
    chooseWithKeys(0, 1);
    ASSERT_TRUE(pumpUntil([&] { return quits.events.size() == 1; }));
    EXPECT_EQ(quits.events[0].type, vexa::EventType::Press);
    EXPECT_EQ(quits.events[0].param, 0u);
    EXPECT_EQ(quits.events[0].widget, widget(quit));
    EXPECT_TRUE(opens.events.empty());
    EXPECT_EQ(menuEnters.events.size(), 1u);
    EXPECT_EQ(menuEnters.events[0].type, vexa::EventType::MenuEnter);
    EXPECT_EQ(menuEnters.events[0].param, 0u);
    EXPECT_EQ(menuEnters.events[0].widget, widget(window));
}

TEST_F(Menu, ASeparatorIsALineTheKeyboardPassesOver) {
    vexa::MenuGroup file;
    vexa::MenuItem open, quit;
    vexa::MenuSeparator line;
    file.create("&File");
    open.create("&Open");
    line.create();
    quit.create("&Quit");
    file.attach(open);
    file.attach(line);
    file.attach(quit);
    window.attach(file);
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(file.p.hmenu, 1, TRUE, &info));
    EXPECT_EQ(info.fType & MFT_SEPARATOR, UINT(MFT_SEPARATOR));
    EXPECT_EQ(line.p.parent, file.p.hmenu);

    EventLog quits;
    quit.onPress = quits.slot();
    show();
    chooseWithKeys(0, 1);  // one step down from Open is Quit
    ASSERT_TRUE(pumpUntil([&] { return quits.events.size() == 1; }));
}

TEST_F(Menu, EntriesOfASubMenuAreChosenThroughIt) {
    vexa::MenuGroup file, recent;
    vexa::MenuItem open, first, second;
    file.create("&File");
    recent.create("&Recent");
    open.create("&Open");
    first.create("1 zarvona.gba");
    second.create("2 \xE3\x82\xB6\xE3\x83\xAB\xE3\x83\x9C\xE3\x83\x8A.gba");
    recent.attach(first);
    recent.attach(second);
    file.attach(open);
    file.attach(recent);
    window.attach(file);
    EXPECT_EQ(recent.p.parent, file.p.hmenu);
    EXPECT_EQ(GetSubMenu(file.p.hmenu, 1), recent.p.hmenu);
    wchar_t text[64] = {};
    GetMenuStringW(recent.p.hmenu, 1, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"2 \x30B6\x30EB\x30DC\x30CA.gba");

    EventLog presses;
    second.onPress = presses.slot();
    show();
    tapKey(VK_MENU);
    tapKey(VK_DOWN);   // File opens on Open
    tapKey(VK_DOWN);   // Recent
    tapKey(VK_RIGHT);  // Recent opens on its first entry
    tapKey(VK_DOWN);
    tapKey(VK_RETURN);
    ASSERT_TRUE(pumpUntil([&] { return presses.events.size() == 1; }));
    EXPECT_EQ(presses.events[0].widget, widget(second));
}

TEST_F(Menu, DisabledEntriesAreGreyAndCannotBeChosen) {
    vexa::MenuGroup edit, more;
    vexa::MenuItem cut, inner;
    vexa::MenuCheckItem wrap;
    vexa::MenuRadioItem mode;
    vexa::MenuSeparator line;
    vexa::MenuRadioItem::Group modes;
    modes.append(&mode);
    edit.create("&Edit");
    more.create("&More");
    cut.create("Cu&t");
    inner.create("Inner");
    wrap.create("&Wrap");
    mode.create(modes, "&Insert");
    line.create();
    more.attach(inner);
    edit.attach(cut);
    edit.attach(wrap);
    edit.attach(mode);
    edit.attach(line);
    edit.attach(more);
    window.attach(edit);

    vexa::MenuControl* entries[] = {&cut, &wrap, &mode, nullptr, &more};
    for (UINT position = 0; position < 5; position++) {
        SCOPED_TRACE(position);
        if (!entries[position]) continue;
        vexa::MenuControl& entry = *entries[position];
        EXPECT_TRUE(entry.enabled());
        entry.disable();
        EXPECT_FALSE(entry.enabled());
        EXPECT_EQ(stateAt(edit.p.hmenu, position) & MF_GRAYED, UINT(MF_GRAYED));
        entry.setEnabled(true);
        EXPECT_TRUE(entry.enabled());
        EXPECT_EQ(stateAt(edit.p.hmenu, position) & MF_GRAYED, 0u);
        entry.setEnabled(false);
        EXPECT_FALSE(entry.enabled());
        entry.setEnabled(true);
    }
    // Windows keeps a separator grey: nobody can choose it anyway.
    line.disable();
    EXPECT_FALSE(line.enabled());
    EXPECT_EQ(stateAt(edit.p.hmenu, 3) & (MF_GRAYED | MF_SEPARATOR), UINT(MF_GRAYED | MF_SEPARATOR));

    EXPECT_TRUE(mode.checked());  // the state query sees both bits
    mode.disable();
    EXPECT_TRUE(mode.checked());
    EXPECT_FALSE(mode.enabled());
    mode.setEnabled(true);

    // A grey entry does not answer Enter; once enabled again it does.
    EventLog presses;
    cut.onPress = presses.slot();
    cut.disable();
    show();
    chooseWithKeys(0, 0);
    finishMenu(1);
    EXPECT_TRUE(presses.events.empty());
    cut.setEnabled(true);
    chooseWithKeys(0, 0);
    ASSERT_TRUE(pumpUntil([&] { return presses.events.size() == 1; }));
}

TEST_F(Menu, AGroupInTheMenuBarCanBeDisabledAndTheBarShowsItAtOnce) {
    vexa::MenuGroup file, edit;
    vexa::MenuItem open, undo;
    file.create("&File");
    edit.create("&Edit");
    open.create("&Open");
    undo.create("&Undo");
    file.attach(open);
    edit.attach(undo);
    window.attach(file);
    window.attach(edit);
    EXPECT_EQ(edit.p.parent, window.p.hmenu);
    EventLog undos;
    undo.onPress = undos.slot();
    show();

    RECT heading = {};
    ASSERT_TRUE(GetMenuItemRect(window.p.hwnd, window.p.hmenu, 1, &heading));
    uint32_t text = rgb(GetSysColor(COLOR_MENUTEXT));
    EXPECT_TRUE(pumpUntil([&] { return shows(captureScreen(), heading, text); }));

    EXPECT_TRUE(edit.enabled());
    edit.disable();
    EXPECT_FALSE(edit.enabled());
    EXPECT_EQ(stateAt(window.p.hmenu, 1) & MF_GRAYED, UINT(MF_GRAYED));
    EXPECT_EQ(stateAt(window.p.hmenu, 0) & MF_GRAYED, 0u);  // its neighbour stays
    // Still written, but no longer in the colour of menu text.
    EXPECT_TRUE(pumpUntil([&] {
        Screenshot greyed = captureScreen();
        return !shows(greyed, heading, text) &&
               showsOtherThan(greyed, heading, greyed.at(heading.left + 1, heading.top + 1));
    }));

    // The grey heading does not open, so nothing in it can be chosen; Enter leaves the
    // bar waiting, and Escape closes it.
    chooseWithKeys(1, 0);
    tapKey(VK_ESCAPE);
    tapKey(VK_ESCAPE);
    finishMenu(1);
    EXPECT_TRUE(undos.events.empty());

    edit.setEnabled(true);
    EXPECT_TRUE(edit.enabled());
    EXPECT_TRUE(pumpUntil([&] { return shows(captureScreen(), heading, text); }));
    chooseWithKeys(1, 0);
    ASSERT_TRUE(pumpUntil([&] { return undos.events.size() == 1; }));
}

TEST_F(Menu, EntriesNeverAttachedReadAsEnabledAndUnchecked) {
    vexa::MenuGroup group;
    vexa::MenuItem item;
    vexa::MenuCheckItem check;
    vexa::MenuRadioItem radio;
    vexa::MenuSeparator line;
    vexa::MenuRadioItem::Group members;
    members.append(&radio);
    group.create("Group");
    item.create("Item");
    check.create("Check");
    radio.create(members, "Radio");  // would start checked once attached
    line.create();
    for (vexa::MenuControl* entry :
         {(vexa::MenuControl*)&group, (vexa::MenuControl*)&item, (vexa::MenuControl*)&check,
          (vexa::MenuControl*)&radio, (vexa::MenuControl*)&line}) {
        entry->disable();
        EXPECT_TRUE(entry->enabled());
        EXPECT_EQ(entry->p.parent, nullptr);
    }
    check.setChecked(true);
    radio.setChecked();
    EXPECT_FALSE(check.checked());
    EXPECT_FALSE(radio.checked());
    // Menu entries have no window of their own.
    EXPECT_EQ(item.handle(), 0u);
    EXPECT_TRUE(item.visible());
}

TEST_F(Menu, TheFirstGroupShowsTheMenuBarAndTheWindowGrowsByIt) {
    window.setSize(300, 150);
    RECT outer = windowRect(window.p.hwnd), client = clientRectOnScreen(window.p.hwnd);
    EXPECT_FALSE(window.menu.visible());

    vexa::MenuGroup file, help;
    vexa::MenuItem about;
    file.create("&File");
    help.create("&Help");
    about.create("&About");
    help.attach(about);
    window.attach(file);
    EXPECT_TRUE(window.menu.visible());
    EXPECT_EQ(GetMenu(window.p.hwnd), window.p.hmenu);
    EXPECT_EQ(window.width(), 300u);
    EXPECT_EQ(window.height(), 150u);
    RECT grown = windowRect(window.p.hwnd), moved = clientRectOnScreen(window.p.hwnd);
    int bar = heightOf(grown) - heightOf(outer);
    EXPECT_GT(bar, 0);
    // The window grew by the bar above the client area, which kept its size.
    EXPECT_EQ(moved.top - grown.top, client.top - outer.top + bar);
    EXPECT_EQ(heightOf(moved), 150);
    RECT heading = {};
    ASSERT_TRUE(GetMenuItemRect(window.p.hwnd, window.p.hmenu, 0, &heading));
    EXPECT_GE(heading.top, grown.top);
    EXPECT_LE(heading.bottom, moved.top);

    // A second group joins the bar; the window keeps its size.
    window.attach(help);
    EXPECT_EQ(GetMenuItemCount(window.p.hmenu), 2);
    EXPECT_EQ(heightOf(windowRect(window.p.hwnd)), heightOf(grown));
    EXPECT_EQ(window.height(), 150u);
    RECT second = {};
    ASSERT_TRUE(GetMenuItemRect(window.p.hwnd, window.p.hmenu, 1, &second));
    EXPECT_GE(second.left, heading.right);
    wchar_t text[16] = {};
    GetMenuStringW(window.p.hmenu, 1, text, 16, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&Help");
}

TEST_F(Menu, AGroupThatWasNeverCreatedIsNotAppended) {
    vexa::MenuGroup never, file;
    vexa::MenuItem item;
    file.create("&File");
    item.create("Item");
    never.attach(item);
    EXPECT_EQ(item.p.parent, nullptr);
    file.attach(never);
    window.attach(never);
    EXPECT_EQ(GetMenuItemCount(file.p.hmenu), 0);
    EXPECT_EQ(GetMenuItemCount(window.p.hmenu), 0);
    EXPECT_FALSE(window.menu.visible());
    EXPECT_EQ(never.p.parent, nullptr);
}

TEST_F(Menu, TheMouseOpensAMenuAndChoosesAnEntry) {
    vexa::MenuGroup file, edit;
    vexa::MenuItem open, quit, undo;
    file.create("&File");
    edit.create("&Edit");
    open.create("&Open");
    quit.create("&Quit");
    undo.create("&Undo");
    file.attach(open);
    file.attach(quit);
    edit.attach(undo);
    window.attach(file);
    window.attach(edit);
    EventLog quits;
    quit.onPress = quits.slot();
    show();

    RECT heading = {};
    ASSERT_TRUE(GetMenuItemRect(window.p.hwnd, window.p.hmenu, 0, &heading));
    bool opened = false;
    RECT entry = {};
    whenReady([&] { return menuOpen(file.p.hmenu, 1, &entry); },
              [&] {
                  // The menu is open now; its second entry is where the user clicks.
                  opened = menuOpen(file.p.hmenu, 1, &entry);
                  clickAt((entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2);
              });
    clickAt((heading.left + heading.right) / 2, (heading.top + heading.bottom) / 2);
    ASSERT_TRUE(pumpUntil([&] { return quits.events.size() == 1; }));
    EXPECT_TRUE(opened);
    EXPECT_EQ(menuEnters.events.size(), 1u);
    EXPECT_EQ(quits.events[0].param, 0u);
}

TEST_F(Menu, Screenshot) {
    window.setTitle("Zarvona ROM Library");
    window.setSize(480, 290);
    vexa::MenuGroup file, recent, view, help;
    vexa::MenuItem open, first, second, quit, about;
    vexa::MenuSeparator line, viewLine;
    vexa::MenuCheckItem statusBar;
    vexa::MenuRadioItem details, icons;
    vexa::MenuRadioItem::Group layouts;
    layouts.append(&details);
    layouts.append(&icons);
    file.create("&File");
    recent.create("&Recent");
    view.create("&View");
    help.create("&Help");
    open.create("&Open ROM...");
    first.create("1 zarvona.gba");
    second.create("2 demo.gba");
    quit.create("E&xit");
    about.create("&About");
    line.create();
    viewLine.create();
    statusBar.create("&Status bar");
    details.create(layouts, "&Details");
    icons.create(layouts, "&Icons");
    recent.attach(first);
    recent.attach(second);
    file.attach(open);
    file.attach(recent);
    file.attach(line);
    file.attach(quit);
    view.attach(statusBar);
    view.attach(viewLine);
    view.attach(details);
    view.attach(icons);
    help.attach(about);
    window.attach(file);
    window.attach(view);
    window.attach(help);
    statusBar.setChecked(true);
    icons.disable();

    vexa::Listbox list;
    list.create(vexa::Listbox::Header, 460, 150, "Name\tSize\tRegion\tPatched",
                "Zarvona (Fan Translation)\t16384 kB\tJapan\tyes\n"
                "Zarvona Demo\t8192 kB\tJapan\tno\n"
                "Z\xC3\xA1rvona \xE2\x80\x93 \xC3\x89"
                "dition fran\xC3\xA7"
                "aise\t16384 kB\tFrance\tno");
    list.addItem("Test ROM\t4096 kB\tEurope\tno");
    list.setSelection(1);
    vexa::Combobox system;
    system.create(0, 200, 24);
    system.addItem("Game Boy Advance");
    system.addItem("Game Boy Color");
    vexa::Progressbar progress;
    progress.create(0, 460, 18);
    progress.setPosition(60);
    vexa::Slider volume;
    volume.create(0, 240, 32, 11);
    volume.setPosition(4);
    window.attach(list, 10, 10);
    window.attach(system, 10, 170);
    window.attach(volume, 230, 166);
    window.attach(progress, 10, 210);
    show();
    ASSERT_TRUE(pumpUntilPainted(window.p.hwnd));

    // The screen has caught up once the bar shows 60 of 100 and the bar's headings
    // their text.
    RECT bar = windowRect(progress.p.hwnd);
    int y = (bar.top + bar.bottom) / 2;
    RECT heading = {};
    ASSERT_TRUE(GetMenuItemRect(window.p.hwnd, window.p.hmenu, 1, &heading));
    Screenshot shot;
    EXPECT_TRUE(pumpUntil([&] {
        shot = captureScreen();
        uint32_t filled = shot.at(bar.left + 10, y);
        return shot.at(bar.right - 10, y) != filled &&
               shot.at(bar.left + (bar.right - bar.left) * 55 / 100, y) == filled &&
               shows(shot, heading, rgb(GetSysColor(COLOR_MENUTEXT)));
    }));
    EXPECT_FALSE(saveArtifact(shot, "lists_window").empty());

    // The View menu, opened from the keyboard and photographed while it is open.
    bool photographed = false;
    RECT entry = {};
    // The menu is photographed once it shows on the screen where the window was.
    Screenshot opened;
    whenReady(
        [&] {
            if (!menuOpen(view.p.hmenu, 0, &entry)) return false;
            opened = captureScreen();
            return showsOtherThan(opened, entry, shot.at(entry.left + 2, entry.top + 2));
        },
        [&] {
            EXPECT_FALSE(saveArtifact(opened, "lists_menu").empty());
            EXPECT_TRUE(showsOtherThan(opened, entry, shot.at(entry.left + 2, entry.top + 2)));
            photographed = true;
            tapKey(VK_ESCAPE);
            tapKey(VK_ESCAPE);
        });
    tapKey(VK_MENU);
    tapKey(VK_RIGHT);
    tapKey(VK_DOWN);
    ASSERT_TRUE(pumpUntil([&] { return photographed; }, 15000));
    finishMenu(1);
    EXPECT_GT(entry.bottom, heading.bottom);  // the menu opened below its heading
}
