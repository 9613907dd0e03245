// Top-level windows on a real (virtual) screen: sizes, placement, status and menu
// bars, full-screen mode, opacity, icons, colours, close requests and attached controls.

#include "toolkit/window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/accessibility.h"
#include "tests/support/driver.h"
#include "tests/support/gui.h"
#include "toolkit/button.h"
#include "toolkit/canvas.h"
#include "toolkit/editbox.h"
#include "toolkit/label.h"
#include "toolkit/toolkit.h"
#include "toolkit/windows/button.h"
#include "toolkit/windows/canvas.h"
#include "toolkit/windows/editbox.h"
#include "toolkit/windows/form_control.h"
#include "toolkit/windows/label.h"
#include "toolkit/windows/toolkit.h"
#include "toolkit/windows/window.h"

namespace {

// Keeps a copy of every event it is handed, in order of arrival, and answers with result. slot()
// binds the callback to this very object, so the events land in the Recorder whose slot was handed
// out and not in a copy made of it.
struct Recorder {
    uintptr_t record(vexa::Event event) {
        events.push_back(event);
        return result;
    }
    vexa::Callback slot() { return core::make_callback(&Recorder::record, this); }
    std::vector<vexa::Event> events;
    // What record() returns to the window. The close test sets it to 5 and then to 0 between two
    // requests to see how the answer reaches the sender of WM_CLOSE.
    uintptr_t result = 0;
};

// An application's close handler that hides its window.
struct Hider {
    // Hides the window from inside its own close event, the moment an application would do it. The
    // return value is the event's param, which is 0 for a Close event, so the handler answers
    // zero.
    uintptr_t close(vexa::Event event) {
        calls++;
        window->hide();
        return event.param;
    }
    // Not owned, and without a default: a Hider has to be made as Hider{&window}, with the window
    // living at least as long as its close events can arrive.
    vexa::Window* window;
    int calls = 0;
};

// The primary monitor's area without the taskbar. Its corner need not be 0, 0, which is why
// placement is compared with this rectangle rather than with zero.
RECT workArea() {
    RECT rect = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0);
    return rect;
}

// A RECT's right and bottom edges lie just outside it, so the plain difference is the size: left
// 10 and right 420 make 410, with no 1 to add.
int widthOf(const RECT& r) {
    return r.right - r.left;
}

int heightOf(const RECT& r) {
    return r.bottom - r.top;
}

// Holds up to 255 characters and the terminator; a longer caption comes back cut. The text stays
// UTF-16, so a title given as UTF-8 can be checked character by character after its conversion.
std::wstring title(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

LONG style(HWND hwnd) {
    return GetWindowLongW(hwnd, GWL_STYLE);
}

LONG extendedStyle(HWND hwnd) {
    return GetWindowLongW(hwnd, GWL_EXSTYLE);
}

// The colour bits of an icon as 4-byte pixels: blue, green, red, alpha.
std::vector<uint8_t> iconPixels(HICON icon, int width, int height) {
    // Rows of 4-byte pixels need no padding, so the size is exact: 20 x 20 takes 1600 bytes. The
    // cast comes first so that the product is computed in size_t.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    ICONINFO info = {};
    // GetIconInfo hands out new copies of the colour and mask bitmaps, which the caller must
    // delete, as happens below. When it fails the result is empty, and the callers assert the size
    // before they look at a pixel.
    if (!GetIconInfo(icon, &info)) return {};
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    // A negative height asks for the rows from top to bottom. With a positive one the last row
    // would come first, and index y * width + x would no longer match the picture the icon was
    // made from.
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return pixels;
}

// Uses GetIconInfo as a probe: it fails on a handle whose icon was destroyed. When it succeeds it
// has made two bitmaps, which must be deleted here or each probe would leak them.
bool iconAlive(HICON icon) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) return false;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return true;
}

// Asks the window itself which icon it shows, with ICON_SMALL or ICON_BIG as which. The answer is
// the window's handle and not a copy, so it can be compared with window.p.hicon and must not be
// destroyed by the caller.
HICON shownIcon(HWND hwnd, WPARAM which) {
    return reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, which, 0));
}

// Watches the WM_SETICON messages that reach one window: how many arrived, and at
// how many the icon the window showed until then was already destroyed.
HWND watchedWindow = nullptr;
// Globals, because a hook procedure is given no pointer of the caller's own. They count on for the
// life of the process, so another test that uses the hook has to set them to 0 first.
int iconsSet = 0, destroyedIconsShown = 0;

// A WH_CALLWNDPROC hook runs before the window procedure handles the message. When WM_SETICON
// passes here the window therefore still shows the icon about to be replaced, and a program that
// destroyed it too early is caught at that moment.
LRESULT CALLBACK watchIcons(int code, WPARAM wParam, LPARAM lParam) {
    auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->hwnd == watchedWindow && message->message == WM_SETICON) {
        iconsSet++;
        // WM_SETICON carries the same ICON_SMALL or ICON_BIG in wParam that WM_GETICON takes, so
        // the question is about the very icon being replaced. The question is itself a sent
        // message, but not a WM_SETICON, so it cannot be counted. A window without an icon yet
        // answers null and is passed over.
        HICON shown = shownIcon(message->hwnd, message->wParam);
        if (shown && !iconAlive(shown)) destroyedIconsShown++;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Inside the tests the name Window means this fixture, so they write vexa::Window for the
// toolkit's class. The toolkit is initialised once before the first test; the screen's size is
// read anew for each test, when the fixture object is made.
class Window : public testing::Test {
protected:
    static void SetUpTestSuite() { vexa::toolkit().init(); }
    // Runs after the test body has returned and its local windows and controls are gone. The
    // messages that leaves behind are handled here rather than in the middle of the next test.
    void TearDown() override { pumpFor(20); }
    uint32_t screenWidth = vexa::toolkit().screenWidth();
    uint32_t screenHeight = vexa::toolkit().screenHeight();
};

}  // namespace

TEST_F(Window, CreateMakesAHiddenCentredWindowWithTheClientSizeAsked) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 410, 205, "ZARVONA \xE2\x80\x93 Patcher \xC3\xA4");
    HWND hwnd = window.p.hwnd;
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(window.width(), 410u);
    EXPECT_EQ(window.height(), 205u);
    EXPECT_FALSE(window.visible());
    EXPECT_EQ(window.handle(), reinterpret_cast<uintptr_t>(hwnd));
    // The title goes in as UTF-8 and must come out as single UTF-16 units: the bytes E2 80 93 as
    // the dash U+2013 and C3 A4 as U+00E4.
    EXPECT_EQ(title(hwnd), L"ZARVONA \x2013 Patcher \xE4");

    RECT outer = windowRect(hwnd);
    EXPECT_GT(widthOf(outer), 410);  // the frame adds to the client area
    EXPECT_GT(heightOf(outer), 205);
    // Centring counts the whole frame, not the client area: on a screen 1024 wide an outer width
    // of 416 leaves 608, half of it on the left, so the window starts at 304.
    EXPECT_EQ(outer.left, static_cast<LONG>(screenWidth - widthOf(outer)) / 2);
    EXPECT_EQ(outer.top, static_cast<LONG>(screenHeight - heightOf(outer)) / 2);

    // Framed: caption, system menu and minimise box; no sizing border, no maximise box.
    EXPECT_EQ(style(hwnd) & 0xFFFF0000, LONG(0x80CA0000) | WS_CLIPSIBLINGS);
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    EXPECT_STREQ(name, L"vexa_window");
    // The pointer is converted to libvexa::pWidget before it is stored. The address of a base can
    // differ from that of the whole object, so whoever reads the user data has to cast it back to
    // that same base first.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA),
              reinterpret_cast<LONG_PTR>(static_cast<libvexa::pWidget*>(&window.p)));
}

TEST_F(Window, TheMeasuringTwinIsAHiddenCopyWithoutUserData) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 410, 205, "twin");
    HWND twin = window.p.hwndMeasure;
    ASSERT_TRUE(IsWindow(twin));
    EXPECT_NE(twin, window.p.hwnd);
    EXPECT_FALSE(IsWindowVisible(twin));
    EXPECT_EQ(style(twin), style(window.p.hwnd));
    EXPECT_EQ(title(twin), L"twin");
    // The real window's user data is its widget pointer, the twin's is zero. That is what tells
    // the two apart, since class style and title are alike.
    EXPECT_EQ(GetWindowLongPtrW(twin, GWLP_USERDATA), 0);
    RECT client = {};
    GetClientRect(twin, &client);
    // The twin's outer width is the 410 asked for as client width, so its client area comes out
    // smaller by just the frame. With the style equal to the real window's, that difference is the
    // frame the real window needs as well.
    EXPECT_EQ(widthOf(windowRect(twin)), 410);  // measured at the requested size as outer size
    EXPECT_LT(client.right, 410);
    ASSERT_TRUE(showInFront(window));
    EXPECT_FALSE(IsWindowVisible(twin));
}

TEST_F(Window, WithoutCentringTheWindowStaysAtTheWorkAreasCorner) {
    vexa::Window window;
    window.create(0, 410, 205, "corner");
    RECT outer = windowRect(window.p.hwnd);
    RECT area = workArea();
    EXPECT_EQ(outer.left, area.left);
    EXPECT_EQ(outer.top, area.top);
    EXPECT_EQ(window.width(), 410u);
    EXPECT_EQ(window.height(), 205u);

    // Without Centered a resize must leave the corner alone. A window that was placed anew on each
    // setSize would fail the two position checks that follow.
    window.setSize(300, 100);  // only the size changes
    outer = windowRect(window.p.hwnd);
    EXPECT_EQ(outer.left, area.left);
    EXPECT_EQ(outer.top, area.top);
    EXPECT_EQ(window.width(), 300u);
    EXPECT_EQ(window.height(), 100u);
}

TEST_F(Window, ASizeLargerThanTheScreenIsCutToItAtZero) {
    vexa::Window window;
    // On a screen 1024 wide this asks for 1524. The outer width is cut to 1024 and the left edge
    // goes to 0, where centring the uncut size would have put it off the screen. The height fits
    // and is centred as usual.
    window.create(vexa::Window::Centered, screenWidth + 500, 200, "wide");
    RECT outer = windowRect(window.p.hwnd);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(widthOf(outer), static_cast<int>(screenWidth));
    EXPECT_EQ(outer.top, static_cast<LONG>(screenHeight - heightOf(outer)) / 2);
    EXPECT_EQ(window.p.width, screenWidth + 500);  // what was asked is kept

    // The other way round: now the width fits and the height does not. The width must come back as
    // 200, which shows that the earlier cut left nothing behind.
    window.setSize(200, screenHeight + 10);
    outer = windowRect(window.p.hwnd);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(heightOf(outer), static_cast<int>(screenHeight));
    EXPECT_EQ(window.width(), 200u);
}

// The largest client size: the window given it lies inside the work area, centred, and
// a unit more on either side would not; the status bar takes from it.
TEST_F(Window, TheLargestClientSizeFillsTheWorkAreaAndNoMore) {
    vexa::Window window;
    // Before create there is no native window to measure a frame from, and the answer is 0.
    EXPECT_EQ(window.largestWidth(), 0u);
    window.create(vexa::Window::Centered, 300, 200, "largest");
    uint32_t width = window.largestWidth(), height = window.largestHeight();
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Both must exceed the size the window was created with, or the setSize below would not
    // enlarge it and the checks of the edges would say little.
    ASSERT_GT(width, 300u);
    ASSERT_GT(height, 200u);
    window.setSize(width, height);
    RECT outer = windowRect(window.p.hwnd);
    EXPECT_GE(outer.left, work.left);
    EXPECT_LE(outer.right, work.right);
    EXPECT_GE(outer.top, work.top);
    EXPECT_LE(outer.bottom, work.bottom);
    // Leaves room for rounding: with a work area 1024 wide the outer width must be at least 1021,
    // so at most 3 units a side to side may stay unused.
    EXPECT_GT(outer.right - outer.left + 4, work.right - work.left);
    EXPECT_GT(outer.bottom - outer.top + 4, work.bottom - work.top);
    // The bar lies below the client area, so it lowers the largest height and leaves the largest
    // width as it was.
    window.status.setVisible(true);
    EXPECT_LT(window.largestHeight(), height);
    EXPECT_EQ(window.largestWidth(), width);
}

TEST_F(Window, TheStatusBarAddsToTheWindowAndKeepsTheClientSize) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 410, 205, "status");
    RECT before = windowRect(window.p.hwnd);
    EXPECT_FALSE(window.status.visible());

    window.status.setVisible(true);
    EXPECT_TRUE(window.status.visible());
    RECT shown = windowRect(window.p.hwnd);
    RECT bar = {};
    GetClientRect(window.p.hstatus, &bar);
    // A bar of no height would let the sum below hold without the window having grown at all, so
    // its height is checked first.
    EXPECT_GT(bar.bottom, 0);
    EXPECT_EQ(window.height(), 205u);
    EXPECT_EQ(window.width(), 410u);
    // The window grows by exactly the bar: one 230 high with a bar of 20 becomes 250, and the
    // client area reported to the application stays 205.
    EXPECT_EQ(heightOf(shown), heightOf(before) + bar.bottom);
    EXPECT_EQ(widthOf(shown), widthOf(before));
    // The bar lies below the requested client area, across its whole width.
    EXPECT_EQ(positionInParent(window.p.hstatus).y, 205);
    EXPECT_EQ(widthOf(windowRect(window.p.hstatus)), 410);

    window.setSize(500, 150);  // the bar follows the new width
    EXPECT_EQ(window.height(), 150u);
    EXPECT_EQ(widthOf(windowRect(window.p.hstatus)), 500);
    EXPECT_EQ(positionInParent(window.p.hstatus).y, 150);

    // Back to the first size before the bar is hidden, since the height is then compared with the
    // one measured at the very start.
    window.setSize(410, 205);
    window.status.hide();
    EXPECT_FALSE(window.status.visible());
    RECT hidden = windowRect(window.p.hwnd);
    EXPECT_EQ(heightOf(hidden), heightOf(before));
    EXPECT_EQ(window.height(), 205u);
}

// The bar is never shown here: the native control takes and keeps its text while hidden. The UTF-8
// bytes E2 9C 93 arrive as the one character U+2713.
TEST_F(Window, TheStatusBarShowsItsText) {
    vexa::Window window;
    window.create(0, 300, 100, "status text");
    window.status.setText("Ready \xE2\x9C\x93");
    wchar_t text[64] = {};
    // SB_GETTEXTW is told no buffer size and writes the whole text, so the buffer must be large
    // enough for whatever was set; 64 characters hold the seven used here with their terminator.
    SendMessageW(window.p.hstatus, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Ready \x2713");
}

TEST_F(Window, TheMenuBarAddsToTheWindowAndKeepsTheClientSize) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 410, 205, "menu bar");
    // Put straight into the native menu, so the bar has an item to lay out when it is shown and
    // the window has a reason to grow.
    AppendMenuW(window.p.hmenu, MF_STRING, 1000, L"&File");
    RECT before = windowRect(window.p.hwnd);
    EXPECT_FALSE(window.menu.visible());
    EXPECT_EQ(GetMenu(window.p.hwnd), nullptr);

    window.menu.setVisible(true);
    EXPECT_TRUE(window.menu.visible());
    EXPECT_EQ(GetMenu(window.p.hwnd), window.p.hmenu);
    // The measuring twin has to get the menu too, and lose it again on hide. A frame measured
    // without the bar would make the window too low, and the client height would fall short of
    // 205.
    EXPECT_EQ(GetMenu(window.p.hwndMeasure), window.p.hmenu);
    EXPECT_EQ(window.width(), 410u);
    EXPECT_EQ(window.height(), 205u);
    EXPECT_GT(heightOf(windowRect(window.p.hwnd)), heightOf(before));

    window.menu.hide();
    EXPECT_FALSE(window.menu.visible());
    EXPECT_EQ(GetMenu(window.p.hwndMeasure), nullptr);
    EXPECT_EQ(heightOf(windowRect(window.p.hwnd)), heightOf(before));
    EXPECT_EQ(window.height(), 205u);
}

TEST_F(Window, FullScreenCoversTheScreenAndRestoresTheWindowedSize) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 410, 205, "full screen");
    window.setVisible(true);
    RECT windowed = windowRect(window.p.hwnd);

    window.enterFullscreen();
    EXPECT_TRUE(window.p.fullscreen);
    // What remains is WS_POPUP with WS_VISIBLE: caption, system menu and minimise box are gone.
    // WS_CLIPSIBLINGS is masked out on the left, as the windowed style checks expect it to be
    // present on these windows.
    EXPECT_EQ(static_cast<DWORD>(style(window.p.hwnd)) & ~WS_CLIPSIBLINGS, 0x90000000u);
    RECT full = windowRect(window.p.hwnd);
    EXPECT_EQ(full.left, 0);
    EXPECT_EQ(full.top, 0);
    EXPECT_EQ(widthOf(full), static_cast<int>(screenWidth));
    EXPECT_EQ(heightOf(full), static_cast<int>(screenHeight));
    EXPECT_EQ(window.width(), screenWidth);

    window.setSize(300, 200);  // only covers the screen again
    window.move(50, 50);       // ignored
    EXPECT_EQ(windowRect(window.p.hwnd).left, 0);
    EXPECT_EQ(widthOf(windowRect(window.p.hwnd)), static_cast<int>(screenWidth));
    // p.width and p.height are still those of create: the 300 x 200 asked for in full screen was
    // not stored for later either, or leaving would give a window of that size.
    EXPECT_EQ(window.p.width, 410u);
    EXPECT_EQ(window.p.height, 205u);
    // If this call saved the current state once more, it would remember the full-screen window as
    // the windowed one, and the checks after exitFullscreen would fail.
    window.enterFullscreen();  // a second time changes nothing
    EXPECT_TRUE(window.p.fullscreen);

    window.exitFullscreen();
    EXPECT_FALSE(window.p.fullscreen);
    // 0x90CA0000 is the framed style of a new window, 0x80CA0000, with WS_VISIBLE (0x10000000)
    // added, since the window is on the screen this time.
    EXPECT_EQ(style(window.p.hwnd) & 0xFFFF0000, LONG(0x90CA0000) | WS_CLIPSIBLINGS);
    EXPECT_EQ(window.width(), 410u);
    EXPECT_EQ(window.height(), 205u);
    RECT restored = windowRect(window.p.hwnd);
    EXPECT_EQ(restored.left, windowed.left);
    EXPECT_EQ(restored.top, windowed.top);
    EXPECT_EQ(widthOf(restored), widthOf(windowed));
    EXPECT_EQ(heightOf(restored), heightOf(windowed));
}

// Leaving full screen shows the window even if it was hidden meanwhile, so a caller that wants it
// to stay hidden has to hide it afterwards. Without full screen the call changes nothing.
TEST_F(Window, LeavingFullScreenShowsAHiddenWindow) {
    vexa::Window window;
    window.create(0, 200, 100, "hidden full screen");
    window.enterFullscreen();
    window.hide();
    EXPECT_FALSE(window.visible());
    window.exitFullscreen();
    EXPECT_TRUE(window.visible());
    window.exitFullscreen();  // not in full-screen mode: nothing
    EXPECT_EQ(window.width(), 200u);
}

TEST_F(Window, MoveSetsTheScreenPosition) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 200, 100, "move");
    RECT before = windowRect(window.p.hwnd);
    window.move(30, 40);
    RECT after = windowRect(window.p.hwnd);
    EXPECT_EQ(after.left, 30);
    EXPECT_EQ(after.top, 40);
    EXPECT_EQ(widthOf(after), widthOf(before));
    EXPECT_EQ(heightOf(after), heightOf(before));
}

TEST_F(Window, OpacityMakesTheWindowLayeredUntilItIsOpaqueAgain) {
    vexa::Window window;
    // An opacity set before create is remembered in p.opacity, yet the new window starts opaque.
    // It takes another setOpacity after create to make it layered.
    window.setOpacity(128);  // kept before create, not applied by it
    EXPECT_EQ(window.p.opacity, 128);
    window.create(0, 200, 100, "opacity");
    EXPECT_EQ(extendedStyle(window.p.hwnd) & WS_EX_LAYERED, 0);

    window.setOpacity(100);
    EXPECT_NE(extendedStyle(window.p.hwnd) & WS_EX_LAYERED, 0);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window.p.hwnd, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 100);
    EXPECT_EQ(flags, DWORD(LWA_ALPHA));

    // At 255 the layered style is removed and not merely set to full alpha, so an opaque window is
    // an ordinary one again.
    window.setOpacity(255);
    EXPECT_EQ(extendedStyle(window.p.hwnd) & WS_EX_LAYERED, 0);
    EXPECT_EQ(window.p.opacity, 255);
}

// With no handler the toolkit swallows the request: WM_CLOSE is answered with 1 and the window
// stays, neither hidden nor destroyed. It is tried from the keyboard and by a message sent
// directly.
TEST_F(Window, ACloseRequestWithAnEmptyOnCloseIsIgnored) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 200, 100, "stays");
    Recorder keys;
    window.onInput = keys.slot();
    window.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == window.p.hwnd; }));
    // Alt+F4, as a user closes a window from the keyboard. The close request it posts
    // comes before the key typed after it, whose release (A, 0x25) ends the keys.
    keyDown(VK_MENU);
    tapKey(VK_F4);
    keyUp(VK_MENU);
    tapKey('A');
    ASSERT_TRUE(pumpUntil([&] { return !keys.events.empty() && keys.events.back().param == 0x25; }));
    EXPECT_TRUE(IsWindow(window.p.hwnd));
    EXPECT_TRUE(window.visible());
    EXPECT_EQ(SendMessageW(window.p.hwnd, WM_CLOSE, 0, 0), 1);
    EXPECT_TRUE(window.visible());
}

TEST_F(Window, ACloseRequestRaisesCloseAndTheApplicationHidesTheWindow) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 200, 100, "closes");
    Hider hider{&window};
    window.onClose = core::make_callback(&Hider::close, &hider);
    window.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == window.p.hwnd; }));
    keyDown(VK_MENU);
    tapKey(VK_F4);
    keyUp(VK_MENU);
    // Waits for the handler's count, since the key presses only queue input; the close request
    // comes out of them while messages are pumped.
    ASSERT_TRUE(pumpUntil([&] { return hider.calls == 1; }));
    EXPECT_FALSE(window.visible());
    EXPECT_TRUE(IsWindow(window.p.hwnd));  // hidden, not destroyed: it can come back
    window.setVisible(true);
    EXPECT_TRUE(window.visible());
}

TEST_F(Window, TheCloseMessageReturnsWhetherOnCloseReturnedNonZero) {
    vexa::Window window;
    window.create(0, 200, 100, "close result");
    Recorder recorder;
    window.onClose = recorder.slot();
    window.setVisible(true);
    // The handler's value is reduced to yes or no: 5 reaches the sender of WM_CLOSE as 1, and 0
    // stays 0. Neither answer hides the window, which is left to the handler.
    recorder.result = 5;
    EXPECT_EQ(SendMessageW(window.p.hwnd, WM_CLOSE, 0, 0), 1);
    recorder.result = 0;
    EXPECT_EQ(SendMessageW(window.p.hwnd, WM_CLOSE, 0, 0), 0);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].type, vexa::EventType::Close);
    EXPECT_EQ(recorder.events[0].param, 0u);
    EXPECT_EQ(recorder.events[0].widget, &window);
    EXPECT_TRUE(window.visible());
}

TEST_F(Window, MinimizeKeepsTheWindowVisibleAndRaisesNothing) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 200, 100, "minimise");
    Recorder recorder;
    window.onClose = recorder.slot();
    window.setVisible(true);
    window.minimize();
    // A minimised window keeps its visible style, so visible() stays true; IsIconic is what tells
    // that it is down.
    ASSERT_TRUE(pumpUntil([&] { return IsIconic(window.p.hwnd) != 0; }));
    EXPECT_TRUE(window.visible());
    EXPECT_TRUE(recorder.events.empty());
    // Showing the bar makes the window work out its size again. That must not bring it back up
    // while it is minimised.
    window.status.setVisible(true);
    EXPECT_TRUE(IsIconic(window.p.hwnd));
    // height() is unsigned, so a bar's height taken from a client area of 0 would wrap to a number
    // in the billions. The upper limit of 100 catches that as well.
    EXPECT_LE(window.height(), 100u);  // never below zero while the client area is gone
}

TEST_F(Window, FocusShowsAHiddenWindowAndMakesItTheForegroundWindow) {
    vexa::Window first, second;
    first.create(0, 200, 100, "first");
    second.create(vexa::Window::Centered, 200, 100, "second");
    first.focus();
    EXPECT_TRUE(first.visible());
    // Being the foreground window is reached through messages, so each change of focus is awaited
    // before the other window is asked whether it has lost it.
    ASSERT_TRUE(pumpUntil([&] { return first.focused(); }));
    EXPECT_FALSE(second.focused());
    second.focus();
    ASSERT_TRUE(pumpUntil([&] { return second.focused(); }));
    EXPECT_FALSE(first.focused());
    EXPECT_EQ(GetFocus(), second.p.hwnd);
    second.hide();
    EXPECT_FALSE(second.visible());
}

TEST_F(Window, SetTitleReplacesTheCaption) {
    vexa::Window window;
    window.create(0, 200, 100, "old");
    window.setTitle("\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84");
    // Nine bytes of UTF-8, three to a character, become three UTF-16 units.
    EXPECT_EQ(title(window.p.hwnd), L"\x65B0\x3057\x3044");
}

TEST_F(Window, SetIconGivesTheWindowBothIconsAndReplacesTheOldOne) {
    vexa::Window window;
    window.create(0, 200, 100, "icon");
    std::vector<uint32_t> pixels(32 * 32, 0xFF2060C0);
    window.setIcon(32, 32, pixels.data());
    HICON first = window.p.hicon;
    ASSERT_NE(first, nullptr);
    // One icon serves both sizes: the small and the big one are the same handle. It must therefore
    // be destroyed once, and not before both have been replaced.
    EXPECT_EQ(shownIcon(window.p.hwnd, ICON_SMALL), first);
    EXPECT_EQ(shownIcon(window.p.hwnd, ICON_BIG), first);

    // A mask has one bit a pixel, so 32 pixels fill whole words exactly while 20 pixels end in the
    // middle of one, and each row has to be padded. The 20 x 20 icon reads the first 400 of the
    // 1024 pixels.
    window.setIcon(20, 20, pixels.data());  // rows of the mask no whole word wide
    HICON second = window.p.hicon;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(shownIcon(window.p.hwnd, ICON_BIG), second);
    EXPECT_FALSE(iconAlive(first));  // destroyed
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(second, &info));
    // The icon's own bitmap is asked for its size, which shows that the picture was taken as 20 x
    // 20 and not stretched to a standard icon size.
    BITMAP colour = {};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 20);
    EXPECT_EQ(colour.bmHeight, 20);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST_F(Window, ANewIconIsSetBeforeTheOldOneIsDestroyed) {
    vexa::Window window;
    window.create(0, 200, 100, "icon swap");
    std::vector<uint32_t> pixels(32 * 32, 0xFF2060C0);
    window.setIcon(32, 32, pixels.data());
    HICON first = window.p.hicon;
    // Set after the first icon is in place, so that only the exchange is watched. The hook goes on
    // this thread alone and comes off before the checks, which send messages of their own.
    watchedWindow = window.p.hwnd;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, watchIcons, nullptr, GetCurrentThreadId());
    window.setIcon(16, 16, pixels.data());
    UnhookWindowsHookEx(hook);
    // One WM_SETICON for the small icon and one for the big one. Fewer would mean that the hook
    // missed the exchange, and the zero below would then prove nothing.
    EXPECT_EQ(iconsSet, 2);
    EXPECT_EQ(destroyedIconsShown, 0);
    EXPECT_EQ(shownIcon(window.p.hwnd, ICON_BIG), window.p.hicon);
    EXPECT_FALSE(iconAlive(first));  // released once replaced
}

TEST_F(Window, APictureThatMakesNoIconLeavesTheWindowWithoutOne) {
    std::vector<uint32_t> pixels(32 * 32, 0xFF2060C0);
    struct Case {
        uint32_t width, height;
        const uint32_t* pixels;
    };
    // The last size has 65536 x 65536 = 2^32 pixels, a count that wraps to 0 in 32 bits. The
    // buffer holds 1024, so the size must be refused before the pixels are touched.
    const Case cases[] = {
        {32, 32, nullptr},
        {0, 32, pixels.data()},
        {32, 0, pixels.data()},
        {0x10000, 0x10000, pixels.data()},  // 16 GiB of pixels: refused before any is read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        vexa::Window window;
        window.create(0, 200, 100, "no icon");
        // A good icon comes first. A picture that fails must then do more than add nothing: it
        // takes the old icon off the window in both sizes and destroys it.
        window.setIcon(32, 32, pixels.data());
        HICON old = window.p.hicon;
        ASSERT_TRUE(iconAlive(old));
        window.setIcon(c.width, c.height, c.pixels);
        EXPECT_EQ(window.p.hicon, nullptr);
        EXPECT_EQ(shownIcon(window.p.hwnd, ICON_SMALL), nullptr);
        EXPECT_EQ(shownIcon(window.p.hwnd, ICON_BIG), nullptr);
        EXPECT_FALSE(iconAlive(old));
    }
}

// Who frees the icon depends on which goes first. While the native window lives it still shows the
// icon, so deleting the object must not destroy it; once the native window is gone, the object's
// destructor has to. The objects are made with new so that the test picks the moment.
TEST_F(Window, ADestroyedWindowObjectLeavesTheIconToTheNativeWindowThatShowsIt) {
    std::vector<uint32_t> pixels(32 * 32, 0xFF2060C0);
    auto* window = new vexa::Window;
    window->create(0, 200, 100, "outlives its object");
    window->setIcon(32, 32, pixels.data());
    HWND hwnd = window->p.hwnd;
    HICON icon = window->p.hicon;
    delete window;
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(shownIcon(hwnd, ICON_BIG), icon);
    EXPECT_TRUE(iconAlive(icon));

    // Without a native window left to show it, the icon goes with the object.
    window = new vexa::Window;
    window->create(0, 200, 100, "gone first");
    window->setIcon(32, 32, pixels.data());
    icon = window->p.hicon;
    // Destroyed behind the object's back, with the object still holding the old handle. Its
    // destructor has to notice that no window is left there.
    DestroyWindow(window->p.hwnd);
    delete window;
    EXPECT_FALSE(iconAlive(icon));
}

TEST_F(Window, IconColoursArePremultipliedOnlyBeforeWindowsXp) {
    vexa::Window window;
    window.create(0, 200, 100, "premultiplied");
    // Alpha 128, red 200, green 100, blue 50; and opaque white.
    std::vector<uint32_t> pixels(16 * 16, 0x80C86432);
    pixels[1] = 0xFFFFFFFF;
    // A reference to the toolkit's own record of the system version, so writing to it makes
    // setIcon behave as on that system. The copy beside it is what gets put back at the end.
    OSVERSIONINFOW& version = vexa::toolkit().p->osVersion;
    OSVERSIONINFOW real = version;

    // Each channel is expected as channel x alpha / 256, rounded down: blue 50 x 128 / 256 = 25,
    // green 50, red 100. Opaque white gives 255 x 255 / 256 = 254, and the alpha bytes read 255.
    version.dwMajorVersion = 5, version.dwMinorVersion = 0;  // Windows 2000
    window.setIcon(16, 16, pixels.data());
    std::vector<uint8_t> old = iconPixels(window.p.hicon, 16, 16);
    ASSERT_EQ(old.size(), 16u * 16 * 4);
    EXPECT_EQ(std::vector<uint8_t>(old.begin(), old.begin() + 8),
              (std::vector<uint8_t>{25, 50, 100, 255, 254, 254, 254, 255}));

    // From this version on the icon takes the colours as they are with their alpha: blue 50, green
    // 100, red 200, alpha 128, and white stays at 255.
    version.dwMajorVersion = 5, version.dwMinorVersion = 1;  // Windows XP
    window.setIcon(16, 16, pixels.data());
    std::vector<uint8_t> current = iconPixels(window.p.hicon, 16, 16);
    ASSERT_EQ(current.size(), 16u * 16 * 4);
    EXPECT_EQ(std::vector<uint8_t>(current.begin(), current.begin() + 8),
              (std::vector<uint8_t>{50, 100, 200, 128, 255, 255, 255, 255}));
    version = real;
    EXPECT_EQ(pixels[0], 0x80C86432u);  // the caller's pixels are left alone
}

TEST_F(Window, TheBackgroundColourFillsTheClientArea) {
    vexa::Window plain, coloured;
    plain.create(0, 120, 80, "plain");
    coloured.create(0, 120, 80, "coloured");
    coloured.setBackgroundColor(0x30, 0x90, 0xE0);
    plain.setVisible(true);
    coloured.setVisible(true);
    // Both windows open in the same corner of the work area, where one would cover the other and
    // hide the pixel to be read. This one moves out of the way.
    coloured.move(300, 300);
    RECT plainClient = clientRectOnScreen(plain.p.hwnd);
    RECT colouredClient = clientRectOnScreen(coloured.p.hwnd);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF keeps red in its lowest byte, while the screen's pixels are read as 0xRRGGBB, so
    // the three channels are put together the other way round.
    uint32_t faceRgb = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
    EXPECT_TRUE(pumpUntil([&] {
        return screenPixel(plainClient.left + 60, plainClient.top + 40) == faceRgb &&
               screenPixel(colouredClient.left + 60, colouredClient.top + 40) == 0x3090E0 &&
               screenPixel(colouredClient.left + 1, colouredClient.bottom - 2) == 0x3090E0;
    }));
}

TEST_F(Window, AttachedControlsTakeTheirPlacesAndTheTabOrder) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 300, 200, "tab order");
    TestButton a, b, c;
    a.create("A", 80, 24);
    b.create("B", 80, 24);
    c.create("C", 80, 24);
    // Until they are attached, controls are children of a parent window the toolkit keeps for
    // them; attach moves them to the window.
    EXPECT_EQ(GetParent(a.p.hwnd), vexa::toolkit().p->defaultParent);
    EXPECT_EQ(GetDlgCtrlID(a.p.hwnd), int(a.p.id));
    // Attached out of their screen order: the order of attachment decides.
    window.attach(a, 200, 150);
    window.attach(b, 10, 10);
    window.attach(c, 100, 80);
    for (TestButton* button : {&a, &b, &c}) EXPECT_EQ(GetParent(button->p.hwnd), window.p.hwnd);
    POINT at = positionInParent(a.p.hwnd);
    EXPECT_EQ(at.x, 200);
    EXPECT_EQ(at.y, 150);
    at = positionInParent(c.p.hwnd);
    EXPECT_EQ(at.x, 100);
    EXPECT_EQ(at.y, 80);

    window.setVisible(true);
    a.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == a.p.hwnd; }));
    tapKey(VK_TAB);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == b.p.hwnd; }));
    tapKey(VK_TAB);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == c.p.hwnd; }));
    // The third Tab goes round from the last control to the first.
    tapKey(VK_TAB);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == a.p.hwnd; }));
}

TEST_F(Window, EscapePressesTheCancelButtonWhileItIsEnabled) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 300, 200, "cancel");
    vexa::Button ok, other;
    ok.create(0, 80, 24, "OK");
    other.create(0, 80, 24, "Other");
    window.attach(other, 10, 10);
    window.attach(ok, 10, 50);
    Recorder okPressed, otherPressed;
    ok.onPress = okPressed.slot();
    other.onPress = otherPressed.slot();
    ASSERT_TRUE(showInFront(window));
    // Without a cancel button Escape does nothing.
    other.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == other.p.hwnd; }));
    tapKey(VK_ESCAPE);
    // Something that must not happen cannot be waited for. The test waits until the key has been
    // dealt with, and only then is an empty list of events evidence.
    ASSERT_TRUE(inputHandled());
    EXPECT_TRUE(okPressed.events.empty());

    // With one, Escape presses it wherever the focus is, as a click does.
    window.setCancelButton(ok);
    tapKey(VK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return okPressed.events.size() == 1; }));
    EXPECT_EQ(okPressed.events[0].type, vexa::EventType::Press);
    EXPECT_EQ(okPressed.events[0].widget, &ok);
    EXPECT_TRUE(otherPressed.events.empty());
    // The cancel button is kept while disabled but takes no Escape, so the count stays at the 1
    // from before.
    ok.disable();
    tapKey(VK_ESCAPE);
    ASSERT_TRUE(inputHandled());
    EXPECT_EQ(okPressed.events.size(), 1u);
}

// Enter presses the default button from any control that takes no Enter itself, as in
// a dialog; a focused push button is pressed instead. The program moves the default
// from button to button, and the default is the one drawn so.
TEST_F(Window, EnterPressesTheDefaultButtonThatTheProgramMoves) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 300, 200, "default");
    vexa::Editbox field;
    field.create(0, 200, 24, "path");
    vexa::Button apply, another;
    apply.create(0, 100, 24, "Apply");
    another.create(0, 100, 24, "Another");
    window.attach(field, 10, 10);
    window.attach(apply, 10, 50);
    window.attach(another, 10, 90);
    Recorder applied, chosen;
    apply.onPress = applied.slot();
    another.onPress = chosen.slot();
    ASSERT_TRUE(showInFront(window));
    // The button type is a number in the low bits of the style and not a flag of its own, so it is
    // cut out with BS_TYPEMASK before it is compared.
    auto buttonType = [](vexa::Button& button) { return style(button.p.hwnd) & BS_TYPEMASK; };
    // Presses Enter with the focus in the text field and returns once the key is handled, so the
    // counts can be read right after it. An ASSERT that fails in here leaves the lambda, not the
    // test around it.
    auto enterInField = [&] {
        field.focus();
        ASSERT_TRUE(pumpUntil([&] { return GetFocus() == field.p.hwnd; }));
        tapKey(VK_RETURN);
        ASSERT_TRUE(inputHandled());
    };

    // None yet: Enter in the field presses nothing.
    EXPECT_EQ(buttonType(apply), BS_PUSHBUTTON);
    enterInField();
    EXPECT_TRUE(applied.events.empty());
    EXPECT_TRUE(chosen.events.empty());

    window.setDefaultButton(&apply);
    EXPECT_EQ(buttonType(apply), BS_DEFPUSHBUTTON);
    EXPECT_EQ(buttonType(another), BS_PUSHBUTTON);
    enterInField();
    ASSERT_EQ(applied.events.size(), 1u);
    EXPECT_EQ(applied.events[0].type, vexa::EventType::Press);
    EXPECT_TRUE(chosen.events.empty());
    // A focused push button takes Enter itself, and the look of the default while it
    // has the focus, as in a dialog; the default takes it back when the focus leaves.
    tapKey(VK_TAB);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == apply.p.hwnd; }));
    // The focus passes over the default button to the other one, so that Enter is then pressed on
    // a button that is not the default.
    tapKey(VK_TAB);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == another.p.hwnd; }));
    EXPECT_EQ(buttonType(another), BS_DEFPUSHBUTTON);
    EXPECT_EQ(buttonType(apply), BS_PUSHBUTTON);
    tapKey(VK_RETURN);
    ASSERT_TRUE(pumpUntil([&] { return chosen.events.size() == 1; }));
    EXPECT_EQ(applied.events.size(), 1u);
    field.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == field.p.hwnd; }));
    EXPECT_EQ(buttonType(apply), BS_DEFPUSHBUTTON);
    EXPECT_EQ(buttonType(another), BS_PUSHBUTTON);
    ASSERT_TRUE(pumpUntilPainted(window.p.hwnd));
    saveArtifact(captureScreen(), "window_default_button");
    // The focus sits on the button that becomes the default next, so the change of look is checked
    // on a button that was already drawn that way for its focus.
    another.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == another.p.hwnd; }));

    // Moved, the default is the other one, drawn so alone.
    window.setDefaultButton(&another);
    EXPECT_EQ(buttonType(apply), BS_PUSHBUTTON);
    EXPECT_EQ(buttonType(another), BS_DEFPUSHBUTTON);
    enterInField();
    // Two presses in all: one while it had the focus itself and one as the default from the field.
    EXPECT_EQ(chosen.events.size(), 2u);
    EXPECT_EQ(applied.events.size(), 1u);

    // Disabled, it takes no Enter; none at all, no button is drawn as the default, the
    // focused one neither.
    another.disable();
    enterInField();
    EXPECT_EQ(chosen.events.size(), 2u);
    another.setEnabled(true);
    // With no default set, even focusing a button does not give it the default look, unlike
    // before, when focus alone was enough.
    window.setDefaultButton(nullptr);
    EXPECT_EQ(buttonType(another), BS_PUSHBUTTON);
    apply.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == apply.p.hwnd; }));
    EXPECT_EQ(buttonType(apply), BS_PUSHBUTTON);
    enterInField();
    EXPECT_EQ(chosen.events.size(), 2u);
    EXPECT_EQ(applied.events.size(), 1u);
}

// An alert tells screen readers what the window says: they are told of it at once, and
// read the window as a dialog described by the text.
TEST_F(Window, AnAlertIsAnnouncedAndTheWindowReadAsADialogWithItsText) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 300, 200, "Patcher");
    ASSERT_TRUE(showInFront(window));
    // Read before the alert, so that the dialog role and the description found later are known to
    // come from it and not from create.
    driver::accessible_object before = driver::accessible_of(window.p.hwnd);
    EXPECT_EQ(before.name, "Patcher");
    EXPECT_NE(before.role, ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(before.description, "");

    // Has to exist before the alert is raised: the event is announced once, and a listener made
    // afterwards would miss it.
    driver::win_events events(GetCurrentProcessId());
    window.alert("Boing! Patching successful!\nPlease press OK to exit.");
    EXPECT_TRUE(events.wait_for(EVENT_SYSTEM_ALERT, window.p.hwnd));
    driver::accessible_object after = driver::accessible_of(window.p.hwnd);
    EXPECT_EQ(after.name, "Patcher");
    EXPECT_EQ(after.role, ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(after.description, "Boing! Patching successful!\nPlease press OK to exit.");
}

// A busy window shows the wait cursor over itself and its controls, and has drawn what
// it shows before its caller goes on.
TEST_F(Window, ABusyWindowShowsTheWaitCursorAndIsDrawnAtOnce) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 300, 200, "busy");
    vexa::Button button;
    button.create(0, 100, 40, "Apply");
    window.attach(button, 100, 80);
    ASSERT_TRUE(showInFront(window));
    ASSERT_TRUE(pumpUntilPainted(window.p.hwnd));
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT), arrow = LoadCursorW(nullptr, IDC_ARROW);
    RECT client = clientRectOnScreen(window.p.hwnd);
    // A spot of the window with no control on it, away from the button at 100, 80. Waiting for the
    // arrow gives a known cursor to change from.
    mouseMove(client.left + 20, client.top + 20);
    ASSERT_TRUE(pumpUntil([&] { return GetCursor() == arrow; }));

    // Leaves both the window and the button with painting to do. setBusy has to get it done before
    // it returns, as no messages are pumped between it and the checks; GetUpdateRect then finds
    // nothing left to paint.
    InvalidateRect(window.p.hwnd, nullptr, TRUE);
    InvalidateRect(button.p.hwnd, nullptr, TRUE);
    window.setBusy(true);
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_FALSE(GetUpdateRect(window.p.hwnd, nullptr, FALSE));
    EXPECT_FALSE(GetUpdateRect(button.p.hwnd, nullptr, FALSE));
    // Over a control too, which asks its window first: once the move is handled, the
    // cursor is still the wait cursor.
    RECT over = windowRect(button.p.hwnd);
    mouseMove((over.left + over.right) / 2, (over.top + over.bottom) / 2);
    ASSERT_TRUE(inputHandled());
    EXPECT_EQ(GetCursor(), wait);

    // The mouse still rests on the button and does not move again, so the arrow must come from
    // setBusy itself and not from a later mouse message.
    window.setBusy(false);
    EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(Window, TheFocusedControlGetsTheFocusBackWhenTheWindowIsActivatedAgain) {
    vexa::Window window, other;
    window.create(vexa::Window::Centered, 300, 200, "keeps its focus");
    other.create(0, 200, 100, "other");
    TestButton a, b;
    a.create("A", 80, 24);
    b.create("B", 80, 24);
    window.attach(a, 10, 10);
    window.attach(b, 100, 10);
    window.setVisible(true);
    b.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == b.p.hwnd; }));

    other.setVisible(true);
    ASSERT_TRUE(pumpUntil([&] { return GetActiveWindow() == other.p.hwnd; }));
    // Activates the window without naming a control, as switching back to it does. Which control
    // gets the focus is then up to the window, which has to have remembered it.
    SetActiveWindow(window.p.hwnd);
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == b.p.hwnd; }));

    // A control that can no longer take the focus leaves it to the window itself.
    other.focus();
    ASSERT_TRUE(pumpUntil([&] { return GetActiveWindow() == other.p.hwnd; }));
    b.disable();
    SetActiveWindow(window.p.hwnd);
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == window.p.hwnd; }));
    other.hide();
}

TEST_F(Window, MovingAnAttachedControlKeepsItsSizeAndStacking) {
    vexa::Window window;
    window.create(0, 300, 200, "move control");
    TestButton a, b;
    a.create("A", 80, 24);
    b.create("B", 90, 30);
    window.attach(a, 10, 10);
    window.attach(b, 10, 50);
    window.move(a, 150, 120);
    POINT at = positionInParent(a.p.hwnd);
    EXPECT_EQ(at.x, 150);
    EXPECT_EQ(at.y, 120);
    EXPECT_EQ(widthOf(windowRect(a.p.hwnd)), 80);
    EXPECT_EQ(heightOf(windowRect(a.p.hwnd)), 24);
    // Right behind a in the stacking order there is still b. Tab follows the order of the
    // children, so a move that also restacked them would change the tab order.
    EXPECT_EQ(GetWindow(a.p.hwnd, GW_HWNDNEXT), b.p.hwnd);

    b.setSize(120, 40);  // a control's own size keeps its place
    at = positionInParent(b.p.hwnd);
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, 50);
    EXPECT_EQ(widthOf(windowRect(b.p.hwnd)), 120);
}

TEST_F(Window, AnAttachedWindowBecomesABorderlessChildOfItsClientSize) {
    vexa::Window outer, inner;
    outer.create(vexa::Window::Centered, 400, 300, "outer");
    inner.create(0, 150, 100, "inner");
    TestButton button;
    button.create("Inside", 80, 24);
    // Given its own control while still a top-level window, so that attaching moves a window that
    // already has children.
    inner.attach(button, 5, 5);
    outer.attach(inner, 20, 30);
    HWND child = inner.p.hwnd;
    EXPECT_EQ(GetParent(child), outer.p.hwnd);
    // The popup and caption bits are gone, and the child is visible although the test never showed
    // it: attaching does that.
    EXPECT_EQ(static_cast<DWORD>(style(child)) & ~WS_CLIPSIBLINGS, DWORD(WS_CHILD | WS_VISIBLE));
    // WS_EX_CONTROLPARENT lets the dialog keyboard handling step into the child window, so that
    // Tab reaches the controls inside.
    EXPECT_EQ(extendedStyle(child) & WS_EX_CONTROLPARENT, WS_EX_CONTROLPARENT);
    EXPECT_EQ(inner.width(), 150u);
    EXPECT_EQ(inner.height(), 100u);
    // The outer width equals the client width asked for, which shows that no frame is left around
    // it.
    EXPECT_EQ(widthOf(windowRect(child)), 150);
    POINT at = positionInParent(child);
    EXPECT_EQ(at.x, 20);
    EXPECT_EQ(at.y, 30);

    outer.move(inner, 60, 70);
    at = positionInParent(child);
    EXPECT_EQ(at.x, 60);
    EXPECT_EQ(at.y, 70);
    EXPECT_EQ(widthOf(windowRect(child)), 150);

    vexa::Window never;
    outer.attach(never, 0, 0);  // never created: nothing happens
    EXPECT_EQ(never.p.hwnd, nullptr);
}

// Without a native window the setters must pass quietly and the getters answer 0 or false, so an
// application may call them in an order that has create last.
TEST_F(Window, OperationsBeforeCreateDoNothing) {
    vexa::Window window;
    window.setTitle("nothing");
    window.setVisible(true);
    window.move(10, 10);
    window.status.setVisible(true);
    EXPECT_FALSE(window.visible());
    EXPECT_EQ(window.handle(), 0u);
    EXPECT_EQ(window.width(), 0u);
    EXPECT_EQ(window.height(), 0u);
}

TEST_F(Window, Screenshot) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 410, 205, "ZARVONA Fan Translation Patcher");
    // A 32 × 32 icon: a green disc on a transparent square.
    std::vector<uint32_t> icon(32 * 32, 0);
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            int dx = x - 16, dy = y - 16;
            // The limit itself is left out: in row 16 the pixel at x = 1 lies 15 from the centre,
            // and 225 is not below 225, so the disc runs from x = 2 to 30.
            if (dx * dx + dy * dy < 15 * 15) icon[y * 32 + x] = 0xFF20A040;
        }
    }
    window.setIcon(32, 32, icon.data());
    window.setBackgroundColor(0xF0, 0xE8, 0xD0);
    window.status.setVisible(true);
    window.status.setText("Ready to patch");
    TestButton button;
    button.create("Apply patch!", 200, 40);
    window.attach(button, 205, 158);
    ASSERT_TRUE(showInFront(window));
    ASSERT_TRUE(pumpUntilPainted(window.p.hwnd));
    // The status bar sits below the requested client area in the system's colours.
    RECT client = clientRectOnScreen(window.p.hwnd);
    // One point inside the coloured client area and one 5 rows below its 205, in the bar. The
    // second only has to differ, as the bar's colour is the system's.
    EXPECT_TRUE(pumpUntil([&] {
        return screenPixel(client.left + 20, client.top + 20) == 0xF0E8D0 &&
               screenPixel(client.left + 20, client.top + 205 + 5) != 0xF0E8D0;
    }));
    std::string path = saveArtifact(captureScreen(), "window");
    EXPECT_FALSE(path.empty());
}

namespace {

// The height of the font a control was given, as Windows keeps it.
LONG fontHeightOf(HWND control) {
    LOGFONTW font = {};
    HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    // GetObjectW returns the number of bytes it wrote, so a control without a font of its own, or
    // a handle that is no font, gives 0. A negative height is that of the characters, without the
    // leading above them.
    return GetObjectW(handle, sizeof font, &font) == int(sizeof font) ? font.lfHeight : 0;
}

struct Placed {
    int x, y, width, height;
    // EXPECT_EQ needs this comparison, and the stream operator below lets a failure print the
    // place and size in words instead of raw bytes.
    bool operator==(const Placed& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << p.width << " x " << p.height << " at " << p.x << ", " << p.y;
}

// The position is relative to the parent's client area. A control inside an embedded window is
// thus measured from that window and not from the outermost one.
Placed placeOf(HWND control) {
    POINT at = positionInParent(control);
    RECT rect = windowRect(control);
    return {int(at.x), int(at.y), widthOf(rect), heightOf(rect)};
}

// A picture of 4 x 4 squares of 8 x 8 pixels, each a colour of its own.
std::vector<uint32_t> squares() {
    std::vector<uint32_t> picture(32 * 32);
    // Red grows by 60 with each square to the right, green by 60 with each one down, and blue is
    // the same everywhere. The pixel at 17, 9 lies in the third square of the second row: red 120,
    // green 60, so 0xFF783C80.
    for (uint32_t y = 0; y < 32; y++)
        for (uint32_t x = 0; x < 32; x++)
            picture[y * 32 + x] = 0xFF000000 | (x / 8 * 60) << 16 | (y / 8 * 60) << 8 | 0x80;
    return picture;
}

}  // namespace

// Windows sends WM_DPICHANGED when a window moves to a monitor of another scale or the
// user changes the scale, with the new dots per inch and the rectangle it suggests.
// Wine never sends it (it has one scale for every monitor), so the test sends it: the
// window takes the rectangle and lays itself out for the new scale, controls, embedded
// windows, fonts, icon and pictures, and back again.
TEST_F(Window, ANewScaleLaysTheWindowOutAnewInTheRectangleTheSystemSuggests) {
    const uint32_t dpi = vexa::toolkit().p->systemDpi;
    vexa::Window window, inner;
    window.create(vexa::Window::Centered, 300, 200, "scale");
    std::vector<uint32_t> icon = squares();
    window.setIcon(32, 32, icon.data());
    vexa::Label label;
    label.create(0, 120, 18, "Scaled text");
    TestButton button;
    button.create("Apply", 75, 25);
    vexa::Canvas canvas;
    canvas.create(0, 32, 32);
    std::copy(icon.begin(), icon.end(), canvas.buffer());
    inner.create(0, 100, 50, "inner");
    TestButton inside;
    inside.create("Inside", 60, 20);
    inner.attach(inside, 3, 5);
    window.attach(label, 5, 7);
    window.attach(button, 215, 165);
    window.attach(canvas, 5, 30);
    window.attach(inner, 150, 30);
    ASSERT_TRUE(showInFront(window));
    ASSERT_TRUE(pumpUntilPainted(window.p.hwnd));

    const Placed before[] = {placeOf(label.p.hwnd), placeOf(button.p.hwnd), placeOf(canvas.p.hwnd),
                             placeOf(inner.p.hwnd), placeOf(inside.p.hwnd)};
    EXPECT_EQ(before[0], (Placed{5, 7, 120, 18}));  // the scale of this prefix is 96 dpi
    const RECT old = windowRect(window.p.hwnd);
    const LONG oldFont = fontHeightOf(label.p.hwnd);
    // The font is 8 points high, and a point is a 72nd of an inch: at 96 dots per inch that is
    // 10.67, which rounds to 11 and is stored as -11.
    EXPECT_EQ(oldFont, -int(8 * dpi / 72.0 + 0.5));

    // Twice the scale: every place and size doubles, the font is made for 192 dpi.
    RECT suggested = {40, 30, 40 + 2 * widthOf(old), 30 + 2 * heightOf(old)};
    EXPECT_EQ(SendMessageW(window.p.hwnd, WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi),
                           reinterpret_cast<LPARAM>(&suggested)),
              0);
    RECT now = windowRect(window.p.hwnd);
    EXPECT_TRUE(EqualRect(&now, &suggested));
    HWND controls[] = {label.p.hwnd, button.p.hwnd, canvas.p.hwnd, inner.p.hwnd, inside.p.hwnd};
    for (size_t i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        // The place inside the parent doubles along with the size. It holds for the button in the
        // embedded window too, so the new scale has to be passed down through that window.
        Placed twice = {2 * before[i].x, 2 * before[i].y, 2 * before[i].width, 2 * before[i].height};
        EXPECT_EQ(placeOf(controls[i]), twice);
    }
    // Made anew for 192 dots per inch and not by doubling the old height: 8 x 192 / 72 = 21.33
    // gives -21, where twice 11 would be 22.
    EXPECT_EQ(fontHeightOf(label.p.hwnd), -int(8 * 2 * dpi / 72.0 + 0.5));
    EXPECT_EQ(fontHeightOf(button.p.hwnd), -int(8 * 2 * dpi / 72.0 + 0.5));
    EXPECT_EQ(fontHeightOf(inside.p.hwnd), -int(8 * 2 * dpi / 72.0 + 0.5));
    // The application's sizes stay in 96-dpi units.
    EXPECT_EQ(inner.width(), 100u);
    EXPECT_EQ(inner.height(), 50u);
    EXPECT_EQ(canvas.p.width, 32u);

    // The icon is the picture with every pixel doubled.
    HICON big = shownIcon(window.p.hwnd, ICON_BIG);
    std::vector<uint8_t> shown = iconPixels(big, 64, 64);
    ASSERT_EQ(shown.size(), 64u * 64 * 4);
    size_t wrongIcon = 0;
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++) {
            uint32_t pixel;
            // The four bytes blue, green, red, alpha, read as one number on a little-endian
            // machine, are 0xAARRGGBB, the form the picture is kept in. Counting the wrong pixels
            // gives one failure instead of up to 4096.
            memcpy(&pixel, &shown[(y * 64 + x) * 4], 4);
            if (pixel != icon[(y / 2) * 32 + x / 2]) wrongIcon++;
        }
    EXPECT_EQ(wrongIcon, 0u);

    // The canvas shows its picture at twice the size, each pixel as 2 x 2, and the
    // label its text in the larger font.
    RECT picture = clientRectOnScreen(canvas.p.hwnd);
    size_t wrongPixels = 0;
    EXPECT_TRUE(pumpUntil([&] {
        Screenshot shot = captureScreen();
        // Counted afresh for each capture, since early ones may come before the canvas has
        // repainted. The check after the loop then reports the last picture seen.
        wrongPixels = 0;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                if (shot.at(picture.left + x, picture.top + y) != (icon[(y / 2) * 32 + x / 2] & 0xFFFFFF))
                    wrongPixels++;
        return wrongPixels == 0;
    }));
    EXPECT_EQ(wrongPixels, 0u);
    ASSERT_TRUE(pumpUntilPainted(window.p.hwnd));
    RECT outer = windowRect(window.p.hwnd);
    Screenshot shot = captureScreen();
    // The window's rectangle is cut out of the whole screen, row by row from the top, the order in
    // which the pixels of a Screenshot are stored.
    Screenshot part;
    part.width = widthOf(outer);
    part.height = heightOf(outer);
    for (int y = outer.top; y < outer.bottom; y++)
        for (int x = outer.left; x < outer.right; x++) part.pixels.push_back(shot.at(x, y));
    EXPECT_FALSE(saveArtifact(part, "window_scale_doubled").empty());

    // And back: the window is as it was.
    EXPECT_EQ(
        SendMessageW(window.p.hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&old)), 0);
    now = windowRect(window.p.hwnd);
    EXPECT_TRUE(EqualRect(&now, &old));
    for (size_t i = 0; i < 5; i++) EXPECT_EQ(placeOf(controls[i]), before[i]) << i;
    EXPECT_EQ(fontHeightOf(label.p.hwnd), oldFont);
    // Back at the first scale the label has the toolkit's shared font itself, the same handle and
    // not another font of equal height.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label.p.hwnd, WM_GETFONT, 0, 0)), vexa::toolkit().p->font);
    // Byte for byte the picture first given, so going to the doubled scale and back has lost
    // nothing.
    std::vector<uint8_t> again = iconPixels(shownIcon(window.p.hwnd, ICON_BIG), 32, 32);
    EXPECT_EQ(again, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(icon.data()),
                                          reinterpret_cast<const uint8_t*>(icon.data()) + icon.size() * 4));
}

namespace {

// Reads the paths of every drop inside onDrop, as an application does.
struct DropReader {
    uintptr_t drop(vexa::Event event) {
        events.push_back(event);
        std::vector<std::string> paths;
        for (uint32_t i = 0; i < event.param; i++) {
            const char* path = window->dropped(i);
            // A std::string must not be built from a null pointer, so a missing path becomes a
            // text that matches none of the expected ones.
            paths.push_back(path ? path : "(null)");
        }
        drops.push_back(paths);
        // One index beyond the last path, asked while the drop is being handled. It must give null
        // and not the end of some list.
        pastTheEnd = window->dropped(event.param);
        return 0;
    }
    vexa::Callback slot() { return core::make_callback(&DropReader::drop, this); }
    explicit DropReader(vexa::Window& window) : window(&window) {}
    vexa::Window* window;
    std::vector<vexa::Event> events;
    std::vector<std::vector<std::string>> drops;
    // Starts as something other than null, so that finding null later proves that the handler ran
    // and asked.
    const char* pastTheEnd = "not read";
};

}  // namespace

TEST_F(Window, FilesDroppedAnywhereOnItReachOnDropAsUtf8Paths) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 300, 120, "drop");
    TestButton button;
    button.create("Browse", 100, 30);
    window.attach(button, 20, 20);
    DropReader reader(window);
    window.onDrop = reader.slot();
    window.setDroppable(true);
    window.setVisible(true);
    EXPECT_TRUE(extendedStyle(window.p.hwnd) & WS_EX_ACCEPTFILES);

    // The long path has 3 + 150 + 1 + 150 + 4 = 308 characters, beyond the 260 of MAX_PATH, so a
    // buffer of that fixed size would cut it. The one with Japanese and accented letters has to
    // survive the way through UTF-16.
    std::vector<std::string> paths = {
        "Z:\\roms\\ZARVONA (Japan).zip",
        "C:\\\xE3\x83\xAD\xE3\x83\xA0\\\xE3\x82\xBC\xE3\x83\xAB\xE3\x83\x9C\xE3\x83\x8A "
        "\xC3\xA9t\xC3\xA9.gba",
        "C:\\" + std::string(150, 'a') + "\\" + std::string(150, 'b') + ".gba",  // longer than MAX_PATH
    };
    // Over the button, which takes no files: the window under it does.
    ASSERT_TRUE(driver::drop_files(window.p.hwnd, paths, POINT{40, 30}));
    ASSERT_TRUE(pumpUntil([&] { return reader.drops.size() == 1; }));
    EXPECT_EQ(reader.events[0].type, vexa::EventType::Drop);
    EXPECT_EQ(reader.events[0].param, 3u);
    EXPECT_EQ(reader.events[0].widget, static_cast<vexa::Widget*>(&window));
    EXPECT_EQ(reader.drops[0], paths);
    EXPECT_EQ(reader.pastTheEnd, nullptr);

    // The next drop replaces the paths of the last one.
    ASSERT_TRUE(driver::drop_files(window.p.hwnd, {"D:\\one.gba"}, POINT{250, 100}));
    ASSERT_TRUE(pumpUntil([&] { return reader.drops.size() == 2; }));
    EXPECT_EQ(reader.events[1].param, 1u);
    EXPECT_EQ(reader.drops[1], std::vector<std::string>{"D:\\one.gba"});
    // The paths stay readable after the handler has returned, until another drop replaces them.
    EXPECT_STREQ(window.dropped(0), "D:\\one.gba");
    EXPECT_EQ(window.dropped(1), nullptr);
    // Releasing the drops left the heap sound.
    EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
}

TEST_F(Window, TakesFilesOnlyWhileDroppable) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 200, 100, "not droppable");
    EventLog log;
    window.onDrop = log.slot();
    window.setVisible(true);
    EXPECT_FALSE(extendedStyle(window.p.hwnd) & WS_EX_ACCEPTFILES);
    EXPECT_FALSE(driver::drop_files(window.p.hwnd, {"Z:\\a.gba"}, POINT{10, 10}));

    window.setDroppable(true);
    ASSERT_TRUE(driver::drop_files(window.p.hwnd, {"Z:\\a.gba"}, POINT{10, 10}));
    ASSERT_TRUE(pumpUntil([&] { return log.events.size() == 1; }));

    window.setDroppable(false);
    EXPECT_FALSE(extendedStyle(window.p.hwnd) & WS_EX_ACCEPTFILES);
    EXPECT_FALSE(driver::drop_files(window.p.hwnd, {"Z:\\b.gba"}, POINT{10, 10}));
    // A drop the window still took would have arrived before this later one.
    window.setDroppable(true);
    ASSERT_TRUE(driver::drop_files(window.p.hwnd, {"Z:\\c.gba"}, POINT{10, 10}));
    ASSERT_TRUE(pumpUntil([&] { return log.events.size() == 2; }));
    EXPECT_STREQ(window.dropped(0), "Z:\\c.gba");
    EXPECT_EQ(log.params(), (std::vector<uint32_t>{1, 1}));
}

TEST_F(Window, ADropNobodyListensToIsStillKept) {
    vexa::Window window;
    window.create(vexa::Window::Centered, 200, 100, "no listener");
    window.setDroppable(true);
    window.setVisible(true);
    EXPECT_EQ(window.dropped(0), nullptr);
    ASSERT_TRUE(driver::drop_files(window.p.hwnd, {"Z:\\kept.gba"}, POINT{10, 10}));
    // With no event to wait for, the test asks for the path itself until it is there. The drop is
    // stored whether or not onDrop is set, so a program may also fetch it later.
    ASSERT_TRUE(pumpUntil([&] { return window.dropped(0) != nullptr; }));
    EXPECT_STREQ(window.dropped(0), "Z:\\kept.gba");
    EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
}
