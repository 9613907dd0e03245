#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/file_system.h"
#include "core/utf.h"

namespace core {

FILE* open_stream(const char* path, const char* mode) {
    FILE* stream = fopen(path, mode);
    if (!stream) return nullptr;
    struct stat status;
    if (fstat(fileno(stream), &status) != 0 || S_ISDIR(status.st_mode)) {
        fclose(stream);
        return nullptr;
    }
    return stream;
}

FILE* create_stream(const char* path, create_result* result) {
    *result = create_result::failed;
    // O_EXCL: a name that exists in any form, a dangling link included, is never opened.
    int handle = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0) {
        if (errno == EEXIST) *result = create_result::name_taken;
        return nullptr;
    }
    FILE* stream = fdopen(handle, "w+b");
    if (!stream) {
        ::close(handle);
        unlink(path);  // made just now, by this call
        return nullptr;
    }
    *result = create_result::created;
    return stream;
}

bool commit_stream(FILE* stream) {
    return fflush(stream) == 0 && fsync(fileno(stream)) == 0;
}

bool stream_on_disk(FILE* stream) {
    struct stat status;
    return fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode);
}

const char* file_name_part(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Formed lexically against the current directory, as Windows does: "." and ".."
// are resolved by name and the file need not exist.
string full_path(const char* path) {
    if (!path || !*path) return string("");
    std::string whole;
    if (path[0] != '/') {
        char directory[PATH_MAX];
        if (!getcwd(directory, sizeof directory)) return string("");
        whole = directory;
        whole += '/';
    }
    whole += path;

    std::vector<std::string> names;
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = whole.find('/', start);
        if (end == std::string::npos) end = whole.size();
        std::string name = whole.substr(start, end - start);
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& name : names) result += "/" + name;
    if (result.empty()) {
        result = "/";
    } else if (whole.back() == '/') {
        result += '/';
    }
    // The same limit as under Windows, so that both behave alike.
    if (utf16_copy(result.c_str()).length() > longest_path_units) return string("");
    return string(result.c_str());
}

namespace {

// A new name reaches the disk with the directory that holds it.
void sync_directory_of(const char* path) {
    std::string directory = path;
    size_t slash = directory.rfind('/');
    directory = slash == std::string::npos ? "." : slash == 0 ? "/" : directory.substr(0, slash);
    int handle = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return;
    fsync(handle);
    ::close(handle);
}

// The move in one step that refuses an existing target; file systems without it
// (ENOSYS, EINVAL), and C libraries without renameat2 (emscripten's), get a second name
// made by link, which refuses one as well, and the first name removed.
bool move_without_replacing(const char* source, const char* target) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (link(source, target) != 0) return false;
    unlink(source);
    return true;
}

}  // namespace

bool replace_file(const char* source, const char* target) {
    if (rename(source, target) != 0) return false;
    sync_directory_of(target);
    return true;
}

create_result move_to_new_name(const char* source, const char* target) {
    if (!move_without_replacing(source, target)) {
        return path_taken(target) ? create_result::name_taken : create_result::failed;
    }
    sync_directory_of(target);
    return create_result::created;
}

bool path_taken(const char* path) {
    struct stat status;
    if (lstat(path, &status) == 0) return true;
    return errno != ENOENT;
}

bool remove_file(const char* path) {
    return unlink(path) == 0;
}

}  // namespace core
