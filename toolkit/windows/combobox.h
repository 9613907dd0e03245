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
};

}  // namespace libvexa
