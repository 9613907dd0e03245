// Check boxes on real windows: the toolkit toggles them itself on every click.

#include "toolkit/checkbox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/gui.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/checkbox.h"
#include "toolkit/windows/toolkit.h"
#include "toolkit/windows/window.h"

namespace {

// Asks the Windows control itself, so that tests can compare its tick with what box.checked()
// reports. The two must agree after every change.
bool boxChecked(HWND hwnd) {
    return SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Every test starts with an unticked box already attached to a window that is not yet shown. Tests
// that send clicks or keys call show() first; the others work on the hidden window.
class Checkbox : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
    void SetUp() override {
        window.create(vexa::Window::Centered, 300, 200, "check boxes");
        box.create(0, 195, 18, "Make a backup copy");
        window.attach(box, 5, 158);
    }
    void show() { ASSERT_TRUE(showInFront(window)); }
    vexa::Window window;
    vexa::Checkbox box;
};

}  // namespace

TEST_F(Checkbox, CreateMakesAnUncheckedPlainCheckBox) {
    EXPECT_EQ(box.type, vexa::WidgetType::Checkbox);
    HWND hwnd = box.p.hwnd;
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    EXPECT_STREQ(name, L"Button");
    // BS_CHECKBOX, not BS_AUTOCHECKBOX: Windows leaves the state to the toolkit.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), 0x50010002u);
    EXPECT_EQ(GetDlgCtrlID(hwnd), static_cast<int>(box.p.id));
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), vexa::toolkit().p->font);
    EXPECT_FALSE(box.checked());
    EXPECT_FALSE(boxChecked(hwnd));
    wchar_t text[64] = {};
    GetWindowTextW(hwnd, text, 64);
    EXPECT_STREQ(text, L"Make a backup copy");
    // The text goes in as UTF-8: the three bytes E2 9C 93 must come back from Windows as the
    // single UTF-16 unit 2713.
    box.setText("Sicherung anlegen \xE2\x9C\x93");
    GetWindowTextW(hwnd, text, 64);
    EXPECT_STREQ(text, L"Sicherung anlegen \x2713");
}

TEST_F(Checkbox, SetCheckedChangesTheStateAndRaisesNothing) {
    EventLog log;
    box.onPress = log.slot();
    box.setChecked(true);
    EXPECT_TRUE(box.checked());
    EXPECT_TRUE(boxChecked(box.p.hwnd));
    // Setting the same state twice must keep it; a call that merely toggled would untick the box
    // here.
    box.setChecked(true);
    EXPECT_TRUE(box.checked());
    box.setUnchecked();
    EXPECT_FALSE(box.checked());
    EXPECT_FALSE(boxChecked(box.p.hwnd));
    box.setChecked(true);
    box.setChecked(false);
    EXPECT_FALSE(box.checked());
    // The log was connected before the first call, so this covers every change above, including
    // those that altered nothing.
    EXPECT_TRUE(log.events.empty());
}

TEST_F(Checkbox, TwoClicksRaisePressOneThenZero) {
    EventLog log;
    box.onPress = log.slot();
    show();
    click(box.p.hwnd);
    // Waiting for the first event before clicking again makes sure the second click meets a ticked
    // box.
    ASSERT_TRUE(pumpUntil([&] { return log.events.size() == 1; }));
    EXPECT_TRUE(box.checked());
    click(box.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return log.events.size() == 2; }));
    EXPECT_FALSE(box.checked());
    // The parameter is the state after the click: 1 for the tick, then 0 for its removal.
    EXPECT_EQ(log.params(), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(log.events[0].type, vexa::EventType::Press);
    EXPECT_EQ(log.events[1].widget, &box);
}

TEST_F(Checkbox, AClickTogglesWithoutOnPressToo) {
    show();
    click(box.p.hwnd);
    // With no callback there is no event to count, so the state itself is what the test waits for.
    ASSERT_TRUE(pumpUntil([&] { return box.checked(); }));
    click(box.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return !box.checked(); }));
}

TEST_F(Checkbox, SpaceTogglesTheFocusedBox) {
    EventLog log;
    box.onPress = log.slot();
    box.setChecked(true);  // ticked at start, as the application's backup box
    show();
    box.focus();
    // Key presses go to the window with the focus, so the tap must wait until the box has it.
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == box.p.hwnd; }));
    tapKey(VK_SPACE);
    ASSERT_TRUE(pumpUntil([&] { return log.events.size() == 1; }));
    EXPECT_FALSE(box.checked());
    tapKey(VK_SPACE);
    ASSERT_TRUE(pumpUntil([&] { return log.events.size() == 2; }));
    // The box began ticked, so the order is the reverse of the mouse test: 0 first, then 1.
    EXPECT_EQ(log.params(), (std::vector<uint32_t>{0, 1}));
}

TEST_F(Checkbox, ACallbackMayChangeTheStateItWasToldAbout) {
    // An application that refuses to untick its box.
    struct Keeper {
        uintptr_t press(vexa::Event event) {
            params.push_back(event.param);
            // Calling setChecked from inside the callback raises no further press, so this does
            // not call itself again.
            if (event.param == 0) box->setChecked(true);
            return 0;
        }
        vexa::Checkbox* box;
        std::vector<uint32_t> params;
    };
    Keeper keeper{&box, {}};
    box.onPress = core::make_callback(&Keeper::press, &keeper);
    box.setChecked(true);
    show();
    // Each click unticks the box, the callback hears 0 and ticks it again.
    click(box.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return keeper.params.size() == 1; }));
    // Holds only if the toolkit stores the untick before it calls back; storing it afterwards
    // would overwrite the tick set by the callback.
    EXPECT_TRUE(box.checked());
    click(box.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return keeper.params.size() == 2; }));
    EXPECT_TRUE(box.checked());
    // The second 0 shows that the tick was real: had the box stayed unticked, the second click
    // would have reported 1.
    EXPECT_EQ(keeper.params, (std::vector<uint32_t>{0, 0}));
}
