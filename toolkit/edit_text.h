#pragma once

#include <cstdint>

#include "core/string.h"

// The logic of the edit box that needs no Windows: its window styles and the line
// ends between the application's texts (LF) and the control's (CR LF).

namespace vexa {

// The Editbox create flags. Bit 0 has no meaning.
struct EditboxFlags {
    static constexpr uint32_t Multiline = 2;               // several lines, takes Enter, no tab stop
    static constexpr uint32_t Readonly = 4;                // shown, not editable, a tab stop
    static constexpr uint32_t HorizontalScrollAlways = 8;  // a horizontal scroll bar
    static constexpr uint32_t HorizontalScrollNever = 16;  // no horizontal scrolling: lines wrap
    static constexpr uint32_t VerticalScrollAlways = 32;   // a vertical scroll bar
    static constexpr uint32_t VerticalScrollNever = 64;    // no vertical scrolling
};

// The window style of an EDIT control made with flags: WS_CHILD | WS_VISIBLE, then
// ES_MULTILINE | ES_WANTRETURN or WS_TABSTOP, ES_READONLY with WS_TABSTOP (a text that
// is there to be read is reached by the keyboard, also on several lines), WS_HSCROLL or
// ES_AUTOHSCROLL (neither with HorizontalScrollNever alone), WS_VSCROLL or ES_AUTOVSCROLL
// likewise.
uint32_t editboxStyle(uint32_t flags);

// The text as the control holds it: every CR dropped, then every LF made CR LF,
// whatever line ends the caller used. Null counts as empty.
core::string editboxTextForControl(const char* text);

// Stores the control's text (UTF-8, null counts as empty) in buffer, a block of
// capacity bytes, with every CR dropped so that CR LF reads as LF: at most
// capacity - 1 bytes and a terminator, cut before a character that does not fit
// whole. Returns the bytes stored before the terminator. With capacity 0 nothing is
// written and the result is 0.
uint32_t editboxTextFromControl(char* buffer, uint32_t capacity, const char* controlText);

}  // namespace vexa
