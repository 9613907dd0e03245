/*
 * Copies a rectangle of the screen through GDI into a byte buffer and saves it as a PNG once the
 * picture has settled. save_screenshot drives the rest: it forces a repaint, compares neighbouring
 * captures until they agree, then hands the last one to write_png. A failed capture travels
 * through as an empty buffer and ends as an empty path.
 */
#include "tests/support/screenshot.h"

#include <cstring>
#include <filesystem>

#include "core/utf.h"
#include "tests/support/driver.h"
#include "tests/support/png.h"

namespace driver {

namespace {

// A text caret, which blinks, is at most this many pixels.
constexpr size_t caret_pixels = 2 * 32;

// Both pictures must have the same size, since b is indexed by the length of a; save_screenshot
// compares the sizes first.
size_t differing_pixels(const screen_image& a, const screen_image& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        if (memcmp(&a.rgba[i], &b.rgba[i], 4) != 0) count++;
    return count;
}

}  // namespace

// x and y are not checked against the picture. In one 10 pixels wide, pixel 3, 2 starts at byte (2
// * 10 + 3) * 4 = 92.
uint32_t screen_image::colour(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgba[(size_t{y} * width + x) * 4];
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

screen_image capture_screen(const RECT& area) {
    screen_image image;
    int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return image;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // rows from top to bottom
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT)) {
            // GDI may batch its calls, so the copy must be flushed before the bitmap's memory is
            // read directly.
            GdiFlush();
            image.width = static_cast<uint32_t>(width);
            image.height = static_cast<uint32_t>(height);
            image.rgba.resize(size_t{image.width} * image.height * 4);
            const auto* source = static_cast<const uint8_t*>(bits);
            // The bitmap holds blue, green, red and an unused byte, so red and blue change places.
            // At 32 bits a pixel the rows have no padding, and one index serves both buffers.
            for (size_t i = 0; i < image.rgba.size(); i += 4) {
                image.rgba[i] = source[i + 2];
                image.rgba[i + 1] = source[i + 1];
                image.rgba[i + 2] = source[i];
                image.rgba[i + 3] = 255;
            }
        }
        // A bitmap still selected into a device context cannot be deleted, so the previous one
        // goes back first.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

std::string artifacts_directory() {
    std::filesystem::path directory;
    if (const wchar_t* set = _wgetenv(L"ZARVONA_ARTIFACTS"); set && *set)
        directory = set;
    else
        directory = std::filesystem::u8path(ZARVONA_ARTIFACTS_DIR);
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    auto text = directory.u8string();
    return std::string(text.begin(), text.end());
}

std::string save_screenshot(HWND window, const std::string& name, screen_image* shown) {
    RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (window) {
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        GetWindowRect(window, &area);
    }
    // The program draws into a buffer of its own that reaches the display a little
    // later, so take pictures until two in a row agree. A blinking caret may differ.
    screen_image image = capture_screen(area);
    wait_until(
        [&] {
            Sleep(50);
            screen_image next = capture_screen(area);
            bool same =
                next.rgba.size() == image.rgba.size() && differing_pixels(next, image) <= caret_pixels;
            // Each capture becomes the base for the next comparison, so only neighbours are
            // compared.
            image = std::move(next);
            return same && !image.rgba.empty();
        },
        milliseconds(3000));
    // The result of the wait is not used: a picture still changing at the timeout is saved as last
    // captured.
    if (image.rgba.empty()) return "";
    std::string path = artifacts_directory() + "/" + name + ".png";
    if (!write_png(path, image.width, image.height, image.rgba)) return "";
    if (shown) *shown = std::move(image);
    return path;
}

}  // namespace driver
