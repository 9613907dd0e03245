// Push buttons on real windows: how they are made, and the presses of the mouse and
// of the keyboard.

#include "toolkit/button.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "tests/support/gui.h"
#include "toolkit/editbox.h"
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

class Button : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
    void SetUp() override { window.create(vexa::Window::Centered, 300, 200, "buttons"); }
    void show() { ASSERT_TRUE(showInFront(window)); }
    vexa::Window window;
};

}  // namespace

TEST_F(Button, CreateMakesAVisiblePushButtonUnderTheHiddenParent) {
    vexa::Button button;
    EXPECT_EQ(button.type, vexa::WidgetType::Button);
    EXPECT_EQ(button.handle(), 0u);
    button.create(0, 100, 25, "Browse \xE2\x80\xA6");
    HWND hwnd = button.p.hwnd;
    ASSERT_TRUE(IsWindow(hwnd));
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    EXPECT_STREQ(name, L"Button");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), 0x50010000u);
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_EXSTYLE) & ~WS_EX_NOPARENTNOTIFY, 0);
    EXPECT_EQ(GetParent(hwnd), vexa::toolkit().p->defaultParent);
    EXPECT_EQ(GetDlgCtrlID(hwnd), static_cast<int>(button.p.id));
    EXPECT_EQ(textOf(hwnd), L"Browse \x2026");
    RECT rect = windowRect(hwnd);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 100);
    EXPECT_EQ(rect.bottom, 25);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), vexa::toolkit().p->font);
    // The window procedure finds the button from its window, through the registry.
    EXPECT_EQ(vexa::toolkit().p->owner(hwnd), &button);

    button.setText("Apply patch!");
    EXPECT_EQ(textOf(hwnd), L"Apply patch!");
    button.setText(nullptr);
    EXPECT_EQ(textOf(hwnd), L"");

    vexa::Button unnamed;
    unnamed.create(0, 50, 20, nullptr);
    EXPECT_EQ(textOf(unnamed.p.hwnd), L"");
}

TEST_F(Button, AClickRaisesPress) {
    vexa::Button button;
    button.create(0, 120, 30, "Apply patch!");
    window.attach(button, 20, 20);
    EventLog log;
    button.onPress = log.slot();
    show();
    click(button.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return !log.events.empty() && clickHandled(button.p.hwnd); }));
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].type, vexa::EventType::Press);
    EXPECT_EQ(log.events[0].param, 0u);
    EXPECT_EQ(log.events[0].widget, &button);
}

TEST_F(Button, AButtonWithoutOnPressCanBeClicked) {
    vexa::Button silent, other;
    silent.create(0, 120, 30, "Nobody listens");
    other.create(0, 120, 30, "Other");
    window.attach(silent, 20, 20);
    window.attach(other, 20, 80);
    EventLog log;
    other.onPress = log.slot();
    show();
    click(silent.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return clickHandled(silent.p.hwnd); }));
    EXPECT_TRUE(log.events.empty());
    // Bound later, the same button reports exactly its own next click.
    silent.onPress = log.slot();
    click(silent.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return log.events.size() == 1 && clickHandled(silent.p.hwnd); }));
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].widget, &silent);
}

TEST_F(Button, SpaceAndEnterPressTheFocusedButton) {
    vexa::Button browse, apply;
    browse.create(0, 100, 25, "Browse ...");
    apply.create(0, 200, 40, "Apply patch!");
    window.attach(browse, 10, 10);
    window.attach(apply, 10, 50);
    EventLog browseLog, applyLog;
    browse.onPress = browseLog.slot();
    apply.onPress = applyLog.slot();
    show();

    apply.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == apply.p.hwnd; }));
    tapKey(VK_RETURN);
    ASSERT_TRUE(pumpUntil([&] { return applyLog.events.size() == 1; }));
    tapKey(VK_SPACE);
    ASSERT_TRUE(pumpUntil([&] { return applyLog.events.size() == 2; }));
    EXPECT_EQ(applyLog.params(), (std::vector<uint32_t>{0, 0}));

    // The focus moved with Tab: Enter follows it.
    tapKey(VK_TAB);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == browse.p.hwnd; }));
    tapKey(VK_RETURN);
    ASSERT_TRUE(pumpUntil([&] { return browseLog.events.size() == 1; }));
    EXPECT_EQ(applyLog.events.size(), 2u);
    EXPECT_EQ(browseLog.events[0].widget, &browse);
}

TEST_F(Button, EnterPressesNoButtonWhileAFieldHasTheFocus) {
    vexa::Editbox field;
    vexa::Button button;
    field.create(0, 200, 25, "path");
    button.create(0, 100, 25, "Apply patch!");
    window.attach(field, 10, 10);
    window.attach(button, 10, 50);
    EventLog log;
    button.onPress = log.slot();
    show();
    field.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == field.p.hwnd; }));
    tapKey(VK_RETURN);
    // Keys arrive in order: once the field shows the character typed after Enter,
    // Enter was handled.
    typeText(L"!");
    ASSERT_TRUE(pumpUntil([&] { return textOf(field.p.hwnd).find(L'!') != std::wstring::npos; }));
    EXPECT_TRUE(log.events.empty());
    // The same key on the button presses it.
    button.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == button.p.hwnd; }));
    tapKey(VK_RETURN);
    EXPECT_TRUE(pumpUntil([&] { return log.events.size() == 1; }));
}

TEST_F(Button, APressMayDestroyTheButton) {
    // The application may drop a control from its own callback.
    struct Dropper {
        uintptr_t drop(vexa::Event) {
            delete button;
            button = nullptr;
            return 0;
        }
        vexa::Button* button;
    };
    vexa::Button* button = new vexa::Button;
    button->create(0, 120, 30, "Once");
    window.attach(*button, 20, 20);
    HWND hwnd = button->p.hwnd;
    uint32_t id = button->p.id;
    Dropper dropper{button};
    button->onPress = core::make_callback(&Dropper::drop, &dropper);
    show();
    click(hwnd);
    ASSERT_TRUE(pumpUntil([&] { return dropper.button == nullptr; }));
    EXPECT_EQ(vexa::toolkit().p->lookup(id), nullptr);
    EXPECT_EQ(libvexa::userData(hwnd), nullptr);
    click(hwnd);  // the native button stays, and reaches nothing
    EXPECT_TRUE(pumpUntil([&] { return clickHandled(hwnd); }));
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(Button, OnlyTheButtonClickedIsPressedThoughItsIdentifierSharesTheLow16Bits) {
    // A long-running program has made so many widgets that a new one's identifier
    // no longer fits the 16 bits of WM_COMMAND's wParam.
    vexa::Button old;
    old.create(0, 120, 30, "Old");
    spendIdentifiersUntil(old.p.id + 0x10000);
    vexa::Button fresh;
    fresh.create(0, 120, 30, "Fresh");
    ASSERT_EQ(fresh.p.id, old.p.id + 0x10000);
    ASSERT_EQ(GetDlgCtrlID(fresh.p.hwnd), static_cast<int>(fresh.p.id));
    window.attach(old, 20, 20);
    window.attach(fresh, 20, 80);
    EventLog oldLog, freshLog;
    old.onPress = oldLog.slot();
    fresh.onPress = freshLog.slot();
    show();

    click(fresh.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return freshLog.events.size() == 1; }));
    click(old.p.hwnd);
    ASSERT_TRUE(pumpUntil([&] { return oldLog.events.size() == 1; }));
    EXPECT_EQ(freshLog.events.size(), 1u);
    EXPECT_EQ(freshLog.events[0].widget, &fresh);
    EXPECT_EQ(oldLog.events[0].widget, &old);

    // Enter cannot name the fresh button in the 16 bits the dialog manager passes
    // on, so it presses nothing rather than the old one; Space presses it.
    fresh.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == fresh.p.hwnd; }));
    tapKey(VK_RETURN);
    tapKey(VK_SPACE);
    ASSERT_TRUE(pumpUntil([&] { return freshLog.events.size() == 2; }));
    EXPECT_EQ(oldLog.events.size(), 1u);
}

TEST_F(Button, EnterLeavesTheChildWindowsOfAnotherLibraryAlone) {
    vexa::Button button;
    button.create(0, 100, 25, "Apply patch!");
    window.attach(button, 10, 10);
    EventLog log;
    button.onPress = log.slot();
    // Push buttons of another library inside the toolkit window: one keeps a value
    // of its own in its user data, the other carries the toolkit button's identifier.
    HINSTANCE instance = GetModuleHandleW(nullptr);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    HWND theirs = CreateWindowExW(0, L"BUTTON", L"Theirs", style, 10, 50, 100, 25, window.p.hwnd,
                                  reinterpret_cast<HMENU>(7), instance, nullptr);
    HWND twin = CreateWindowExW(0, L"BUTTON", L"Same id", style, 10, 90, 100, 25, window.p.hwnd,
                                reinterpret_cast<HMENU>(uintptr_t(button.p.id)), instance, nullptr);
    SetWindowLongPtrW(theirs, GWLP_USERDATA, 0x10);
    // The Tab order: the toolkit button, theirs, the twin.
    SetWindowPos(theirs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    SetWindowPos(twin, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    show();

    SetFocus(theirs);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == theirs; }));
    tapKey(VK_RETURN);
    tapKey(VK_TAB);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == twin; }));
    tapKey(VK_RETURN);
    tapKey(VK_TAB);
    // Keys arrive in order: once the focus is back on the toolkit button, both
    // Enter keys have been handled.
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == button.p.hwnd; }));
    EXPECT_TRUE(log.events.empty());
    tapKey(VK_RETURN);
    ASSERT_TRUE(pumpUntil([&] { return log.events.size() == 1; }));
    EXPECT_EQ(log.events[0].widget, &button);
}

namespace {

// The dots per inch the test runs at: the scaled prefix's, or the plain one's 96.
uint32_t testDpi() {
    wchar_t value[8] = {};
    if (!GetEnvironmentVariableW(L"ZARVONA_LOG_PIXELS", value, 8)) return 96;
    return static_cast<uint32_t>(_wtoi(value));
}

// The widths of the focus rectangle's left and top sides inside rect, once only the
// focus has moved between two screenshots: the columns left of the middle third (the
// rows above it) whose pixels in the middle third changed every other one, as a dotted
// ring's do; a solid line of the frame that changes with the focus changes whole.
struct RingWidths {
    int left = 0, top = 0;
};

bool dotted(int changed, int count) {
    return changed * 10 >= count * 3 && changed * 10 <= count * 7;
}

RingWidths ringWidths(const Screenshot& before, const Screenshot& after, const RECT& rect) {
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    RingWidths found;
    for (int x = rect.left; x < rect.left + width / 3; x++) {
        int changed = 0, count = 0;
        for (int y = rect.top + height / 3; y < rect.bottom - height / 3; y++, count++)
            changed += before.at(x, y) != after.at(x, y);
        found.left += dotted(changed, count);
    }
    for (int y = rect.top; y < rect.top + height / 3; y++) {
        int changed = 0, count = 0;
        for (int x = rect.left + width / 3; x < rect.right - width / 3; x++, count++)
            changed += before.at(x, y) != after.at(x, y);
        found.top += dotted(changed, count);
    }
    return found;
}

// 0x00RRGGBB, as the screenshots give colours.
uint32_t systemColour(int index) {
    COLORREF colour = GetSysColor(index);
    return (uint32_t(GetRValue(colour)) << 16) | (uint32_t(GetGValue(colour)) << 8) | GetBValue(colour);
}

}  // namespace

// The focus rectangle is one pixel at the display's scale wide: 1 at 96 dpi, 2 at 192,
// on every side, so that it is seen as well as on a screen of 96 dpi.
TEST_F(Button, TheFocusRectangleIsAsWideAsTheDisplaysScale) {
    uint32_t dpi = testDpi();
    int expected = std::max(1, int((dpi + 48) / 96));
    vexa::Button focused, other;
    focused.create(0, 120, 40, "Apply");
    other.create(0, 120, 40, "Other");
    window.attach(focused, 10, 10);
    window.attach(other, 10, 60);
    show();
    other.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == other.p.hwnd; }));
    ASSERT_TRUE(pumpUntilPainted(window.p.hwnd));
    Screenshot before = captureScreen();
    // By the keyboard, which shows the focus whatever the player's settings.
    tapKey(VK_TAB);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == focused.p.hwnd; }));
    RECT rect = windowRect(focused.p.hwnd);
    RingWidths found;
    Screenshot after;
    pumpUntil([&] {
        after = captureScreen();
        found = ringWidths(before, after, rect);
        return found.left == expected && found.top == expected;
    });
    saveArtifact(after, ("button_focus_" + std::to_string(dpi)).c_str());
    EXPECT_EQ(found.left, expected);
    EXPECT_EQ(found.top, expected);
}

namespace {

class ButtonAtHighContrast : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
    void SetUp() override {
        if (!GetEnvironmentVariableW(L"ZARVONA_HIGH_CONTRAST", nullptr, 0))
            GTEST_SKIP() << "ZARVONA_HIGH_CONTRAST is not set: the high-contrast test set-up sets it";
        ASSERT_EQ(systemColour(COLOR_BTNFACE), 0x000000u) << "the prefix's colours";
    }
};

}  // namespace

// Under high contrast a disabled button's text is drawn in the system's disabled text
// colour on the button face; embossed, as the classic style draws it, it would be drawn
// twice in the one colour of the scheme's edges and smear.
TEST_F(ButtonAtHighContrast, ADisabledButtonShowsItsTextInTheDisabledTextColour) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 420, 80, "high contrast");
    vexa::Button browse, apply;
    browse.create(0, 100, 25, "&Browse ...");
    apply.create(0, 200, 40, "&Apply patch!");
    window.attach(browse, 10, 20);
    window.attach(apply, 210, 20);
    apply.disable();
    ASSERT_TRUE(showInFront(window));
    browse.focus();
    ASSERT_TRUE(pumpUntilPainted(window.p.hwnd));
    RECT rect = windowRect(apply.p.hwnd);
    int inset = GetSystemMetrics(SM_CXEDGE) + 2;
    InflateRect(&rect, -inset, -inset);
    uint32_t grey = systemColour(COLOR_GRAYTEXT), edge = systemColour(COLOR_BTNHIGHLIGHT);
    int greyPixels = 0, edgePixels = 0;
    Screenshot shot;
    pumpUntil([&] {
        shot = captureScreen();
        greyPixels = edgePixels = 0;
        for (int y = rect.top; y < rect.bottom; y++) {
            for (int x = rect.left; x < rect.right; x++) {
                greyPixels += shot.at(x, y) == grey;
                edgePixels += shot.at(x, y) == edge;
            }
        }
        return greyPixels > 30 && edgePixels == 0;
    });
    saveArtifact(shot, "button_high_contrast_disabled");
    EXPECT_GT(greyPixels, 30);
    EXPECT_EQ(edgePixels, 0);
}
