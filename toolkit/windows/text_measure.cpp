#include "toolkit/text_measure.h"

#include <windows.h>

#include "core/utf.h"
#include "toolkit/editbox.h"
#include "toolkit/windows/editbox.h"

namespace vexa {

uint32_t textWidth(Editbox& field, const char* text) {
    HWND hwnd = reinterpret_cast<HWND>(field.handle());
    if (!hwnd || !text || !text[0]) return 0;
    core::utf16_copy wide(text);
    HDC dc = GetDC(hwnd);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SIZE size = {};
    BOOL measured = GetTextExtentPoint32W(dc, wide, static_cast<int>(wide.length()), &size);
    SelectObject(dc, previous);
    ReleaseDC(hwnd, dc);
    return measured && size.cx > 0 ? static_cast<uint32_t>(size.cx) : 0;
}

uint32_t lineWidth(Editbox& field) {
    HWND hwnd = reinterpret_cast<HWND>(field.handle());
    if (!hwnd) return 0;
    RECT area = {};
    SendMessageW(hwnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    return area.right > area.left ? static_cast<uint32_t>(area.right - area.left) : 0;
}

uint32_t heightForLines(Editbox& field, uint32_t lines) {
    HWND hwnd = reinterpret_cast<HWND>(field.handle());
    if (!hwnd) return 0;
    // The field puts a line every font height down from the top of its formatting
    // rectangle, and shows those that end inside its client area.
    HDC dc = GetDC(hwnd);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics = {};
    BOOL measured = GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(hwnd, dc);
    RECT area = {}, client = {};
    SendMessageW(hwnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    GetClientRect(hwnd, &client);
    const libvexa::Bounds& bounds = field.p.bounds;
    if (!measured || metrics.tmHeight <= 0) return bounds.height;
    int64_t missing = int64_t(area.top) + int64_t(lines) * metrics.tmHeight - client.bottom;
    if (missing <= 0) return bounds.height;
    // Pixels back to units, rounded up, and a unit more for the rounding of the edges.
    uint32_t dpi = field.p.dpi ? field.p.dpi : libvexa::baseDpi;
    return bounds.height + static_cast<uint32_t>((missing * libvexa::baseDpi + dpi - 1) / dpi) + 1;
}

}  // namespace vexa

namespace vexa {

uint32_t widthForLine(Editbox& field, uint32_t pixels) {
    HWND hwnd = reinterpret_cast<HWND>(field.handle());
    if (!hwnd) return 0;
    const libvexa::Bounds& bounds = field.p.bounds;
    // A line fits when it is narrower than the rectangle, leaving the caret its pixel.
    int64_t missing = int64_t(pixels) + 1 - lineWidth(field);
    if (missing <= 0) return bounds.width;
    uint32_t dpi = field.p.dpi ? field.p.dpi : libvexa::baseDpi;
    return bounds.width + static_cast<uint32_t>((missing * libvexa::baseDpi + dpi - 1) / dpi) + 1;
}

uint32_t lineCount(Editbox& field) {
    HWND hwnd = reinterpret_cast<HWND>(field.handle());
    if (!hwnd) return 0;
    return static_cast<uint32_t>(SendMessageW(hwnd, EM_GETLINECOUNT, 0, 0));
}

}  // namespace vexa
