#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include <cstring>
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

// The handle under a stream.
HANDLE handle_of(FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// Sets or clears the mark by which Windows deletes the file when its last handle closes.
bool mark_for_deletion(HANDLE handle, bool deleted) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = deleted;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

int make_unnamed(const char*) {
    errno = ENOSYS;
    return -1;
}

int sync_descriptor(int descriptor) {
    return _commit(descriptor) == 0 ? 0 : static_cast<int>(GetLastError());
}

// Renames the file open as handle to the UTF-16 path to, which must be absolute.
int rename_handle(HANDLE handle, const wchar_t* to, bool replace) {
    size_t units = wcslen(to);
    size_t bytes = sizeof(FILE_RENAME_INFO) + units * sizeof(wchar_t);
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bytes]());
    if (!block) return ERROR_NOT_ENOUGH_MEMORY;
    FILE_RENAME_INFO* info = reinterpret_cast<FILE_RENAME_INFO*>(block.get());
    info->ReplaceIfExists = replace;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(units * sizeof(wchar_t));
    memcpy(info->FileName, to, units * sizeof(wchar_t));
    if (SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(bytes))) return 0;
    return static_cast<int>(GetLastError());
}

int name_file(int descriptor, const char* from, const char* to, naming how) {
    native_path target(to);
    if (how == naming::replace) {
        // Only a file is replaced by a file, as Windows' own ReplaceFileW refuses a folder
        // (Wine's would move it aside).
        DWORD attributes = GetFileAttributesW(target);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return ERROR_ACCESS_DENIED;
        }
        if (descriptor >= 0) {
            DWORD length = 0;
            std::unique_ptr<wchar_t[]> absolute = absolute_wide(target, &length);
            if (!absolute) return ERROR_INVALID_NAME;
            return rename_handle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), absolute.get(), true);
        }
        // Keeps what the replaced file carries: attributes, security, creation time, streams.
        if (ReplaceFileW(target, native_path(from), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                         nullptr)) {
            return 0;
        }
        return static_cast<int>(GetLastError());
    }
    if (descriptor >= 0) {
        DWORD length = 0;
        std::unique_ptr<wchar_t[]> absolute = absolute_wide(target, &length);
        if (!absolute) return ERROR_INVALID_NAME;
        int error =
            rename_handle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), absolute.get(), false);
        if (error == 0 || error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return error;
    }
    // A closed file, or a system that takes no such path through the handle, is renamed
    // by name, which refuses a name in use as well.
    if (MoveFileExW(native_path(from), target, 0)) return 0;
    return static_cast<int>(GetLastError());
}

// Wine's ReplaceFileW moves the old file aside before it moves the new one in, so a process
// killed in between leaves nothing under the old name; nor does it keep any of what
// ReplaceFileW is there to keep. Under Wine the new file is renamed over the old one
// through its handle instead, in one step.
bool wine_replaces_in_two_steps() {
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

bool name_exists_error(int error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

int mark_descriptor(int descriptor, bool deleted) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    return mark_for_deletion(handle, deleted) ? 0 : static_cast<int>(GetLastError());
}

}  // namespace

disk_calls disk_io = {make_unnamed, sync_descriptor, name_file, mark_descriptor};

FILE* open_stream(const char* path, const char* mode) {
    FILE* stream = _wfopen(native_path(path), utf16_copy(mode));
    if (!stream) return nullptr;
    if (GetFileType(handle_of(stream)) != FILE_TYPE_DISK) {
        fclose(stream);
        return nullptr;
    }
    return stream;
}

namespace {

// A stream on a handle that CreateFileW made, or null with the handle closed.
FILE* stream_on(HANDLE handle) {
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE* stream = _fdopen(descriptor, "w+b");
    if (!stream) _close(descriptor);
    return stream;
}

}  // namespace

FILE* create_stream(const char* path, create_result* result) {
    *result = create_result::failed;
    native_path name(path);
    // CREATE_NEW: a name that exists is never opened.
    HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (name_exists_error(static_cast<int>(GetLastError()))) *result = create_result::name_taken;
        return nullptr;
    }
    FILE* stream = stream_on(handle);
    if (!stream) {
        DeleteFileW(name);  // made just now, by this call
        return nullptr;
    }
    *result = create_result::created;
    return stream;
}

bool commit_stream(FILE* stream) {
    return fflush(stream) == 0 && disk_io.sync(_fileno(stream)) == 0;
}

bool seek_stream(FILE* stream, uint64_t offset) {
    return offset <= static_cast<uint64_t>(INT64_MAX) &&
           _fseeki64(stream, static_cast<int64_t>(offset), SEEK_SET) == 0;
}

bool stream_length(FILE* stream, uint64_t* length) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_of(stream), &size) || size.QuadPart < 0) return false;
    *length = static_cast<uint64_t>(size.QuadPart);
    return true;
}

bool create_temporary(const char* target, temporary_file& temporary) {
    for (int attempt = 0; attempt < temporary_attempts; attempt++) {
        string name = temporary_name(target);
        native_path wide(name.data());
        // DELETE access for the mark and the rename through the handle; shared for deletion
        // so that a rename by name can still move it while it is open.
        HANDLE handle =
            CreateFileW(wide, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (name_exists_error(static_cast<int>(GetLastError()))) continue;
            return false;
        }
        // Marked at once: from here on Windows deletes it should the process end. Until
        // then a kill leaves it, empty, for the next job to remove.
        temporary.stream = stream_on(handle);
        if (!temporary.stream) {
            DeleteFileW(wide);
            return false;
        }
        bool marked = disk_io.mark(_fileno(temporary.stream), true) == 0;
        temporary.name = name;
        temporary.self_removing = marked;
        return true;
    }
    return false;
}

create_result place_temporary(temporary_file& temporary, const char* target, bool replace, const char*) {
    int descriptor = _fileno(temporary.stream);
    // The file must outlive its handle from here on; it is marked again, or deleted by
    // name, if it stays unplaced.
    if (temporary.self_removing && disk_io.mark(descriptor, false) != 0) return create_result::failed;
    const char* name = temporary.name.data();
    if (!replace || !path_taken(target)) {
        int error = disk_io.name(descriptor, name, target, naming::new_name);
        if (error == 0) return create_result::created;
        if (!replace || !name_exists_error(error)) {
            if (temporary.self_removing) disk_io.mark(descriptor, true);
            return name_exists_error(error) ? create_result::name_taken : create_result::failed;
        }
    }
    if (wine_replaces_in_two_steps()) {
        int error = disk_io.name(descriptor, name, target, naming::replace);
        if (error == 0) return create_result::created;
        if (temporary.self_removing) disk_io.mark(descriptor, true);
        return create_result::failed;
    }
    // ReplaceFileW takes the new file only once it is closed.
    temporary.self_removing = false;
    fclose(temporary.stream);
    temporary.stream = nullptr;
    if (disk_io.name(-1, name, target, naming::replace) == 0) return create_result::created;
    if (!path_taken(target) && path_taken(name)) {
        // ReplaceFileW can fail after the replaced file is gone, leaving the new content
        // under the temporary name: it is all there is, so it takes the name.
        if (disk_io.name(-1, name, target, naming::new_name) == 0) return create_result::created;
        temporary.name = "";  // kept where it is: the only copy left
    }
    return create_result::failed;
}

string full_path(const char* path) {
    DWORD length = 0;
    std::unique_ptr<wchar_t[]> full = absolute_wide(utf16_copy(path), &length);
    return string(full ? utf8_copy(full.get()).data() : "");
}

string written_path(const char* path) {
    native_path name(path);
    DWORD attributes = GetFileAttributesW(name);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return string(path);
    }
    // Opened through its links, the file tells its own path. A link that leads nowhere
    // cannot be written through.
    HANDLE handle = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return string("");
    DWORD units = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    std::unique_ptr<wchar_t[]> final_name(units ? new (std::nothrow) wchar_t[units + 1]() : nullptr);
    bool got = final_name && GetFinalPathNameByHandleW(handle, final_name.get(), units + 1,
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS) <= units;
    CloseHandle(handle);
    if (!got) return string("");
    return string(utf8_copy(final_name.get()).data());
}

bool list_folder(const char* folder, void (*each)(const char* name, void* context), void* context) {
    string pattern(folder);
    if (pattern.length() > 0 && pattern[pattern.length() - 1] != '\\' &&
        pattern[pattern.length() - 1] != '/') {
        pattern.append("\\");
    }
    pattern.append("*");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(native_path(pattern.data()), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) {
            each(utf8_copy(found.cFileName).data(), context);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

bool remove_abandoned(const char* path) {
    // Sharing nothing: while any program has the file open, it does not open.
    HANDLE handle = CreateFileW(native_path(path), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    bool removed =
        GetFileInformationByHandle(handle, &information) &&
        !(information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        mark_for_deletion(handle, true);
    CloseHandle(handle);
    return removed;
}

bool path_taken(const char* path) {
    // The attributes of a link itself, not of where it leads: a dangling link has them too.
    if (GetFileAttributesW(native_path(path)) != INVALID_FILE_ATTRIBUTES) return true;
    // A file in use by the system (a page file) is there all the same.
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool remove_file(const char* path) {
    return DeleteFileW(native_path(path)) != 0;
}

write_failure last_failure() {
    switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return write_failure::no_space;
    case ERROR_WRITE_PROTECT: return write_failure::read_only;
    case ERROR_ACCESS_DENIED: return write_failure::no_permission;
    // The run time calls a file another program holds a denied access.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return write_failure::other;
    default: break;
    }
    // The C run time's own calls set errno alone.
    switch (errno) {
    case ENOSPC: return write_failure::no_space;
    case EROFS: return write_failure::read_only;
    case EACCES:
    case EPERM: return write_failure::no_permission;
    default: return write_failure::other;
    }
}

bool short_of_room(const char* target, uint32_t length) {
    string folder(target);
    const char* name = target + strlen(target);
    while (name > target && name[-1] != '\\' && name[-1] != '/') name--;
    folder[static_cast<uint32_t>(name - target)] = 0;
    ULARGE_INTEGER free_bytes;
    if (!GetDiskFreeSpaceExW(native_path(folder.length() ? folder.data() : "."), &free_bytes, nullptr,
                             nullptr)) {
        return false;
    }
    return free_bytes.QuadPart < length;
}

bool link_file(const char* target, const char* keep) {
    return CreateHardLinkW(native_path(keep), native_path(target), nullptr) != 0;
}

bool restore_file(const char* keep, const char* target) {
    return MoveFileExW(native_path(keep), native_path(target), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace core
