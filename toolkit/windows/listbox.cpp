/*
 * Shows rows of text cells in a native list view in report mode. The list view holds the rows, the
 * selection and the column widths; this class keeps just the column count, which bounds the
 * splitting of cells and the loops over widths. create therefore makes the columns before it adds
 * rows. User actions and setSelection both come back through notify, which raises the public
 * events.
 */
#include "toolkit/windows/listbox.h"

#include <commctrl.h>

#include "core/string.h"
#include "core/utf.h"
#include "toolkit/list_text.h"
#include "toolkit/listbox.h"

namespace libvexa {

void pListbox::create(uint32_t flags, uint32_t width, uint32_t height, const char* header, const char* text) {
    DWORD style = WS_VISIBLE | WS_TABSTOP | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_REPORT;
    // Report mode shows a header by default, so leaving the flag out has to add a style.
    if (!(flags & vexa::Listbox::Header)) style |= LVS_NOCOLUMNHEADER;
    if (flags & vexa::Listbox::HorizontalScrollAlways) style |= WS_HSCROLL;
    if (flags & vexa::Listbox::VerticalScrollAlways) style |= WS_VSCROLL;
    createNative(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr, style, width, height);
    useDefaultFont();
    // A click anywhere on a row selects the whole row.
    SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);

    core::vector<core::string> titles;
    splitColumns(titles, header);
    // Set before any row is added, because setCells splits each row's text by this count.
    columns = titles.size();
    for (uint32_t i = 0; i < columns; i++) {
        core::utf16_copy title(titles[i].data());
        LVCOLUMNW column = {};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.pszText = title.data();
        // Column i shows cell i of every row.
        column.iSubItem = static_cast<int>(i);
        SendMessageW(hwnd, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }

    core::vector<core::string> rows;
    splitRows(rows, text);
    for (uint32_t i = 0; i < rows.size(); i++) addItem(rows[i].data());
    // Runs after the rows are in, so that their text counts towards the widths.
    autosizeColumns();
}

void pListbox::addItem(const char* text) {
    // The present item count is the index just past the last row, so the new row goes to the end.
    setCells(static_cast<int32_t>(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0)), text, true);
}

void pListbox::setItem(int32_t row, const char* text) {
    if (row < 0) return;
    setCells(row, text, false);
}

// Only cell 0 can create a row; the later cells are subitems and need a row that exists. With
// insert false, cell 0 is overwritten like the others.
void pListbox::setCells(int32_t row, const char* text, bool insert) {
    core::vector<core::string> cells;
    splitCells(cells, text, columns);
    for (uint32_t i = 0; i < cells.size(); i++) {
        core::utf16_copy cell(cells[i].data());
        LVITEMW item = {};
        item.iItem = row;
        item.iSubItem = static_cast<int>(i);
        item.pszText = cell.data();
        if (insert && i == 0) {
            item.mask = LVIF_TEXT;
            // The list returns the index the row really got, and the remaining cells are written
            // there.
            row =
                static_cast<int32_t>(SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            // A failed insertion returns -1, and LVM_SETITEMTEXTW must not be sent for a row that
            // was not made.
            if (row < 0) return;
        } else {
            SendMessageW(hwnd, LVM_SETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&item));
        }
    }
}

void pListbox::reset() {
    // Only rows go; the columns and their widths stay.
    SendMessageW(hwnd, LVM_DELETEALLITEMS, 0, 0);
}

void pListbox::setSelection(int32_t row) {
    // The row -1 would stand for every row.
    if (row < 0 || row >= SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0)) return;
    LVITEMW item = {};
    // Focus is set before selection because notify wants both: the first message leaves a newly
    // chosen row focused but not selected, and the second completes the pair.
    item.state = item.stateMask = LVIS_FOCUSED;
    SendMessageW(hwnd, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    // Single selection: selecting this row deselects any other, and the list's own
    // change notification raises Change.
    item.state = item.stateMask = LVIS_SELECTED;
    SendMessageW(hwnd, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
}

int32_t pListbox::selection() {
    // Searching from -1 starts at the first row; the result is -1 when nothing is selected.
    return static_cast<int32_t>(SendMessageW(hwnd, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void pListbox::setColumnWidth(uint32_t column, uint32_t width) {
    // Only the low 16 bits of width count, so 65636 acts as 100.
    int32_t native = scaled(static_cast<int32_t>(width & 0xFFFF), dpi);
    SendMessageW(hwnd, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(native & 0xFFFF, 0));
}

void pListbox::place(int32_t x, int32_t y, uint32_t dpi) {
    // Saved first, since the base place overwrites this->dpi.
    uint32_t before = this->dpi;
    pFormControl::place(x, y, dpi);
    if (dpi == before) return;
    // Widths set by the program and by autosizing alike scale with the text.
    for (uint32_t i = 0; i < columns; i++) {
        int32_t width = static_cast<int32_t>(SendMessageW(hwnd, LVM_GETCOLUMNWIDTH, i, 0));
        // A column 150 pixels wide at 144 dpi is 100 units, and becomes 200 pixels at 192 dpi.
        int32_t native = scaled(unscaled(width, before), dpi);
        SendMessageW(hwnd, LVM_SETCOLUMNWIDTH, i, MAKELPARAM(native & 0xFFFF, 0));
    }
}

void pListbox::autosizeColumns() {
    for (uint32_t i = 0; i < columns; i++) {
        // Fits the wider of header and cells; the last column instead fills the width that
        // remains.
        SendMessageW(hwnd, LVM_SETCOLUMNWIDTH, i, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
    }
}

bool pListbox::rowHas(int32_t row, UINT state) {
    // The guard keeps -1, which a list view uses for no particular item, from being queried.
    return row >= 0 && SendMessageW(hwnd, LVM_GETITEMSTATE, WPARAM(row), state) != 0;
}

void pListbox::notify(LPARAM message) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(message);
    // Only the list itself sends what is read below as a list-view record.
    if (!header || header->hwndFrom != hwnd) return;
    if (header->code == LVN_ITEMCHANGED) {
        const NMLISTVIEW& change = *reinterpret_cast<const NMLISTVIEW*>(header);
        if (!(change.uChanged & LVIF_STATE)) return;
        // Moving from row 2 to row 5 also reports row 2 losing its state. Row 2 fails this test,
        // so Change comes from the row that now holds both focus and selection.
        if (!rowHas(change.iItem, LVIS_FOCUSED) || !rowHas(change.iItem, LVIS_SELECTED)) return;
        vexa::raise(self->onChange, vexa::EventType::Change, static_cast<uint32_t>(selection()), *self);
    } else if (header->code == LVN_ITEMACTIVATE) {
        // Without a selected row the -1 would arrive as 4294967295.
        vexa::raise(self->onActivate, vexa::EventType::Activate, static_cast<uint32_t>(selection()), *self);
    }
}

}  // namespace libvexa
