#pragma once

#include <windows.h>

#include <cstdint>

#include "toolkit/windows/form_control.h"

namespace vexa {
class Canvas;
}

namespace libvexa {

class pCanvas : public pFormControl {
public:
    pCanvas();
    // Releases the pixels.
    ~pCanvas() override;
    // Replaces the pixels by a black picture of the new size, then resizes the window.
    // When the size in bytes does not fit 32 bits or memory runs out, the canvas has
    // no pixels: pixels null, every size 0, and painting copies nothing.
    void setSize(uint32_t width, uint32_t height) override;

    // A child window of the toolkit's own class, which reaches the window procedure
    // through its user data; shown once its pixels exist.
    void create(uint32_t flags, uint32_t width, uint32_t height);
    // The paint routine: one copy of the whole picture inside a paint sequence, then
    // the whole canvas marked for painting again, without erase. In a window whose
    // dots per inch are not 96 the picture is shown scaled to them (picture_scale.h).
    void redraw();
    // A mouse button message on the canvas: raises Input for the left and right buttons.
    void mouse(UINT msg);

    vexa::Canvas* self = nullptr;  // not owned
    // 32 bits per pixel, top-down (negative height), no palette.
    BITMAPINFO bitmapInfo;
    uint32_t* pixels = nullptr;  // owned; height × pitch bytes
    uint32_t pitch = 0;          // bytes per row: width × 4
    uint32_t width = 0;
    uint32_t height = 0;

private:
    // Copies the picture scaled to targetWidth × targetHeight through dc.
    void paintScaled(HDC dc, uint32_t targetWidth, uint32_t targetHeight);

    uint32_t* scaledPixels = nullptr;  // owned: the picture as last scaled for the window
    uint32_t scaledWidth = 0;
    uint32_t scaledHeight = 0;
};

}  // namespace libvexa
