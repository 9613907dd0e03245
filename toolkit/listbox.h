#pragma once

#include <cstdint>

#include "toolkit/form_control.h"

namespace libvexa {
class pListbox;
}

namespace vexa {

// A list of rows of text cells under column titles (a list view in report mode), one
// row selected at a time. A row's text holds its cells separated by tabs: cell i goes
// to column i. Texts are UTF-8. Rows are kept in the order they were added.
class Listbox : public FormControl {
public:
    // create's flags.
    static constexpr uint32_t Header = 2;                  // shows the column titles
    static constexpr uint32_t HorizontalScrollAlways = 4;  // a horizontal scroll bar
    static constexpr uint32_t VerticalScrollAlways = 16;   // a vertical scroll bar

    Listbox();

    // Makes the list width × height (96-dpi units) with one column per tab-separated
    // title of header (null or empty: one untitled column), then adds the rows of text,
    // one per line (null or empty: none), and sizes the columns to their contents. The
    // columns stay for the list's whole life.
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* header = nullptr,
                const char* text = nullptr);
    // Appends a row. Cells beyond the last column are not shown; missing ones stay empty.
    void addItem(const char* text);
    // Replaces the cells the text gives of the row; cells it does not give stay.
    void setItem(int32_t row, const char* text);
    // Removes every row; the columns stay.
    void reset();
    // Selects and focuses the row, raising Change; a row index without a row changes nothing.
    void setSelection(int32_t row);
    // The selected row, -1 when none is.
    int32_t selection();
    // In 96-dpi units, as every width.
    void setColumnWidth(uint32_t column, uint32_t width);
    // Makes each column as wide as the widest of its title and its cells.
    void autosizeColumns();

    Callback onChange;     // Change, param the newly selected row
    Callback onActivate;   // Activate (double click on a row), param the selected row
    libvexa::pListbox& p;  // owned through the Widget part

private:
    explicit Listbox(libvexa::pListbox& platform);
};

}  // namespace vexa
