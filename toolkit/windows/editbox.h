#pragma once

#include <cstdint>

#include "toolkit/windows/form_control.h"

namespace vexa {
class Editbox;
}

namespace libvexa {

class pEditbox : public pFormControl {
public:
    // Leaves the native field to its own keys again: it outlives this object.
    ~pEditbox() override;

    // An "EDIT" with a sunken edge and the style editboxStyle(flags). A read-only
    // multi-line field leaves Tab, Enter and Escape to its window.
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* text);
    void setText(const char* text);
    uint32_t text(char* buffer, uint32_t capacity);
    // WM_COMMAND from the field: EN_CHANGE raises Change, other codes nothing.
    void command(uint32_t notification);

    vexa::Editbox* self = nullptr;  // not owned
};

}  // namespace libvexa
