/*
 * Helps tests that run widgets in their own process: sends keyboard input through the system, runs
 * the toolkit's loop until an effect shows, and copies the screen for checks and saved pictures.
 * The key functions only queue input, so a test must pump messages before it looks for the result.
 * The key barrier and the delayed action each keep their state in file-wide variables, so only one
 * of each can be under way at a time.
 */
#include "tests/support/gui.h"

#include <cstdio>

#include "tests/support/png.h"
#include "toolkit/toolkit.h"
#include "toolkit/widget.h"
#include "toolkit/windows/form_control.h"

// Runs at least one round even for 0, and drains the queue once more after the last sleep. The
// unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 gives 32.
void pumpFor(DWORD milliseconds) {
    DWORD start = GetTickCount();
    do {
        while (vexa::toolkit().pending()) vexa::toolkit().run();
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
    while (vexa::toolkit().pending()) vexa::toolkit().run();
}

namespace {

void sendKey(WORD virtualKey, DWORD flags) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    // Key messages carry the scan code in lParam, so it is filled in as a keyboard would.
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

}  // namespace

void keyDown(WORD virtualKey) {
    sendKey(virtualKey, 0);
}

void keyUp(WORD virtualKey) {
    sendKey(virtualKey, KEYEVENTF_KEYUP);
}

void tapKey(WORD virtualKey) {
    keyDown(virtualKey);
    keyUp(virtualKey);
}

// Sends one press and release for each UTF-16 unit, so a character outside the basic plane goes as
// its two surrogates. Empty text gives true.
bool typeText(const wchar_t* text) {
    bool sent = true;
    for (; *text; text++) {
        INPUT input[2] = {};
        for (INPUT& stroke : input) {
            stroke.type = INPUT_KEYBOARD;
            stroke.ki.wScan = *text;
            stroke.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        // SendInput stands before sent, so the remaining characters still go out after a failure.
        sent = SendInput(2, input, sizeof input[0]) == 2 && sent;
    }
    return sent;
}

Screenshot captureScreen() {
    Screenshot shot;
    shot.width = GetSystemMetrics(SM_CXSCREEN);
    shot.height = GetSystemMetrics(SM_CYSCREEN);
    shot.pixels.assign(static_cast<size_t>(shot.width) * shot.height, 0);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, shot.width, shot.height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(memory, previous);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    // A negative height asks for rows from the top down, so pixel (x, y) is at y * width + x.
    info.bmiHeader.biHeight = -shot.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(shot.height), shot.pixels.data(), &info, DIB_RGB_COLORS);
    // The fourth byte has no defined meaning here; clearing it leaves plain 0xRRGGBB.
    for (uint32_t& p : shot.pixels) p &= 0xFFFFFF;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

// Takes screen coordinates and gives the same 0xRRGGBB form as captureScreen.
uint32_t screenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 1);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, 1, 1, screen, x, y, SRCCOPY);
    COLORREF colour = GetPixel(memory, 0, 0);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
}

std::string saveArtifact(const Screenshot& shot, const char* name) {
    std::string directory = ZARVONA_ARTIFACTS_DIR;
    // Fails harmlessly when the directory exists; if it could not be made, the write below fails
    // and the result is an empty path.
    CreateDirectoryA(directory.c_str(), nullptr);
    std::string path = directory + "/" + name + ".png";
    std::vector<uint8_t> rgba;
    rgba.reserve(shot.pixels.size() * 4);
    for (uint32_t p : shot.pixels)
        rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
    bool written =
        write_png(path, static_cast<uint32_t>(shot.width), static_cast<uint32_t>(shot.height), rgba);
    return written ? path : "";
}

RECT windowRect(HWND hwnd) {
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    return rect;
}

RECT clientRectOnScreen(HWND hwnd) {
    RECT rect = {};
    GetClientRect(hwnd, &rect);
    // Maps the rectangle as two points, its top left and bottom right corners.
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

POINT positionInParent(HWND control) {
    RECT rect = windowRect(control);
    POINT corner = {rect.left, rect.top};
    ScreenToClient(GetParent(control), &corner);
    return corner;
}

bool showInFront(vexa::Window& window) {
    window.setVisible(true);
    return pumpUntil([&] { return window.focused() && window.visible(); });
}

// A button takes the focus and the mouse capture on the press and gives the capture back on
// release. Focus and capture are those of the calling thread, so call this on the button's own
// thread.
bool clickHandled(HWND button) {
    return GetFocus() == button && GetCapture() != button &&
           (SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) == 0;
}

namespace {

// File-wide because a hook procedure gets no pointer of its caller's.
bool barrierTaken = false;

LRESULT CALLBACK watchBarrier(int code, WPARAM wParam, LPARAM lParam) {
    // The release of the key: the press before it has been taken too.
    if (code == HC_ACTION && wParam == VK_F24 && (lParam & 0x80000000) != 0) barrierTaken = true;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// Queued input is taken in order, so once the release of F24 arrives, all input sent before it has
// been taken too. The hook covers this thread only.
bool inputHandled() {
    barrierTaken = false;
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD, watchBarrier, nullptr, GetCurrentThreadId());
    if (!hook) return false;
    tapKey(VK_F24);
    bool taken = pumpUntil([] { return barrierTaken; });
    UnhookWindowsHookEx(hook);
    return taken;
}

namespace {

std::function<bool()> pendingReady;
std::function<void()> pendingAction;
DWORD pendingSince;

// Runs from whatever loop dispatches the timer, also that of an open menu or modal dialog. After
// 10 seconds the action runs even if the condition never held, so such a loop is not left waiting
// for it.
void CALLBACK runPendingAction(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!pendingReady() && GetTickCount() - pendingSince < 10000) return;
    // Stopped before the action, which may pump messages and would otherwise let the timer fire
    // again.
    KillTimer(nullptr, timer);
    // Moved out first, so the action can itself call whenReady without overwriting the function
    // that is running.
    std::function<void()> action = std::move(pendingAction);
    pendingAction = nullptr;
    if (action) action();
}

}  // namespace

void whenReady(std::function<bool()> ready, std::function<void()> action) {
    pendingReady = std::move(ready);
    pendingAction = std::move(action);
    pendingSince = GetTickCount();
    // With no window the system picks the timer's identifier and passes it to the callback, which
    // uses it to stop the timer.
    SetTimer(nullptr, 0, 20, runPendingAction);
}

bool menuOpen(HMENU menu, UINT item, RECT* entry) {
    // The system's window class for menus.
    HWND popup = FindWindowW(L"#32768", nullptr);
    return popup && IsWindowVisible(popup) && GetMenuItemRect(nullptr, menu, item, entry);
}

namespace {

BOOL CALLBACK findUnpainted(HWND hwnd, LPARAM found) {
    // Without a rectangle and with FALSE this only asks; it neither validates nor erases the area.
    if (!GetUpdateRect(hwnd, nullptr, FALSE)) return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

}  // namespace

bool pumpUntilPainted(HWND hwnd) {
    return pumpUntil([&] {
        bool unpainted = GetUpdateRect(hwnd, nullptr, FALSE) != 0;
        // Descendants are checked only when the window itself is painted; the first unpainted one
        // ends the search.
        if (!unpainted) EnumChildWindows(hwnd, findUnpainted, reinterpret_cast<LPARAM>(&unpainted));
        return !unpainted;
    });
}

// Uses up widget identifiers until the next widget gets next, given that they count up by one: for
// 100 it stops after the widget with 99. At least one is spent even when next has already been
// passed.
void spendIdentifiersUntil(uint32_t next) {
    while (true) {
        vexa::Widget spent;
        if (spent.p.id + 1 >= next) return;
    }
}

void TestButton::create(const char* text, uint32_t width, uint32_t height) {
    p.createNative(0, L"BUTTON", text, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, width, height);
    p.useDefaultFont();
}
