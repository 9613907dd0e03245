// Progress bars in a real window: the range, clamping, and what the bar shows.

#include "toolkit/progressbar.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <utility>

#include "tests/support/gui.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/progressbar.h"
#include "toolkit/windows/window.h"

namespace {

// The colour control draws at a point of its client area, drawn into memory.
uint32_t drawnAt(HWND control, int x, int y) {
    RECT client = {};
    GetClientRect(control, &client);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen, because a bitmap compatible with a fresh memory context would be
    // monochrome and lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
    COLORREF colour = GetPixel(memory, x, y);
    // A bitmap cannot be deleted while it is selected into a context, so the previous one goes
    // back first.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // A COLORREF keeps red in its lowest byte. The result has red on top: RGB(1, 2, 3), stored as
    // 0x030201, becomes 0x010203.
    return uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
}

// Keeps one window and one bar per test. The bar is declared after the window and is therefore
// destroyed before it.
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

    // 0xFFFFFFFF would be -1 as a signed number, so it shows that the clamp works on the unsigned
    // value. The closing 99 shows that the bar comes down again after being full.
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
    ASSERT_TRUE(showInFront(window));
    RECT r = windowRect(bar.p.hwnd);
    int y = (r.top + r.bottom) / 2;
    // What the bar draws at both ends, and then what the screen shows there.
    auto ends = [&] {
        // Samples six pixels in from each end; y is a screen coordinate, so r.top is taken off for
        // the control's own.
        return std::make_pair(drawnAt(bar.p.hwnd, 6, y - r.top),
                              drawnAt(bar.p.hwnd, r.right - r.left - 6, y - r.top));
    };
    auto shown = [&] { return std::make_pair(screenPixel(r.left + 6, y), screenPixel(r.right - 6, y)); };

    std::pair<uint32_t, uint32_t> empty = ends();
    // At position 0 nothing is filled, so the right end supplies the background colour and no
    // theme colour has to be written into the test.
    uint32_t background = empty.second;
    EXPECT_EQ(empty.first, background);
    EXPECT_TRUE(pumpUntil([&] { return shown() == empty; }));

    bar.setPosition(150);
    std::pair<uint32_t, uint32_t> full = ends();
    uint32_t filled = full.first;
    EXPECT_NE(filled, background);
    EXPECT_EQ(full.second, filled);  // filled to its right end
    EXPECT_TRUE(pumpUntil([&] { return shown() == full; }));

    // Half of a bar 200 pixels wide ends near 100: the sample at 6 stays filled, while the one at
    // 194 has to return to the background.
    bar.setPosition(50);
    std::pair<uint32_t, uint32_t> half = ends();
    EXPECT_EQ(half, std::make_pair(filled, background));
    EXPECT_TRUE(pumpUntil([&] { return shown() == half; }));
}
