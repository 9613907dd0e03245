#pragma once

// Real mouse input for tests that drive windows: the pointer moves and the left
// button goes down and up through the system's input queue, as a user's hand does.
// Positions are screen pixels.

#include <windows.h>

void mouseMove(int x, int y);
void mouseDown();
void mouseUp();
// Moves there, then presses and releases the left button.
void click(int x, int y);
// Two clicks at the same place, well within the double-click time.
void doubleClick(int x, int y);

// The centre of a rectangle given in the client coordinates of hwnd, on the screen.
POINT screenCentre(HWND hwnd, const RECT& client);
