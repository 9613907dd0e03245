// Track bars in a real window: their ranges, and the positions a user reaches with
// the keyboard and by dragging.

#include "toolkit/slider.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <vector>

#include "tests/support/events.h"
#include "tests/support/gui.h"
#include "tests/support/mouse.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/slider.h"
#include "toolkit/windows/window.h"

namespace {

LRESULT send(vexa::Slider& slider, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(slider.p.hwnd, msg, wParam, lParam);
}

class Slider : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }

    void SetUp() override { window.create(vexa::Window::Centered, 300, 80, "Track bars"); }

    void TearDown() override {
        window.hide();
        pumpFor(20);
    }

    // A track bar of length positions in the shown window with the keyboard focus.
    void show(uint32_t length, bool listen = true) {
        slider.create(0, 240, 32, length);
        if (listen) slider.onChange = changes.slot();
        window.attach(slider, 30, 24);
        window.setVisible(true);
        slider.focus();
        ASSERT_TRUE(pumpUntil([&] { return GetFocus() == slider.p.hwnd; }));
    }

    vexa::Window window;
    vexa::Slider slider;
    EventLog changes;
};

}  // namespace

TEST_F(Slider, PositionsRunFromZeroToOneBelowTheLength) {
    struct Case {
        uint32_t length;
        LRESULT maximum, pageSize;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {7, 6, 0}, {256, 255, 32}, {65537, 65536, 8192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        vexa::Slider made;
        made.create(0, 200, 30, c.length);
        EXPECT_EQ(SendMessageW(made.p.hwnd, TBM_GETRANGEMIN, 0, 0), 0);
        EXPECT_EQ(SendMessageW(made.p.hwnd, TBM_GETRANGEMAX, 0, 0), c.maximum);
        EXPECT_EQ(SendMessageW(made.p.hwnd, TBM_GETPAGESIZE, 0, 0), c.pageSize);
        EXPECT_EQ(made.position(), 0u);
        made.setPosition(static_cast<uint32_t>(c.maximum));
        EXPECT_EQ(made.position(), static_cast<uint32_t>(c.maximum));
        made.setPosition(static_cast<uint32_t>(c.maximum) + 1);  // beyond the end: the end
        EXPECT_EQ(made.position(), static_cast<uint32_t>(c.maximum));
        made.setPosition(0);
        EXPECT_EQ(made.position(), 0u);
    }
    vexa::Slider upright;
    upright.create(vexa::Slider::Vertical, 30, 200, 10);
    LONG style = GetWindowLongW(upright.p.hwnd, GWL_STYLE);
    EXPECT_NE(style & TBS_VERT, 0);
    EXPECT_NE(style & TBS_NOTICKS, 0);
    EXPECT_NE(style & WS_TABSTOP, 0);
    EXPECT_EQ(GetWindowLongW(slider.p.hwnd, GWL_STYLE) & TBS_VERT, 0);
}

TEST_F(Slider, EachKeyThatMovesItRaisesChangeOnce) {
    show(256);
    for (int i = 0; i < 5; i++) tapKey(VK_RIGHT);
    // The track bar reports each move while it handles the key.
    ASSERT_TRUE(pumpUntil([&] { return slider.position() == 5; }));
    EXPECT_EQ(changes.params(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(changes.events[4].type, vexa::EventType::Change);
    EXPECT_EQ(changes.events[4].widget, static_cast<vexa::Widget*>(&slider));

    // A notification that leaves the position where it is raises nothing.
    SendMessageW(window.p.hwnd, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(slider.p.hwnd));
    tapKey(VK_HOME);
    tapKey(VK_HOME);  // already at 0
    tapKey(VK_NEXT);  // a page: an eighth of 256
    ASSERT_TRUE(pumpUntil([&] { return slider.position() == 32; }));
    EXPECT_EQ(changes.params(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 0, 32}));
}

TEST_F(Slider, DraggingItRaisesChangeForEachNewPosition) {
    show(11);
    RECT thumb = {};
    send(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    POINT at = screenCentre(slider.p.hwnd, thumb);
    mouseMove(at.x, at.y);
    mouseDown();
    ASSERT_TRUE(pumpUntil([&] { return GetCapture() == slider.p.hwnd; }));
    // A hand moves a few pixels at a time; a position spans about twenty. Each move
    // is handled before the next: the thread has then taken a message from there.
    for (int x = at.x; slider.position() < 5 && x < at.x + 200; x += 3) {
        mouseMove(x, at.y);
        ASSERT_TRUE(pumpUntil([&] { return GET_X_LPARAM(GetMessagePos()) == x; }));
    }
    mouseUp();
    ASSERT_TRUE(pumpUntil([&] { return GetCapture() != slider.p.hwnd; }));
    EXPECT_EQ(slider.position(), 5u);
    EXPECT_EQ(changes.params(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

TEST_F(Slider, MovesWhileNobodyListensAreReportedAgainstTheLastReport) {
    show(10, false);
    tapKey(VK_RIGHT);
    ASSERT_TRUE(pumpUntil([&] { return slider.position() == 1; }));
    EXPECT_EQ(slider.p.lastPosition, 0u);
    slider.onChange = changes.slot();
    tapKey(VK_LEFT);  // back to the position last reported
    ASSERT_TRUE(pumpUntil([&] { return slider.position() == 0; }));
    EXPECT_TRUE(changes.events.empty());
    tapKey(VK_RIGHT);
    tapKey(VK_RIGHT);
    ASSERT_TRUE(pumpUntil([&] { return changes.events.size() == 2; }));
    EXPECT_EQ(changes.params(), (std::vector<uint32_t>{1, 2}));
}

TEST_F(Slider, PositionsSetByTheProgramAreNotReportedAgain) {
    show(10);
    slider.setPosition(4);
    EXPECT_EQ(slider.position(), 4u);
    SendMessageW(window.p.hwnd, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(slider.p.hwnd));
    EXPECT_TRUE(changes.events.empty());

    slider.setPosition(300);  // stops at the end, 9, and that is what counts
    EXPECT_EQ(slider.position(), 9u);
    tapKey(VK_RIGHT);  // cannot move further
    tapKey(VK_LEFT);
    ASSERT_TRUE(pumpUntil([&] { return slider.position() == 8; }));
    EXPECT_EQ(changes.params(), (std::vector<uint32_t>{8}));
}
