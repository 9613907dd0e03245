#pragma once

#include <cstdint>

namespace vexa {

class Editbox;

// How text fits a text field, measured as the field itself draws it: in its own font,
// in the pixels of its window's display (physical pixels, not 96-dpi units).

// The width of one line of UTF-8 text in the field's font; 0 for an empty text or a
// field not yet made.
uint32_t textWidth(Editbox& field, const char* text);

// The width the field gives a line of text (its formatting rectangle, inside its margins
// and border); 0 for a field not yet made.
uint32_t lineWidth(Editbox& field);

// The height in 96-dpi units that the multi-line field needs to show lines lines of its
// text whole, one under the other from where it puts the first, border and margins
// included: its own height when it has room for them already. 0 for a field not yet made.
uint32_t heightForLines(Editbox& field, uint32_t lines);

// The width in 96-dpi units that the field needs so that a line of text pixels wide
// (textWidth) fits its formatting rectangle, border and margins included: its own width
// when it has room for it already. 0 for a field not yet made.
uint32_t widthForLine(Editbox& field, uint32_t pixels);

// The number of lines the multi-line field shows its text in, where it wraps the text
// itself; 0 for a field not yet made.
uint32_t lineCount(Editbox& field);

}  // namespace vexa
