/*
 * Feeds pointer moves and button presses to the system with SendInput. The variants that take a
 * window convert its position to screen pixels and then go through the screen-coordinate clickAt.
 * The functions return once the events are queued, without waiting for a window to react, so a
 * test must let its message loop run before it checks the effect.
 */
#include "tests/support/mouse.h"

namespace {

void sendButton(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

}  // namespace

void mouseMove(int x, int y) {
    // Absolute coordinates run from 0 to 65535 across the primary screen; the exact
    // pixel is the one whose left edge the value reaches.
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Adding half the width before dividing rounds to the nearest step: x = 960 on a screen 1920
    // wide gives 32768.
    input.mi.dx = static_cast<LONG>((x * 65536 + width / 2) / width);
    input.mi.dy = static_cast<LONG>((y * 65536 + height / 2) / height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}

void mouseDown(bool right) {
    sendButton(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
}

void mouseUp(bool right) {
    sendButton(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
}

void clickAt(int x, int y, bool right) {
    mouseMove(x, y);
    mouseDown(right);
    mouseUp(right);
}

void click(HWND hwnd, bool right) {
    RECT rect;
    GetWindowRect(hwnd, &rect);
    clickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, right);
}

void clickAt(HWND hwnd, int x, int y, bool right) {
    POINT at = {x, y};
    ClientToScreen(hwnd, &at);
    clickAt(at.x, at.y, right);
}

void doubleClick(int x, int y) {
    clickAt(x, y);
    // The second press follows without another move, so both clicks land on the same pixel.
    mouseDown();
    mouseUp();
}

POINT screenCentre(HWND hwnd, const RECT& client) {
    POINT centre = {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ClientToScreen(hwnd, &centre);
    return centre;
}
