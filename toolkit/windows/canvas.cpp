#include "toolkit/windows/canvas.h"

#include <oleacc.h>

#include <cstring>

#include "core/key_name.h"
#include "core/memory.h"
#include "toolkit/canvas.h"
#include "toolkit/picture_scale.h"
#include "toolkit/windows/toolkit.h"

namespace libvexa {

namespace {

// The input key codes of the two mouse buttons a canvas reports.
const uint16_t leftButton = core::key_code("mouse.button00");
const uint16_t rightButton = core::key_code("mouse.button01");

}  // namespace

pCanvas::pCanvas() {
    memset(&bitmapInfo, 0, sizeof bitmapInfo);
    bitmapInfo.bmiHeader.biSize = sizeof bitmapInfo.bmiHeader;
    bitmapInfo.bmiHeader.biPlanes = 1;
    bitmapInfo.bmiHeader.biBitCount = 32;
    bitmapInfo.bmiHeader.biCompression = BI_RGB;
}

pCanvas::~pCanvas() {
    delete[] reinterpret_cast<uint8_t*>(pixels);
    delete[] reinterpret_cast<uint8_t*>(scaledPixels);
}

void pCanvas::setSize(uint32_t width, uint32_t height) {
    delete[] reinterpret_cast<uint8_t*>(pixels);
    pixels = nullptr;
    this->width = this->height = pitch = 0;
    // The bitmap header takes signed sizes; every byte must be reachable with 32 bits.
    uint64_t bytes = uint64_t(width) * height * 4;
    if (width <= INT32_MAX / 4 && height <= INT32_MAX && bytes <= UINT32_MAX) {
        uint8_t* block = core::allocate_zeroed(static_cast<uint32_t>(bytes));
        if (block) {
            // allocate_zeroed's block comes from new[] of bytes, aligned for any word.
            pixels = reinterpret_cast<uint32_t*>(block);
            this->width = width;
            this->height = height;
            pitch = width * 4;
        }
    }
    bitmapInfo.bmiHeader.biWidth = static_cast<LONG>(this->width);
    bitmapInfo.bmiHeader.biHeight = -static_cast<LONG>(this->height);
    bitmapInfo.bmiHeader.biSizeImage = this->height * pitch;
    pFormControl::setSize(width, height);
}

void pCanvas::create(uint32_t, uint32_t width, uint32_t height) {
    createNative(0, windowClass, "", 0, width, height);
    setUserData(hwnd, this);
    // A picture to screen readers, which read the name the application gives it.
    accessible.setRole(hwnd, ROLE_SYSTEM_GRAPHIC);
    setSize(width, height);
    ShowWindow(hwnd, SW_SHOWNORMAL);
}

void pCanvas::redraw() {
    // A null window would mark every window of the desktop.
    if (!hwnd) return;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    if (pixels) {
        // The picture takes the size its window was given at its dots per inch, not
        // whatever size the window may have been given from outside.
        Bounds shown = scaled(bounds, dpi);
        if (shown.width == width && shown.height == height) {
            SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels, &bitmapInfo, DIB_RGB_COLORS);
        } else {
            paintScaled(dc, shown.width, shown.height);
        }
    }
    EndPaint(hwnd, &paint);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The application may have written new pixels since the last paint, so the picture is
// scaled again every time; only the block is kept while the size stays.
void pCanvas::paintScaled(HDC dc, uint32_t targetWidth, uint32_t targetHeight) {
    uint64_t bytes = uint64_t(targetWidth) * targetHeight * 4;
    if (bytes == 0 || bytes > UINT32_MAX || targetWidth > INT32_MAX / 4) return;
    if (targetWidth != scaledWidth || targetHeight != scaledHeight) {
        delete[] reinterpret_cast<uint8_t*>(scaledPixels);
        scaledWidth = scaledHeight = 0;
        // allocate_zeroed's block comes from new[] of bytes, aligned for any word.
        scaledPixels = reinterpret_cast<uint32_t*>(core::allocate_zeroed(static_cast<uint32_t>(bytes)));
        if (!scaledPixels) return;
        scaledWidth = targetWidth;
        scaledHeight = targetHeight;
    }
    scalePicture(pixels, width, height, scaledPixels, scaledWidth, scaledHeight);
    BITMAPINFO scaledInfo = bitmapInfo;
    scaledInfo.bmiHeader.biWidth = static_cast<LONG>(scaledWidth);
    scaledInfo.bmiHeader.biHeight = -static_cast<LONG>(scaledHeight);
    scaledInfo.bmiHeader.biSizeImage = static_cast<DWORD>(bytes);
    SetDIBitsToDevice(dc, 0, 0, scaledWidth, scaledHeight, 0, 0, 0, scaledHeight, scaledPixels, &scaledInfo,
                      DIB_RGB_COLORS);
}

void pCanvas::mouse(UINT msg) {
    uint32_t param = 0;
    switch (msg) {
    case WM_LBUTTONDOWN: param = leftButton | vexa::pressed; break;
    case WM_LBUTTONUP: param = leftButton; break;
    case WM_RBUTTONDOWN: param = rightButton | vexa::pressed; break;
    case WM_RBUTTONUP: param = rightButton; break;
    default: return;
    }
    vexa::raise(self->onInput, vexa::EventType::Input, param, *self);
}

}  // namespace libvexa
