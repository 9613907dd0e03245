#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <memory>
#include <new>

#include "core/file.h"
#include "core/file_system.h"
#include "core/long_path.h"
#include "core/utf.h"

namespace core {

namespace {

// The absolute form of a UTF-16 path as Windows makes it, or null when it cannot be
// made or is longer than longest_path_units; its length in units goes to *length.
std::unique_ptr<wchar_t[]> absolute_wide(const wchar_t* path, DWORD* length) {
    if (!path[0]) return nullptr;
    // The first call asks for the room, terminator included; the current directory
    // may change in between, so the second is checked again.
    DWORD room = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (room == 0 || room > longest_path_units + 1) return nullptr;
    std::unique_ptr<wchar_t[]> full(new (std::nothrow) wchar_t[room]());
    if (!full) return nullptr;
    DWORD written = GetFullPathNameW(path, room, full.get(), nullptr);
    if (written == 0 || written >= room) return nullptr;
    *length = written;
    return full;
}

// A UTF-8 path in the UTF-16 form to hand to Windows: as given while its absolute form
// is short, and that absolute form as a "\\?\" path once it is long, since otherwise
// Windows refuses paths from 260 units on.
class native_path {
public:
    explicit native_path(const char* path) : given(path) {
        DWORD length = 0;
        std::unique_ptr<wchar_t[]> full = absolute_wide(given, &length);
        if (full && length >= long_path_units) {
            extended.reset(new (std::nothrow) utf16_copy(extended_length_path(utf8_copy(full.get())).data()));
        }
    }
    operator const wchar_t*() const { return extended ? extended->data() : given.data(); }

private:
    utf16_copy given;
    std::unique_ptr<utf16_copy> extended;
};

}  // namespace

FILE* open_stream(const char* path, const char* mode) {
    return _wfopen(native_path(path), utf16_copy(mode));
}

FILE* create_stream(const char* path, create_result* result) {
    *result = create_result::failed;
    native_path name(path);
    // CREATE_NEW: a name that exists is never opened.
    HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) *result = create_result::name_taken;
        return nullptr;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        DeleteFileW(name);  // made just now, by this call
        return nullptr;
    }
    FILE* stream = _fdopen(descriptor, "w+b");
    if (!stream) {
        _close(descriptor);
        DeleteFileW(name);
        return nullptr;
    }
    *result = create_result::created;
    return stream;
}

bool commit_stream(FILE* stream) {
    return fflush(stream) == 0 && _commit(_fileno(stream)) == 0;
}

bool stream_on_disk(FILE* stream) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

const char* file_name_part(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++) {
        if (*p == '\\' || *p == '/') name = p + 1;
    }
    return name;
}

string full_path(const char* path) {
    DWORD length = 0;
    std::unique_ptr<wchar_t[]> full = absolute_wide(utf16_copy(path), &length);
    return string(full ? utf8_copy(full.get()).data() : "");
}

bool replace_file(const char* source, const char* target) {
    return MoveFileExW(native_path(source), native_path(target),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

create_result move_to_new_name(const char* source, const char* target) {
    // Without MOVEFILE_REPLACE_EXISTING the move is refused whenever the target exists.
    if (MoveFileExW(native_path(source), native_path(target), MOVEFILE_WRITE_THROUGH)) {
        return create_result::created;
    }
    return path_taken(target) ? create_result::name_taken : create_result::failed;
}

bool path_taken(const char* path) {
    // The attributes of a link itself, not of where it leads: a dangling link has them too.
    if (GetFileAttributesW(native_path(path)) != INVALID_FILE_ATTRIBUTES) return true;
    DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool remove_file(const char* path) {
    return DeleteFileW(native_path(path)) != 0;
}

}  // namespace core
