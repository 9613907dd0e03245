#include "tests/support/screen_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "core/utf.h"
#include "tests/support/driver.h"

namespace driver {

expected_font::expected_font(uint32_t dpi)
    : font(CreateFontW(-int(8.0 * dpi / 72.0 + 0.5), 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0,
                       DEFAULT_QUALITY, 0, L"Tahoma")) {}

expected_font::~expected_font() {
    DeleteObject(font);
}

SIZE expected_font::extent(const std::string& text) const {
    core::utf16_copy wide(text.c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, wide, int(wide.length()), &size);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return size;
}

void ink::add(int x, int y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
}

namespace {

// Whether colour stands out from background in some channel by more than a faint
// edge does.
bool differs(uint32_t colour, uint32_t background) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(colour >> shift & 0xFF) - int(background >> shift & 0xFF)) > 48) return true;
    return false;
}

// area cut to the picture.
RECT within(const screen_image& shot, RECT area) {
    RECT all = {0, 0, LONG(shot.width), LONG(shot.height)};
    if (!IntersectRect(&area, &area, &all)) area = RECT{};
    return area;
}

// The colour most pixels of area have.
uint32_t background_of(const screen_image& shot, RECT area) {
    area = within(shot, area);
    std::map<uint32_t, size_t> counts;
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++) counts[shot.colour(uint32_t(x), uint32_t(y))]++;
    auto most = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? 0 : most->first;
}

}  // namespace

ink ink_in(const screen_image& shot, RECT area) {
    area = within(shot, area);
    ink found;
    uint32_t background = background_of(shot, area);
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++)
            if (differs(shot.colour(uint32_t(x), uint32_t(y)), background)) found.add(x, y);
    return found;
}

namespace {

// The ink of text written with font in black on white, as Windows draws it. format is
// DrawText's handling of "&": DT_NOPREFIX (an edit field's text) or DT_HIDEPREFIX (a
// label's or a button's).
ink text_ink(HFONT font, const std::string& text, UINT format) {
    core::utf16_copy wide(text.c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous_font = SelectObject(dc, font);
    RECT size = {};
    DrawTextW(dc, wide, int(wide.length()), &size, DT_CALCRECT | DT_SINGLELINE | format);
    BITMAPINFO bitmap_format = {};
    bitmap_format.bmiHeader.biSize = sizeof bitmap_format.bmiHeader;
    bitmap_format.bmiHeader.biWidth = size.right + 8;
    bitmap_format.bmiHeader.biHeight = -(size.bottom + 8);
    bitmap_format.bmiHeader.biPlanes = 1;
    bitmap_format.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &bitmap_format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous_bitmap = SelectObject(dc, bitmap);
    RECT all = {0, 0, size.right + 8, size.bottom + 8};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    RECT at = {4, 4, all.right, all.bottom};
    DrawTextW(dc, wide, int(wide.length()), &at, DT_SINGLELINE | DT_NOCLIP | format);
    GdiFlush();
    ink found;
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < all.bottom; y++)
        for (int x = 0; x < all.right; x++)
            if (differs(pixels[y * all.right + x] & 0xFFFFFF, 0xFFFFFF)) found.add(x, y);
    SelectObject(dc, previous_bitmap);
    SelectObject(dc, previous_font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return found;
}

// How a shown text is drawn: an edit field's as it is, any other's without the "&" that
// marks its mnemonic. The mnemonic's underline, drawn while the keyboard is in use (in
// Wine's prefixes always: keyboard cues are on), lies within the ink's tolerances.
UINT drawn_format(const shown_text& shown) {
    return shown.field ? DT_NOPREFIX : DT_HIDEPREFIX;
}

// The text of a control as the screenshot shows it inside area: drawn with the font of
// the screen's scale (its ink as high as that font draws it, and as wide, for an edit
// field as wide as the field lays it out; a font made for another scale is a fifth or
// more off), whole, and clear of the area's edges (of its sides only for a line of
// several, whose letters may reach down to the next). A field's positions are given
// in the picture's coordinates.
void expect_text_drawn(const screen_image& shot, const RECT& area, const expected_font& font,
                       const std::string& text, UINT format, bool one_line, const field_line* field) {
    SCOPED_TRACE(text);
    ink drawn = ink_in(shot, area), wanted = text_ink(font.font, text, format);
    ASSERT_FALSE(drawn.empty());
    if (field) {
        // The first letter's ink begins where the field put it, or a bearing later; the
        // last one's ends within its width (a letter like "l" may be drawn in its first
        // column alone).
        EXPECT_GE(drawn.left, field->first);
        EXPECT_LE(drawn.left, field->first + 3);
        EXPECT_GE(drawn.right, field->last);
        EXPECT_LE(drawn.right, field->last + field->last_width);
    } else {
        EXPECT_NEAR(drawn.width(), wanted.width(), 2);
    }
    EXPECT_NEAR(drawn.height(), wanted.height(), 2);
    EXPECT_GT(drawn.left, area.left);
    EXPECT_LT(drawn.right, area.right - 1);
    EXPECT_GT(drawn.top, area.top);
    if (one_line) {
        EXPECT_LT(drawn.bottom, area.bottom - 1);
    }
}

// area from the first blank column after its first mark on: a check box's text, right
// of its box.
RECT after_first_mark(const screen_image& shot, RECT area) {
    area = within(shot, area);
    uint32_t background = background_of(shot, area);
    auto inked = [&](int x) {
        for (int y = area.top; y < area.bottom; y++)
            if (differs(shot.colour(uint32_t(x), uint32_t(y)), background)) return true;
        return false;
    };
    int x = area.left;
    while (x < area.right && !inked(x)) x++;
    while (x < area.right && inked(x)) x++;
    area.left = x;
    return area;
}

// The window as the screen shows it once each of the texts is drawn in its area, as
// high as the font draws it: the program paints in its own time. Empty when that did
// not happen in time.
screen_image wait_for_texts(HWND window, const std::vector<shown_text>& texts, const expected_font& font) {
    RECT frame = {};
    GetWindowRect(window, &frame);
    screen_image image;
    bool drawn = wait_until([&] {
        image = capture_screen(frame);
        if (image.rgba.empty()) return false;
        for (const shown_text& shown : texts) {
            ink wanted = text_ink(font.font, shown.text, drawn_format(shown));
            if (std::abs(ink_in(image, shown.in(image)).height() - wanted.height()) > 2) return false;
        }
        return true;
    });
    return drawn ? image : screen_image();
}

}  // namespace

RECT shown_text::in(const screen_image& image) const {
    return after_mark ? after_first_mark(image, area) : area;
}

void expect_texts_drawn(HWND window, const std::vector<shown_text>& texts, const expected_font& font) {
    screen_image image = wait_for_texts(window, texts, font);
    ASSERT_FALSE(image.rgba.empty()) << "the texts were not drawn in the font of the scale";
    for (const shown_text& shown : texts)
        expect_text_drawn(image, shown.in(image), font, shown.text, drawn_format(shown), shown.one_line,
                          shown.field);
}

RECT in_shot(HWND window, HWND child) {
    RECT frame = {}, area = {};
    GetWindowRect(window, &frame);
    GetWindowRect(child, &area);
    OffsetRect(&area, -frame.left, -frame.top);
    return area;
}

RECT inset(RECT area, int horizontal, int vertical, uint32_t dpi) {
    InflateRect(&area, -int(horizontal * dpi / 96.0 + 0.5), -int(vertical * dpi / 96.0 + 0.5));
    return area;
}

field_line laid_out(HWND field, int line, const expected_font& font, const std::string& text) {
    field_line found;
    LRESULT start = SendMessageW(field, EM_LINEINDEX, WPARAM(line), 0);
    LRESULT length = SendMessageW(field, EM_LINELENGTH, WPARAM(start), 0);
    if (length <= 0) return found;
    found.first = short(LOWORD(SendMessageW(field, EM_POSFROMCHAR, WPARAM(start), 0)));
    found.last = short(LOWORD(SendMessageW(field, EM_POSFROMCHAR, WPARAM(start + length - 1), 0)));
    found.last_width = font.extent(text.substr(text.size() - 1)).cx;
    return found;
}

std::string without_mnemonic(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '&' && i + 1 < text.size()) i++;
        shown += text[i];
    }
    return shown;
}

double contrast_ratio(uint32_t a, uint32_t b) {
    auto luminance = [](uint32_t colour) {
        double sum = 0;
        const double weights[] = {0.0722, 0.7152, 0.2126};  // blue, green, red
        for (int i = 0; i < 3; i++) {
            double c = (colour >> (8 * i) & 0xFF) / 255.0;
            sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

text_colours colours_in(const screen_image& shot, RECT area) {
    area = within(shot, area);
    text_colours found;
    found.background = background_of(shot, area);
    found.text = found.background;
    double farthest = 1;
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++) {
            uint32_t colour = shot.colour(uint32_t(x), uint32_t(y));
            double contrast = contrast_ratio(colour, found.background);
            if (contrast > farthest) farthest = contrast, found.text = colour;
        }
    return found;
}

void expect_title_fits(HWND window, const std::string& title) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    HFONT caption = CreateFontIndirectW(&metrics.lfCaptionFont);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, caption);
    core::utf16_copy wide(title.c_str());
    SIZE size = {};
    GetTextExtentPoint32W(dc, wide, int(wide.length()), &size);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(caption);
    RECT frame = {};
    GetWindowRect(window, &frame);
    int room = frame.right - frame.left - 2 * GetSystemMetrics(SM_CXFIXEDFRAME) -
               2 * GetSystemMetrics(SM_CXSMICON) - 3 * GetSystemMetrics(SM_CXSIZE);
    EXPECT_LT(size.cx, room) << "the title is " << size.cx << " pixels wide";
}

void expect_whole_text_in_view(HWND field) {
    int lines = int(SendMessageW(field, EM_GETLINECOUNT, 0, 0));
    LRESULT first = SendMessageW(field, EM_POSFROMCHAR, 0, 0);
    if (lines > 1) {
        // Where the first two lines start: the line height, and the top of the text.
        LRESULT second =
            SendMessageW(field, EM_POSFROMCHAR, WPARAM(SendMessageW(field, EM_LINEINDEX, 1, 0)), 0);
        int top = short(HIWORD(first)), height = short(HIWORD(second)) - top;
        ASSERT_GT(height, 0);
        RECT client = {};
        GetClientRect(field, &client);
        int room = (client.bottom - top) / height;
        EXPECT_LE(lines, room) << "lines of " << height << " pixels in a field of " << client.bottom;
    }

    SendMessageW(field, WM_VSCROLL, SB_PAGEDOWN, 0);
    SendMessageW(field, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessageW(field, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the field scrolls down";
    SendMessageW(field, WM_HSCROLL, SB_PAGERIGHT, 0);
    SendMessageW(field, WM_HSCROLL, SB_RIGHT, 0);
    EXPECT_EQ(SendMessageW(field, EM_POSFROMCHAR, 0, 0), first) << "the field scrolls sideways";
}

}  // namespace driver
