// Canvases on real windows: the pixel buffer, what reaches the screen, and the mouse.

#include "toolkit/canvas.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <algorithm>

#include "tests/support/accessibility.h"
#include "tests/support/gui.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"
#include "toolkit/windows/canvas.h"
#include "toolkit/windows/toolkit.h"
#include "toolkit/windows/window.h"

namespace {

// The count is in pixels, not bytes, and every one is read, so callers first assert that the
// buffer is not null. Zero in all 32 bits is demanded: a black pixel with its high byte set would
// fail.
bool allZero(const uint32_t* pixels, size_t count) {
    return std::all_of(pixels, pixels + count, [](uint32_t pixel) { return pixel == 0; });
}

// The toolkit starts once for the suite, while each test gets its own window. The fixture shares
// its name with the widget, so tests spell out vexa::Canvas. They declare the canvas locally,
// which destroys it before the fixture's window.
class Canvas : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
    void SetUp() override { window.create(vexa::Window::Centered, 410, 205, "canvas"); }
    // Returns void because ASSERT_TRUE leaves the enclosing function without a value. Tests that
    // look at the screen or click call this first, as the window must be in front for that.
    void show() { ASSERT_TRUE(showInFront(window)); }
    vexa::Window window;
};

}  // namespace

TEST_F(Canvas, CreateMakesABlackPictureOfTheSize) {
    vexa::Canvas canvas;
    EXPECT_EQ(canvas.type, vexa::WidgetType::Canvas);
    EXPECT_EQ(canvas.buffer(), nullptr);
    canvas.create(0, 400, 100);
    libvexa::pCanvas& p = canvas.p;
    ASSERT_NE(canvas.buffer(), nullptr);
    // 400 × 100 = 40000 pixels.
    EXPECT_TRUE(allZero(canvas.buffer(), 40000));
    EXPECT_EQ(p.width, 400u);
    EXPECT_EQ(p.height, 100u);
    // The pitch counts bytes, not pixels: 400 pixels × 4 bytes = 1600.
    EXPECT_EQ(p.pitch, 1600u);

    // The 40-byte header and the single 4-byte colour entry that BITMAPINFO declares.
    EXPECT_EQ(sizeof p.bitmapInfo, 44u);
    const BITMAPINFOHEADER& header = p.bitmapInfo.bmiHeader;
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 400);
    // A negative height makes the bitmap top-down, so buffer()[0] is the top left pixel. With a
    // positive one Windows would take the first row as the bottom row and show the picture upside
    // down.
    EXPECT_EQ(header.biHeight, -100);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 32);
    EXPECT_EQ(header.biCompression, DWORD(BI_RGB));
    // Pitch times height: 1600 × 100 = 160000 bytes, with no padding since 32-bit rows already end
    // on a 4-byte boundary.
    EXPECT_EQ(header.biSizeImage, 160000u);
    EXPECT_EQ(header.biXPelsPerMeter, 0);
    EXPECT_EQ(header.biClrUsed, 0u);

    HWND hwnd = p.hwnd;
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    EXPECT_STREQ(name, L"vexa_window");
    // A visible child without a tab stop, found by the window procedure.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & ~WS_CLIPSIBLINGS,
              DWORD(WS_CHILD | WS_VISIBLE));
    // The window carries a pointer to the canvas's own p, which ties a message for this handle to
    // its widget.
    EXPECT_EQ(libvexa::userData(hwnd), &p);
    // Until attach is called, the new child lives under the toolkit's default parent.
    EXPECT_EQ(GetParent(hwnd), vexa::toolkit().p->defaultParent);
    EXPECT_EQ(GetDlgCtrlID(hwnd), static_cast<int>(p.id));
    RECT client = {};
    GetClientRect(hwnd, &client);
    // A client rectangle starts at 0,0, so right and bottom are the width and height. They equal
    // the size asked for, which shows that no border takes part of it.
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 100);
}

TEST_F(Canvas, PixelsWrittenShowAfterRedraw) {
    vexa::Canvas canvas;
    canvas.create(0, 400, 100);
    window.attach(canvas, 5, 5);
    show();
    uint32_t* pixels = canvas.buffer();
    pixels[0] = 0x00FF0000;               // red, alpha 0: drawn opaque all the same
    pixels[1] = 0xFF00FF00;               // green
    // A pixel's index is y × width + x, here 99 × 400 + 399 = 39999, the last of the 40000.
    pixels[99 * 400 + 399] = 0xFF0000FF;  // blue, bottom right
    pixels[50 * 400 + 200] = 0xFFFFFFFF;  // white, in the middle
    canvas.redraw();
    RECT at = clientRectOnScreen(canvas.p.hwnd);
    // Painting reaches the screen some time after redraw, so the test waits for two opposite
    // corners. Once both show, a single screenshot serves the exact checks below.
    ASSERT_TRUE(pumpUntil([&] {
        return screenPixel(at.left, at.top) == 0xFF0000 &&
               screenPixel(at.left + 399, at.top + 99) == 0x0000FF;
    }));
    Screenshot shot = captureScreen();
    saveArtifact(shot, "canvas_pixels");
    EXPECT_EQ(shot.at(at.left, at.top), 0xFF0000u);
    EXPECT_EQ(shot.at(at.left + 1, at.top), 0x00FF00u);
    // The neighbours to the right and below were never written and must still be black. A
    // stretched picture or a wrong pitch would spill colour into them.
    EXPECT_EQ(shot.at(at.left + 2, at.top), 0u);
    EXPECT_EQ(shot.at(at.left, at.top + 1), 0u);
    EXPECT_EQ(shot.at(at.left + 399, at.top + 99), 0x0000FFu);
    EXPECT_EQ(shot.at(at.left + 200, at.top + 50), 0xFFFFFFu);
    // The window around it keeps its own colour.
    EXPECT_NE(shot.at(at.left - 2, at.top), 0u);
}

TEST_F(Canvas, APaintMessageShowsWhatTheBufferHoldsThen) {
    vexa::Canvas canvas;
    canvas.create(0, 64, 64);
    window.attach(canvas, 5, 5);
    show();
    std::fill(canvas.buffer(), canvas.buffer() + 64 * 64, 0xFF3060C0u);
    // Without redraw: shown by the next paint the system asks for, here on uncovering.
    RedrawWindow(window.p.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    RECT at = clientRectOnScreen(canvas.p.hwnd);
    EXPECT_TRUE(pumpUntil([&] {
        return screenPixel(at.left + 10, at.top + 10) == 0x3060C0 &&
               screenPixel(at.left + 63, at.top + 63) == 0x3060C0;
    }));
}

TEST_F(Canvas, SetSizeGivesANewBlackBuffer) {
    vexa::Canvas canvas;
    canvas.create(0, 400, 100);
    window.attach(canvas, 5, 5);
    show();
    std::fill(canvas.buffer(), canvas.buffer() + 40000, 0xFFFF0000u);
    canvas.redraw();
    RECT at = clientRectOnScreen(canvas.p.hwnd);
    // Column 40 is inside the old picture but outside the 32 pixels that remain after setSize.
    // Seeing it red first gives the later check that it is gone a meaning.
    ASSERT_TRUE(pumpUntil([&] { return screenPixel(at.left + 40, at.top + 10) == 0xFF0000; }));

    canvas.setSize(32, 32);
    ASSERT_NE(canvas.buffer(), nullptr);
    EXPECT_TRUE(allZero(canvas.buffer(), 32 * 32));
    // 32 × 4 = 128 bytes a row, and 128 × 32 rows = 4096 bytes in all.
    EXPECT_EQ(canvas.p.pitch, 128u);
    EXPECT_EQ(canvas.p.bitmapInfo.bmiHeader.biWidth, 32);
    EXPECT_EQ(canvas.p.bitmapInfo.bmiHeader.biHeight, -32);
    EXPECT_EQ(canvas.p.bitmapInfo.bmiHeader.biSizeImage, 4096u);
    RECT rect = windowRect(canvas.p.hwnd);
    EXPECT_EQ(rect.right - rect.left, 32);
    EXPECT_EQ(rect.bottom - rect.top, 32);
    // Resizing must leave the canvas where attach put it.
    POINT position = positionInParent(canvas.p.hwnd);
    EXPECT_EQ(position.x, 5);
    EXPECT_EQ(position.y, 5);

    canvas.redraw();
    // The new picture is black, and the old one is gone beside it.
    EXPECT_TRUE(pumpUntil([&] {
        return screenPixel(at.left, at.top) == 0 && screenPixel(at.left + 31, at.top + 31) == 0 &&
               screenPixel(at.left + 40, at.top + 10) != 0xFF0000;
    }));
}

TEST_F(Canvas, ClicksRaiseInputForTheLeftAndRightButtons) {
    vexa::Canvas canvas;
    canvas.create(0, 400, 100);
    window.attach(canvas, 5, 5);
    EventLog log;
    canvas.onInput = log.slot();
    show();
    click(canvas.p.hwnd);
    // Each click raises two events. Waiting for both before the next click keeps the two pairs
    // from mixing.
    ASSERT_TRUE(pumpUntil([&] { return log.events.size() == 2; }));
    click(canvas.p.hwnd, true);
    ASSERT_TRUE(pumpUntil([&] { return log.events.size() == 4; }));
    // The left button gives 0x1006C then 0x6C, the right one 0x1006D then 0x6D: within a pair only
    // the bit 0x10000 differs.
    EXPECT_EQ(log.params(), (std::vector<uint32_t>{0x1006C, 0x6C, 0x1006D, 0x6D}));
    EXPECT_EQ(log.events[0].type, vexa::EventType::Input);
    EXPECT_EQ(log.events[3].widget, &canvas);

    // A click on the window beside the canvas is no canvas input, and one at its
    // very corner is.
    clickAt(window.p.hwnd, 200, 150);
    // An event that must not come cannot be waited for, so the test waits until the input is
    // handled and then counts.
    ASSERT_TRUE(inputHandled());
    EXPECT_EQ(log.events.size(), 4u);
    clickAt(canvas.p.hwnd, 0, 0);
    // At least six, not exactly six: a surplus event then ends the wait and shows in the
    // comparison of the whole list below.
    ASSERT_TRUE(pumpUntil([&] { return log.events.size() >= 6; }));
    EXPECT_EQ(log.params(), (std::vector<uint32_t>{0x1006C, 0x6C, 0x1006D, 0x6D, 0x1006C, 0x6C}));
}

// To a screen reader a canvas is a picture, which it reads by the name the application
// gives it.
TEST_F(Canvas, ScreenReadersReadAPictureByTheNameGivenIt) {
    vexa::Canvas canvas;
    canvas.create(0, 32, 32);
    window.attach(canvas, 5, 5);
    show();
    driver::accessible_object read = driver::accessible_of(canvas.p.hwnd);
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.role, ROLE_SYSTEM_GRAPHIC);
    EXPECT_EQ(read.name, "");
    canvas.setAccessibleName("Success");
    // Read anew, because the name was set after the window was created and shown.
    read = driver::accessible_of(canvas.p.hwnd);
    EXPECT_EQ(read.name, "Success");
    EXPECT_EQ(read.role, ROLE_SYSTEM_GRAPHIC);
}

TEST_F(Canvas, TheCanvasIsErasedBlackWhereThePictureDoesNotReach) {
    vexa::Canvas canvas;
    canvas.create(0, 32, 32);
    window.attach(canvas, 5, 5);
    std::fill(canvas.buffer(), canvas.buffer() + 32 * 32, 0xFFFFFFFFu);
    // The window grows past its picture without setSize.
    SetWindowPos(canvas.p.hwnd, nullptr, 0, 0, 96, 32, SWP_NOZORDER | SWP_NOMOVE);
    show();
    RECT at = clientRectOnScreen(canvas.p.hwnd);
    EXPECT_TRUE(pumpUntil([&] {
        // Column 10 lies in the 32-pixel picture; columns 60 and 95 lie in the strip from 32 to 95
        // that only the grown window covers.
        return screenPixel(at.left + 10, at.top + 10) == 0xFFFFFF &&
               screenPixel(at.left + 60, at.top + 10) == 0 && screenPixel(at.left + 95, at.top + 31) == 0;
    }));
}

TEST_F(Canvas, APictureTooLargeLeavesNoBuffer) {
    vexa::Canvas canvas;
    // 70,000 × 70,000 × 4 bytes do not fit 32 bits.
    canvas.create(0, 70000, 70000);
    // The window is created even though the picture is refused, so the canvas can still be
    // attached, shown and resized.
    EXPECT_TRUE(IsWindow(canvas.p.hwnd));
    EXPECT_EQ(canvas.buffer(), nullptr);
    // The refused size is not kept: all fields fall to zero together, so none describes pixels
    // that do not exist.
    EXPECT_EQ(canvas.p.width, 0u);
    EXPECT_EQ(canvas.p.height, 0u);
    EXPECT_EQ(canvas.p.pitch, 0u);
    EXPECT_EQ(canvas.p.bitmapInfo.bmiHeader.biSizeImage, 0u);
    window.attach(canvas, 0, 0);
    show();
    canvas.redraw();  // paints nothing, reads nothing
    ASSERT_TRUE(pumpUntilPainted(window.p.hwnd));

    // 0x40000000 × 4 bytes is exactly 2^32, which wraps to 0 in 32 bits and would look like an
    // empty picture. 0x80000000 with a zero side needs no bytes, but is one more than the signed
    // biWidth and biHeight can hold.
    for (auto size : {std::pair<uint32_t, uint32_t>{0x40000000, 1},
                      {1, 0x40000000},
                      {0x80000000u, 0},
                      {0, 0x80000000u}}) {
        canvas.setSize(size.first, size.second);
        EXPECT_EQ(canvas.buffer(), nullptr) << size.first << " x " << size.second;
        EXPECT_EQ(canvas.p.bitmapInfo.bmiHeader.biWidth, 0);
    }

    canvas.setSize(16, 8);  // a size that fits brings the picture back
    ASSERT_NE(canvas.buffer(), nullptr);
    EXPECT_TRUE(allZero(canvas.buffer(), 16 * 8));
    EXPECT_EQ(canvas.p.bitmapInfo.bmiHeader.biHeight, -8);
}

TEST_F(Canvas, AnEmptyPictureIsAllowed) {
    vexa::Canvas canvas;
    canvas.create(0, 0, 10);
    EXPECT_EQ(canvas.p.pitch, 0u);
    // Unlike a refused size, an empty one is kept: the height stays 10 while the pitch and byte
    // count are 0.
    EXPECT_EQ(canvas.p.height, 10u);
    EXPECT_EQ(canvas.p.bitmapInfo.bmiHeader.biSizeImage, 0u);
    window.attach(canvas, 0, 0);
    show();
    canvas.redraw();
    EXPECT_TRUE(pumpUntilPainted(window.p.hwnd));
}

TEST_F(Canvas, RedrawBeforeCreateDoesNothing) {
    vexa::Canvas canvas;
    canvas.redraw();
    canvas.setSize(8, 8);  // the picture exists even without a window
    ASSERT_NE(canvas.buffer(), nullptr);
    EXPECT_TRUE(allZero(canvas.buffer(), 64));
    // setSize made only the picture; a zero handle shows that no window came with it.
    EXPECT_EQ(canvas.handle(), 0u);
}
