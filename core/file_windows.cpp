#include <windows.h>

#include <io.h>
#include <stdlib.h>

#include "core/file.h"
#include "core/file_system.h"

namespace core {

FILE* open_stream(const char* path, const char* mode) {
    utf16_copy wide_path(path);
    utf16_copy wide_mode(mode);
    return _wfopen(wide_path, wide_mode);
}

bool commit_stream(FILE* stream) {
    return fflush(stream) == 0 && _commit(_fileno(stream)) == 0;
}

void absolute_path(const char* path, utf16_char* buffer) {
    _wfullpath(buffer, utf16_copy(path), absolute_path_units);
}

bool replace_file(const char* source, const char* target) {
    return MoveFileExW(utf16_copy(source), utf16_copy(target),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool remove_file(const char* path) {
    return DeleteFileW(utf16_copy(path)) != 0;
}

}  // namespace core
