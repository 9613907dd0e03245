/*
 * Cuts the tab- and line-separated texts of a list view into titles, rows and cells.
 */
#include "toolkit/list_text.h"

namespace libvexa {

void splitColumns(core::vector<core::string>& titles, const char* header) {
    core::split(titles, "\t", header ? header : "");
}

void splitRows(core::vector<core::string>& rows, const char* text) {
    // Splitting an empty text would give one empty piece, and so a blank row; rows is emptied
    // because it may hold earlier results.
    if (!text || !*text) {
        rows.reset();
        return;
    }
    core::split(rows, "\n", text);
}

void splitCells(core::vector<core::string>& cells, const char* row, uint32_t columns) {
    core::split(cells, "\t", row ? row : "");
    // Shortens but never pads: with 3 columns, 5 cells become 3 while 2 stay 2.
    if (cells.size() > columns) cells.resize(columns);
}

}  // namespace libvexa
