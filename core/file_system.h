#pragma once

#include <cstdint>
#include <cstdio>

#include "core/file.h"
#include "core/string.h"

// The platform layer under file.h: C streams on UTF-8 paths. Implemented once for
// Windows and once for POSIX systems, which also implement full_path, path_taken and
// remove_file of file.h.

namespace core {

// Opens path with a C stream mode ("rb", "wb+", "rb+") when it is a file on a disk. Null
// for anything else (a folder, a device, a pipe), which is refused without waiting on
// it and, for "wb+", before anything is emptied.
FILE* open_stream(const char* path, const char* mode);

// Makes a new file at path, exclusively, and opens it for reading and writing in binary.
// Null, with *result saying why, when it was not made: name_taken only when the system
// says that something of that name exists, which stays as it is.
FILE* create_stream(const char* path, create_result* result);

// Flushes the stream and waits, through disk_io.sync, until its data is on the disk.
// False on failure.
bool commit_stream(FILE* stream);

// Moves the stream to offset, which may lie past 4 GiB. False on failure.
bool seek_stream(FILE* stream, uint64_t offset);

// The length of the open file in bytes; false when the system cannot tell.
bool stream_length(FILE* stream, uint64_t* length);

// The file that the safe write fills before it names it.
struct temporary_file {
    FILE* stream = nullptr;      // open for reading and writing; owned
    string name;                 // empty while the file has no name at all
    bool self_removing = false;  // the system deletes it should the process end before it is placed
};

// Makes the temporary file of the safe write in the folder of target: where the system
// has them, one that no other program sees and that vanishes with the process; otherwise
// a new file named temporary_name(target), never one that exists. Either way the file is
// held (POSIX: locked; Windows: open, which keeps out an opener that shares nothing) so
// that remove_abandoned leaves it alone while this process lives. False when none could
// be made.
bool create_temporary(const char* target, temporary_file& temporary);

// Gives the complete temporary file target's name. With replace, whatever file has that
// name is replaced in one step (under Windows keeping that file's attributes, security,
// creation time and streams); without, only a name that nothing has is taken, also when
// something takes it at the last moment. created when target now names the temporary
// file; name_taken (only without replace) when something had the name; failed
// otherwise, the temporary file then still to be dropped as temporary says. The stream
// may be closed on the way (null then). Under POSIX the file first takes the owner, group
// and permissions of the file at like, when one is there.
create_result place_temporary(temporary_file& temporary, const char* target, bool replace, const char* like);

// The name of a new temporary file beside target: target followed by ".zarvona-", eight
// hex digits from temporary_name_number and ".tmp", its own name cut short first on a
// character's start when the whole would pass 255 bytes. A different name at every call.
string temporary_name(const char* target);

// The path of the file that writing path through its name changes: path itself, or,
// when it is a symbolic link, where it leads, followed link by link to a name that is no
// link (which need not exist). The empty text for links that lead in a circle or too far.
string written_path(const char* path);

// Calls each with every name in folder (UTF-8, "." and ".." left out) and context. False
// when the folder cannot be read.
bool list_folder(const char* folder, void (*each)(const char* name, void* context), void* context);

// Removes the file at path when it is a file on a disk (not a folder or a link) that no
// program holds open; the safe write holds its temporary file so (create_temporary) until
// it is placed or dropped. True when the file was removed.
bool remove_abandoned(const char* path);

// Why the last system call of this layer that failed did so, as write_failure tells it.
write_failure last_failure();

// Whether the disk that holds the folder of target has fewer than length bytes free for
// this user: what a write that failed without the system saying why (Wine's short
// writes) is then told by.
bool short_of_room(const char* target, uint32_t length);

// Gives the file at target a second name, keep, which must not exist: a hard link. False
// when the file system has none or the name could not be made.
bool link_file(const char* target, const char* keep);

// Moves the file at keep back to target, in place of whatever target names. False on failure.
bool restore_file(const char* keep, const char* target);

// How many temporary names are tried before giving up: all of them taken means
// something else is wrong.
constexpr int temporary_attempts = 100;

// The two calls through which the block cache of file.h moves its blocks, fread and
// fwrite; a test puts counting ones in their place and back again.
struct block_calls {
    size_t (*read)(void* destination, size_t size, size_t count, FILE* stream);
    size_t (*write)(const void* source, size_t size, size_t count, FILE* stream);
};
extern block_calls block_io;

// How disk_io.name names a file.
enum class naming {
    new_name,  // only while nothing has the name
    replace,   // in place of the file that has it
};

// The system calls by which the safe write puts its file on the disk and names it, each
// one call of the system's (or the nearest it has), without checks of its own. A test puts recording
// or meddling ones in their place and back again. Both return 0 or the system's error
// code (errno, or GetLastError under Windows).
struct disk_calls {
    // Opens a new file without a name in folder, for reading and writing, which vanishes
    // when it is closed unless it is named: Linux's O_TMPFILE. A descriptor, or -1 with
    // errno set; under Windows, which has no such files, always -1.
    int (*make_unnamed)(const char* folder);
    // Waits until what was written through descriptor is on the disk: fsync, also of a
    // folder; _commit under Windows.
    int (*sync)(int descriptor);
    // Gives the file called from (null when it has no name), open as descriptor (-1 once
    // it is closed), the name to: POSIX link or rename; under Windows a rename through
    // the handle while the file is open, otherwise MoveFileExW, or ReplaceFileW, which
    // takes only a closed file.
    int (*name)(int descriptor, const char* from, const char* to, naming how);
    // Sets (deleted) or clears the mark by which the system deletes the file open as
    // descriptor once it is closed: FileDispositionInfo under Windows. POSIX systems,
    // whose temporary files have no name instead, refuse it (ENOSYS).
    int (*mark)(int descriptor, bool deleted);
};
extern disk_calls disk_io;

}  // namespace core
