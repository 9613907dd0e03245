#pragma once

#include <cstdint>

#include "core/string.h"

// The text rules of long Windows paths, which need no Windows: the file layer hands
// Windows the "\\?\" form of a path once the path is long, since without it many calls
// refuse paths of 260 UTF-16 units or more.

namespace core {

// A path of this many UTF-16 units or more is long: from here on some Windows calls
// refuse it (260 for files, 248 for folders, terminator included).
constexpr uint32_t long_path_units = 248;

// The "\\?\" form of an absolute Windows path in UTF-8, with which Windows takes the
// path as it is, up to 32,767 units: "C:\roms\a.gba" becomes "\\?\C:\roms\a.gba", and
// "\\server\share\a.gba" becomes "\\?\UNC\server\share\a.gba". The path must already
// be absolute, with "\" separators and no "." or ".." names, as the system's full-path
// function makes it. A path already in the "\\?\" or the device namespace ("\\.\"),
// and a path of any other form, comes back unchanged.
string extended_length_path(const char* absolute);

}  // namespace core
