#pragma once

#include <cstdint>

#include "toolkit/edit_text.h"
#include "toolkit/form_control.h"

namespace libvexa {
class pEditbox;
}

namespace vexa {

// A text field, single-line (a tab stop) or multi-line (takes Enter as text, no tab
// stop), editable or read-only. A read-only field is a tab stop, single- or multi-line:
// the player reaches its text with the keyboard, selects and copies it, and a screen
// reader reads it; a multi-line one leaves Tab, Enter and Escape to its window. Its line
// ends are CR LF inside and LF to the application. onChange receives Change with param
// 0 whenever its text changes.
class Editbox : public FormControl {
public:
    // The create flags (edit_text.h), as members of the class.
    static constexpr uint32_t Multiline = EditboxFlags::Multiline;
    static constexpr uint32_t Readonly = EditboxFlags::Readonly;
    static constexpr uint32_t HorizontalScrollAlways = EditboxFlags::HorizontalScrollAlways;
    static constexpr uint32_t HorizontalScrollNever = EditboxFlags::HorizontalScrollNever;
    static constexpr uint32_t VerticalScrollAlways = EditboxFlags::VerticalScrollAlways;
    static constexpr uint32_t VerticalScrollNever = EditboxFlags::VerticalScrollNever;

    Editbox();

    // Makes the native field, visible, sunken, at (0, 0) under the toolkit's hidden
    // parent until a window attaches it, then sets the text (UTF-8, null counts as empty).
    void create(uint32_t flags, uint32_t width, uint32_t height, const char* text);
    // Any of CR LF, LF or CR-less text; every line end shows as a line break.
    void setText(const char* text);
    // Stores the text as UTF-8 with LF line ends in buffer, a block of capacity bytes:
    // at most capacity - 1 bytes, cut before a character that does not fit whole, and
    // a terminator. Returns the bytes stored before the terminator. Capacity 0 stores
    // nothing and returns 0.
    uint32_t text(char* buffer, uint32_t capacity);

    Callback onChange;
    libvexa::pEditbox& p;  // owned through the Widget part

private:
    explicit Editbox(libvexa::pEditbox& platform);
};

}  // namespace vexa
