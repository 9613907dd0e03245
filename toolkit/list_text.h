#pragma once

#include <cstdint>

#include "core/string.h"

namespace libvexa {

// The texts a list view is made from. Texts are UTF-8; a null text counts as empty.

// The column titles of a header text, the pieces between tabs: there is always at
// least one column, so an empty header gives one column with an empty title.
void splitColumns(core::vector<core::string>& titles, const char* header);

// The rows of a list's initial text, the pieces between line feeds; an empty text
// gives no row at all.
void splitRows(core::vector<core::string>& rows, const char* text);

// The cells of a row text, the pieces between tabs, cell i for column i. Cells beyond
// the last of columns columns are dropped.
void splitCells(core::vector<core::string>& cells, const char* row, uint32_t columns);

}  // namespace libvexa
