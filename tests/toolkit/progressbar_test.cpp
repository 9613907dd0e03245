// Progress bars in a real window: the range, clamping, and what the bar shows.

#include "toolkit/progressbar.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "tests/support/gui.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/progressbar.h"
#include "toolkit/windows/window.h"

namespace {

class Progressbar : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
    void TearDown() override {
        window.hide();
        pumpFor(20);
    }
    vexa::Window window;
    vexa::Progressbar bar;
};

}  // namespace

TEST_F(Progressbar, RunsFromZeroToOneHundredAndClampsAboveIt) {
    bar.create(0, 200, 20);
    EXPECT_EQ(bar.position(), 0u);
    PBRANGE range = {};
    SendMessageW(bar.p.hwnd, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 100);
    EXPECT_NE(GetWindowLongW(bar.p.hwnd, GWL_STYLE) & PBS_SMOOTH, 0);
    wchar_t name[32] = {};
    GetClassNameW(bar.p.hwnd, name, 32);
    EXPECT_STREQ(name, PROGRESS_CLASSW);

    struct Case {
        uint32_t asked, shown;
    } cases[] = {{40, 40}, {100, 100}, {0, 0}, {150, 100}, {101, 100}, {0xFFFFFFFFu, 100}, {99, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        bar.setPosition(c.asked);
        EXPECT_EQ(bar.position(), c.shown);
        EXPECT_EQ(SendMessageW(bar.p.hwnd, PBM_GETPOS, 0, 0), static_cast<LRESULT>(c.shown));
    }
}

TEST_F(Progressbar, AClampedPositionShowsAFullBar) {
    window.create(vexa::Window::Centered, 240, 60, "Progress");
    bar.create(0, 200, 20);
    window.attach(bar, 20, 20);
    window.setVisible(true);
    pumpFor(200);
    RECT r = windowRect(bar.p.hwnd);
    int y = (r.top + r.bottom) / 2;
    Screenshot empty = captureScreen();
    uint32_t background = empty.at(r.right - 6, y);
    EXPECT_EQ(empty.at(r.left + 6, y), background);

    bar.setPosition(150);
    pumpFor(300);
    Screenshot full = captureScreen();
    uint32_t filled = full.at(r.left + 6, y);
    EXPECT_NE(filled, background);
    EXPECT_EQ(full.at(r.right - 6, y), filled);  // filled to its right end

    bar.setPosition(50);
    pumpFor(300);
    Screenshot half = captureScreen();
    EXPECT_EQ(half.at(r.left + 6, y), filled);
    EXPECT_EQ(half.at(r.right - 6, y), background);
}
