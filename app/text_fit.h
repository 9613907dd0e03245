#pragma once

#include <cstdint>

// The width in pixels of a UTF-8 text where it is to be shown; context is the caller's.
using text_width = uint32_t (*)(const char* text, void* context);

// The width of the widest word of a UTF-8 text, its runs of characters between spaces
// and line feeds, each measured alone: a field that wraps at word boundaries breaks a
// word only when it is wider than its line. 0 for a text without a word.
uint32_t widest_word(const char* text, text_width width, void* context);
