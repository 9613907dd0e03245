#pragma once

#include "core/string.h"

// Says whether a UTF-8 text fits where it is to be shown; context is the caller's.
using text_fits = bool (*)(const char* text, void* context);

// The UTF-8 line as it is when it fits; otherwise the longest form of it that does
// which keeps its first and last characters around an ellipsis ("…") in the middle,
// the start taking the odd character: "ZARVONA (Japan).gba" may become "ZARV…n).gba".
// Characters are never cut apart. Just the ellipsis when nothing more fits.
core::string fit_line(const char* line, text_fits fits, void* context);
