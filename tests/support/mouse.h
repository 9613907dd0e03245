#pragma once

// Real mouse input for tests that drive windows: the pointer moves and the buttons go
// down and up through the system's input queue, as a user's hand does. Positions are
// screen pixels.

#include <windows.h>

void mouseMove(int x, int y);
// The left button, or the right one.
void mouseDown(bool right = false);
void mouseUp(bool right = false);
// Moves there, then presses and releases the button.
void clickAt(int x, int y, bool right = false);
// Clicks the middle of a window.
void click(HWND hwnd, bool right = false);
// Clicks the point (x, y) of a window's client area.
void clickAt(HWND hwnd, int x, int y, bool right = false);
// Two clicks at the same place, well within the double-click time.
void doubleClick(int x, int y);

// The centre of a rectangle given in the client coordinates of hwnd, on the screen.
POINT screenCentre(HWND hwnd, const RECT& client);
