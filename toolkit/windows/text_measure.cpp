#include "toolkit/text_measure.h"

#include <windows.h>

#include "core/utf.h"
#include "toolkit/editbox.h"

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

}  // namespace vexa
