#pragma once

#include <windows.h>

#include <cstdint>

#include "toolkit/windows/form_control.h"

namespace vexa {
class Listbox;
}

namespace libvexa {

class pListbox : public pFormControl {
public:
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* header, const char* text);
    void addItem(const char* text);
    void setItem(int32_t row, const char* text);
    void reset();
    void setSelection(int32_t row);
    int32_t selection();
    // width in 96-dpi units.
    void setColumnWidth(uint32_t column, uint32_t width);
    void autosizeColumns();
    // A notification of the list (WM_NOTIFY): the message's lParam, which points to
    // what it sent.
    void notify(LPARAM message);
    // The columns keep their widths in 96-dpi units at the new dots per inch.
    void place(int32_t x, int32_t y, uint32_t dpi) override;

    vexa::Listbox* self = nullptr;  // not owned: the public Listbox
    uint32_t columns = 0;           // made by create

private:
    // Sets the cells of row from column 0 on.
    void setCells(int32_t row, const char* text, bool insert);
    bool rowHas(int32_t row, UINT state);
};

}  // namespace libvexa
