#pragma once

// The rules of file names that need no Windows: where a path's own name starts, and
// which names Windows takes as a file of exactly that name.

namespace core {

// Where the last part of a path or of an archive entry's name starts: after its last
// "/" or "\" (both, as Windows reads paths and archivers write names), or the text
// itself when it has neither. Points into path (not owned).
const char* file_name_part(const char* path);

// True when name may be created as a file inside a folder on Windows and names exactly
// that file there: valid UTF-8, not empty, at most 255 UTF-16 units, without path
// separators, control characters, characters that reorder the text on screen (the
// bidirectional controls U+202A-U+202E, U+2066-U+2069, U+200E, U+200F, U+061C) or any
// of < > : " | ? *, not ending in a dot or a
// space (so neither "." nor ".."), and not a device such as CON, PRN, AUX, NUL, COM1
// to COM9 or LPT1 to LPT9, whatever its case and extension.
bool is_safe_file_name(const char* name);

// The name under which an archive entry may be created as a file in a folder: its last
// part, when the whole name keeps inside the archive's own folders ("/" and "\" both
// taken as separators: not absolute, no drive, no ".." part) and that part passes
// is_safe_file_name. Null otherwise. Points into name (not owned).
const char* entry_file_name(const char* name);

}  // namespace core
