#pragma once

#include <windows.h>

#include <cstdint>

#include "toolkit/windows/form_control.h"

namespace vexa {
class Combobox;
}

namespace libvexa {

class pCombobox : public pFormControl {
public:
    void create(uint32_t width, uint32_t height);
    // Also fits the selection field again to the height, for the font of dpi.
    void place(int32_t x, int32_t y, uint32_t dpi) override;
    void addItem(const char* text);
    void reset();
    void setSelection(int32_t row);
    int32_t selection();
    // A notification of the control (WM_COMMAND) with its code.
    void command(WORD code);

    vexa::Combobox* self = nullptr;  // not owned: the public Combobox
    // The selection last reported through onChange or set by the program: a
    // notification that leaves it as it is raises nothing.
    int32_t lastSelection = 0;

private:
    int32_t windowHeight();
    // Gives the selection field the item height that makes the closed control
    // fieldHeight (96-dpi units) high at the control's dots per inch, and the opened
    // list the entries it has room for.
    void fitField();

    uint32_t fieldHeight = 0;
};

}  // namespace libvexa
