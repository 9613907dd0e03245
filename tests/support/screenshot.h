#pragma once

// Pictures of what the screen shows, kept as test artefacts. Windows only.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace driver {

// What a rectangle of the screen shows: packed rows from top to bottom, 4 bytes per
// pixel in the order red, green, blue, alpha (always 255). Empty when capturing failed.
struct screen_image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;

    // The pixel at x, y as 0xRRGGBB.
    uint32_t colour(uint32_t x, uint32_t y) const;
};

screen_image capture_screen(const RECT& area);

// Where screenshots go: the directory named by the environment variable
// ZARVONA_ARTIFACTS, else the build tree's artifacts directory. Made when missing.
std::string artifacts_directory();

// Has window (with its frame; null for the whole screen) repainted, waits until what
// the screen shows of it has stopped changing, and writes it to name.png in the
// artifacts directory. Returns the file's UTF-8 path; empty when nothing was written.
std::string save_screenshot(HWND window, const std::string& name, screen_image* shown = nullptr);

}  // namespace driver
