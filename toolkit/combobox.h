#pragma once

#include <cstdint>

#include "toolkit/form_control.h"

namespace libvexa {
class pCombobox;
}

namespace vexa {

// A drop-down list of text entries, one of them selected, in the order they were
// added. When the user selects another entry, onChange receives its index.
class Combobox : public FormControl {
public:
    Combobox();

    // Makes the closed control width × height (96-dpi units), exactly, whatever the
    // font; the list opens below it. No bit of flags and nothing of text has a meaning.
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* text = nullptr);
    // Appends an entry (UTF-8); the first entry is selected as soon as it is added.
    void addItem(const char* text);
    // Removes every entry.
    void reset();
    // Selects the entry at row; -1 or a row without an entry selects none. Raises nothing.
    void setSelection(int32_t row);
    // The selected entry's index; -1 when none is selected.
    int32_t selection();

    Callback onChange;      // Change, param the newly selected index
    libvexa::pCombobox& p;  // owned through the Widget part

private:
    explicit Combobox(libvexa::pCombobox& platform);
};

}  // namespace vexa
