#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/file_name.h"
#include "core/file_system.h"
#include "core/utf.h"

namespace core {

namespace {

int make_unnamed(const char* folder) {
    return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
}

int sync_descriptor(int descriptor) {
    return fsync(descriptor) == 0 ? 0 : errno;
}

int name_file(int descriptor, const char* from, const char* to, naming how) {
    if (!from) {
        // An unnamed file gets its first name; link never replaces anything.
        std::string self = "/proc/self/fd/" + std::to_string(descriptor);
        return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    if (how == naming::replace) return rename(from, to) == 0 ? 0 : errno;
        // File systems without the move that refuses an existing name, and C libraries without
        // renameat2 (emscripten's), get a second name made by link, which refuses one as well,
        // and the first name removed.
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (link(from, to) != 0) return errno;
    unlink(from);
    return 0;
}

// The folder that holds path ("." for a bare name).
std::string folder_of(const char* path) {
    const char* name = file_name_part(path);
    if (name == path) return ".";
    if (name == path + 1) return "/";
    return std::string(path, name - path - 1);
}

// A new name reaches the disk with the folder that holds it.
void sync_folder_of(const char* path) {
    int handle = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return;
    disk_io.sync(handle);
    ::close(handle);
}

// A stream on a descriptor that open made, or null with the descriptor closed.
FILE* stream_on(int handle, const char* mode) {
    FILE* stream = fdopen(handle, mode);
    if (!stream) ::close(handle);
    return stream;
}

int refuse_mark(int, bool) {
    return ENOSYS;
}

}  // namespace

disk_calls disk_io = {make_unnamed, sync_descriptor, name_file, refuse_mark};

FILE* open_stream(const char* path, const char* mode) {
    bool reading = mode[0] == 'r', both = strchr(mode, '+') != nullptr;
    int flags = both ? O_RDWR : reading ? O_RDONLY : O_WRONLY;
    if (!reading) flags |= O_CREAT;
    // Not blocking: a pipe or a device would otherwise keep open waiting for the other end.
    int handle = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (handle < 0) return nullptr;
    struct stat status;
    if (fstat(handle, &status) != 0 || !S_ISREG(status.st_mode) ||
        fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK) != 0 ||
        (!reading && ftruncate(handle, 0) != 0)) {
        ::close(handle);
        return nullptr;
    }
    return stream_on(handle, reading ? (both ? "r+b" : "rb") : (both ? "w+b" : "wb"));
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
    return fflush(stream) == 0 && disk_io.sync(fileno(stream)) == 0;
}

bool seek_stream(FILE* stream, uint64_t offset) {
    return offset <= static_cast<uint64_t>(INT64_MAX) &&
           fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool stream_length(FILE* stream, uint64_t* length) {
    struct stat status;
    if (fstat(fileno(stream), &status) != 0 || status.st_size < 0) return false;
    *length = static_cast<uint64_t>(status.st_size);
    return true;
}

bool create_temporary(const char* target, temporary_file& temporary) {
    // An unnamed file in the target's folder: nothing of it remains if the process dies.
    // Locked, so that once it has a name no other job takes it for a leftover; the lock
    // goes with the process.
    int handle = disk_io.make_unnamed(folder_of(target).c_str());
    if (handle >= 0) {
        flock(handle, LOCK_EX | LOCK_NB);
        temporary.stream = stream_on(handle, "w+b");
        temporary.name = "";
        temporary.self_removing = true;
        return temporary.stream != nullptr;
    }
    // File systems without them (EOPNOTSUPP, EISDIR, EINVAL) get a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    for (int attempt = 0; attempt < temporary_attempts; attempt++) {
        string name = temporary_name(target);
        create_result result = create_result::failed;
        temporary.stream = create_stream(name.data(), &result);
        if (result == create_result::created) {
            flock(fileno(temporary.stream), LOCK_EX | LOCK_NB);
            temporary.name = name;
            temporary.self_removing = false;
            return true;
        }
        if (result == create_result::failed) return false;
    }
    return false;
}

create_result place_temporary(temporary_file& temporary, const char* target, bool replace, const char* like) {
    int descriptor = fileno(temporary.stream);
    // The replaced file's owner, group and permissions stay the file's: run as the
    // superuser on a player's ROM, the ROM stays the player's. The owner first, since
    // giving it away clears the set-user-ID bits that the mode then sets again.
    struct stat status;
    if (replace && stat(like, &status) == 0 && S_ISREG(status.st_mode)) {
        if (fchown(descriptor, status.st_uid, status.st_gid) != 0) {
            // Not the superuser: the group alone, where this user belongs to it.
            (void)!fchown(descriptor, static_cast<uid_t>(-1), status.st_gid);
        }
        fchmod(descriptor, status.st_mode & 07777);
    }
    if (temporary.name.length() == 0 && replace) {
        // An unnamed file cannot take a name that is in use: it gets a temporary name
        // first, which the rename below then moves over the target.
        for (int attempt = 0; attempt < temporary_attempts && temporary.name.length() == 0; attempt++) {
            string name = temporary_name(target);
            int error = disk_io.name(descriptor, nullptr, name.data(), naming::new_name);
            if (error == 0) {
                temporary.name = name;
                temporary.self_removing = false;
            } else if (error != EEXIST) {
                return create_result::failed;
            }
        }
        if (temporary.name.length() == 0) return create_result::failed;
    }
    const char* from = temporary.name.length() > 0 ? temporary.name.data() : nullptr;
    int error = disk_io.name(descriptor, from, target, replace ? naming::replace : naming::new_name);
    if (error != 0) return error == EEXIST ? create_result::name_taken : create_result::failed;
    sync_folder_of(target);
    return create_result::created;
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

string written_path(const char* path) {
    std::string at = path;
    // As many links as the system itself follows in one path.
    for (int hops = 0; hops < 40; hops++) {
        struct stat status;
        if (lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return string(at.c_str());
        std::vector<char> leads(static_cast<size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1);
        ssize_t length = readlink(at.c_str(), leads.data(), leads.size());
        if (length <= 0 || static_cast<size_t>(length) >= leads.size()) return string("");
        std::string next(leads.data(), static_cast<size_t>(length));
        // A relative link leads from the folder that holds it.
        if (next[0] != '/' && file_name_part(at.c_str()) != at.c_str())
            next = folder_of(at.c_str()) + "/" + next;
        at = next;
    }
    return string("");
}

bool list_folder(const char* folder, void (*each)(const char* name, void* context), void* context) {
    DIR* listing = opendir(folder);
    if (!listing) return false;
    while (const dirent* entry = readdir(listing)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) each(entry->d_name, context);
    }
    closedir(listing);
    return true;
}

bool remove_abandoned(const char* path) {
    int handle = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) return false;
    struct stat opened, named;
    // Still the file that was opened, and held by no one: its job is over.
    bool removed = fstat(handle, &opened) == 0 && S_ISREG(opened.st_mode) &&
                   flock(handle, LOCK_EX | LOCK_NB) == 0 && lstat(path, &named) == 0 &&
                   named.st_dev == opened.st_dev && named.st_ino == opened.st_ino && unlink(path) == 0;
    ::close(handle);
    return removed;
}

bool path_taken(const char* path) {
    struct stat status;
    return lstat(path, &status) == 0;
}

bool remove_file(const char* path) {
    return unlink(path) == 0;
}

write_failure last_failure() {
    switch (errno) {
    case ENOSPC:
    case EDQUOT: return write_failure::no_space;
    case EROFS: return write_failure::read_only;
    case EACCES:
    case EPERM: return write_failure::no_permission;
    default: return write_failure::other;
    }
}

bool short_of_room(const char* target, uint32_t length) {
    struct statvfs disk;
    if (statvfs(folder_of(target).c_str(), &disk) != 0) return false;
    return static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize < length;
}

bool link_file(const char* target, const char* keep) {
    return link(target, keep) == 0;
}

bool restore_file(const char* keep, const char* target) {
    return rename(keep, target) == 0;
}

}  // namespace core
