#include "toolkit/edit_text.h"

namespace vexa {

namespace {

// Window and edit control style bits, as Windows defines them.
constexpr uint32_t childStyle = 0x40000000;     // WS_CHILD
constexpr uint32_t visibleStyle = 0x10000000;   // WS_VISIBLE
constexpr uint32_t tabStopStyle = 0x00010000;   // WS_TABSTOP
constexpr uint32_t horizontalBar = 0x00100000;  // WS_HSCROLL
constexpr uint32_t verticalBar = 0x00200000;    // WS_VSCROLL
constexpr uint32_t multiline = 0x0004;          // ES_MULTILINE
constexpr uint32_t wantReturn = 0x1000;         // ES_WANTRETURN
constexpr uint32_t readonly = 0x0800;           // ES_READONLY
constexpr uint32_t autoHorizontal = 0x0080;     // ES_AUTOHSCROLL
constexpr uint32_t autoVertical = 0x0040;       // ES_AUTOVSCROLL

// The length of the longest prefix of text[0, limit) that ends on a character
// boundary: a lead byte whose sequence would run past limit is left out with its
// continuation bytes.
uint32_t wholeCharacters(const char* text, uint32_t limit) {
    uint32_t start = limit;
    // Back up over at most three continuation bytes (10xxxxxx) to the lead byte of
    // the last sequence.
    while (start > 0 && limit - start < 3 && (static_cast<uint8_t>(text[start - 1]) & 0xC0) == 0x80) start--;
    if (start == 0) return limit;  // no lead byte: leave the bytes as they are
    uint8_t lead = static_cast<uint8_t>(text[start - 1]);
    uint32_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    uint32_t available = limit - (start - 1);
    return available < length ? start - 1 : limit;
}

}  // namespace

uint32_t editboxStyle(uint32_t flags) {
    uint32_t style = childStyle | visibleStyle;
    style |= flags & EditboxFlags::Multiline ? multiline | wantReturn : tabStopStyle;
    if (flags & EditboxFlags::Readonly) style |= readonly | tabStopStyle;
    if (flags & EditboxFlags::HorizontalScrollAlways) {
        style |= horizontalBar;
    } else if (!(flags & EditboxFlags::HorizontalScrollNever)) {
        style |= autoHorizontal;
    }
    if (flags & EditboxFlags::VerticalScrollAlways) {
        style |= verticalBar;
    } else if (!(flags & EditboxFlags::VerticalScrollNever)) {
        style |= autoVertical;
    }
    return style;
}

core::string editboxTextForControl(const char* text) {
    core::string result(text ? text : "");
    result.replace("\r", "");
    result.replace("\n", "\r\n");
    return result;
}

uint32_t editboxTextFromControl(char* buffer, uint32_t capacity, const char* controlText) {
    if (!buffer || capacity == 0) return 0;
    core::string text(controlText ? controlText : "");
    text.replace("\r", "");
    uint32_t length = text.length();
    if (length >= capacity) length = wholeCharacters(text.data(), capacity - 1);
    core::copy_limited(buffer, text.data(), length + 1);
    return length;
}

}  // namespace vexa
