#pragma once

// Text on the screen as a program draws it, read back from screenshots: where a text's
// ink lies, whether a control's text is drawn whole in the font of the display's scale,
// where an edit field lays out a line, whether a field shows all of its text and a
// caption all of its title. Windows only; the checks report through GoogleTest.
#include <windows.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/screenshot.h"

namespace driver {

// The font that the toolkit's controls must have at dpi: 8-point Tahoma, as high as 8
// points are on that screen (72 points to the inch), rounded. Owns the font.
struct expected_font {
    HFONT font;
    explicit expected_font(uint32_t dpi);
    ~expected_font();
    expected_font(const expected_font&) = delete;
    expected_font& operator=(const expected_font&) = delete;

    // The size of text (UTF-8) in the font, in pixels.
    SIZE extent(const std::string& text) const;
};

// Where something is drawn: the bounding box of the pixels that differ from the
// background by more than a faint edge does in some channel.
struct ink {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    int width() const { return empty() ? 0 : right - left + 1; }
    int height() const { return empty() ? 0 : bottom - top + 1; }
    void add(int x, int y);
};

// The ink inside area of the picture, against the colour most of the area has.
ink ink_in(const screen_image& shot, RECT area);

// The rectangle of a child window in a screenshot of its top-level window.
RECT in_shot(HWND window, HWND child);

// area shrunk by a margin of 96-dpi units at dpi on each side.
RECT inset(RECT area, int horizontal, int vertical, uint32_t dpi);

// Where an edit field shows a line of its text, in the field's client area: the left
// edges of its first and of its last character, as the field itself lays them out
// with its own font, and the width the font gives the last character.
struct field_line {
    int first = 0, last = 0, last_width = 0;
};

// The line of field (counted from 0) whose text is text (UTF-8), as the field lays it
// out; all 0 for an empty line.
field_line laid_out(HWND field, int line, const expected_font& font, const std::string& text);

// A text (UTF-8) that a window shows, as the control holds it, and the area of the
// window's screenshot that holds it: for a check box's text (after_mark), only what lies
// after the box's mark. A label's or a button's text is drawn without the "&" that marks
// its mnemonic; an edit field's text as it is.
// one_line: the area holds the text alone, so its ink stays clear of the area's bottom
// too; field: where an edit field puts the text's first and last character, in the
// screenshot's coordinates, which the ink must start and end at.
struct shown_text {
    RECT area;
    std::string text;
    bool one_line = true;
    const field_line* field = nullptr;
    bool after_mark = false;

    RECT in(const screen_image& image) const;
};

// Waits until the window has drawn each of the texts in its area as high as font draws
// it (the program paints in its own time), then checks each text drawn in font (its ink
// as high as the font draws it, as wide, or for an edit field where the field lays it
// out; a font made for another scale is a fifth or more off), whole, and clear of the
// area's edges.
void expect_texts_drawn(HWND window, const std::vector<shown_text>& texts, const expected_font& font);

// The text a label or button shows for text: every "&" that marks a mnemonic dropped,
// "&&" shown as "&".
std::string without_mnemonic(const std::string& text);

// The contrast ratio of two colours 0xRRGGBB as the Web Content Accessibility Guidelines
// define it, from their relative luminance: 1 for the same colour to 21 for black on
// white. Text needs 4.5 at least.
double contrast_ratio(uint32_t a, uint32_t b);

// The colours of a text in area of the picture: the background, the colour most of the
// area has, and the text's, that of its ink farthest in luminance from the background
// (the body of the letters rather than their smoothed edges).
struct text_colours {
    uint32_t text = 0, background = 0;
};
text_colours colours_in(const screen_image& shot, RECT area);

// The whole title (UTF-8) fits the window's caption: its width in the caption font,
// with the icon before it and the three caption buttons after it, is less than the
// window is wide.
void expect_title_fits(HWND window, const std::string& title);

// A multi-line edit field shows every line of its text whole, without scrolling: no
// more lines than it has room for, and none wider than it (the field does not wrap),
// so that scrolling it either way moves nothing. Scrolls the field: after any
// screenshot.
void expect_whole_text_in_view(HWND field);

}  // namespace driver
