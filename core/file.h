#pragma once

#include <cstdint>
#include <cstdio>

#include "core/string.h"

namespace core {

// Files of this layer are at most this long (2 GiB - 1 bytes): longer ones do not open,
// and writes stop there.
constexpr uint32_t largest_file_size = 0x7FFFFFFF;

// The longest path Windows handles, in UTF-16 units without the terminator, and the
// room its UTF-8 form takes at most, terminator included (three bytes a unit at most).
constexpr uint32_t longest_path_units = 32767;
constexpr uint32_t longest_path_bytes = longest_path_units * 3 + 1;

// How file::open opens a file. Any other value makes open fail.
enum class file_mode : uint32_t {
    read = 0,        // must exist; writes are dropped
    write = 1,       // created, or emptied if it exists; reads give 0xFF
    read_write = 2,  // must exist; content kept
    write_read = 3,  // created, or emptied if it exists
};

// Why a write was refused, as far as the system told.
enum class write_failure : uint32_t {
    none,           // nothing was refused
    no_space,       // the disk, or this user's share of it, is full
    no_permission,  // this user may not make or change files there
    read_only,      // the file or the whole disk is read-only
    other,          // anything else: a file in use, a name too long, a read-back that differed
};

// What making a new file did (file::create, write_new_file).
enum class create_result : uint32_t {
    created,     // a new file of that name
    name_taken,  // something of that name exists (a file, a folder, a link); left alone
    failed,      // any other refusal
};

// One open file seen through a cache of one 4096-byte block. Files are at most
// largest_file_size bytes long.
class file {
public:
    file();
    ~file();  // closes as close() does
    file(const file&) = delete;
    file& operator=(const file&) = delete;

    // Opens a UTF-8 path. False when this file is already open (it stays as it is),
    // when the mode is out of range, or when the path is not a file on a disk (a folder,
    // a device or a pipe is refused without waiting on it) or does not open.
    bool open(const char* path, file_mode mode);

    // Makes a new, empty file at a UTF-8 path and opens it as write_read does. Never
    // opens, empties or replaces anything that exists. failed also when this file is
    // already open (it stays as it is).
    create_result create(const char* path);

    // Writes back a changed block and closes the stream; for the writing modes it
    // first waits until the data is on the disk. True when every stream operation
    // since open succeeded, the final write-back and close included: a short read,
    // a short write or a failed flush or close since open gives false. True when the
    // file was not open.
    bool close();

    // The file's length in bytes while it is open; 0xFFFFFFFF while it is closed.
    uint32_t size() const;

    // Reads count bytes from the current position. Bytes past the end, of a closed
    // file or of a file opened for write only read as 0xFF and do not move the position.
    void read(uint8_t* destination, uint32_t count);

    // Writes count bytes at the current position, growing the file past its end.
    // Dropped on a closed file or one opened for read.
    void write(const uint8_t* source, uint32_t count);

private:
    void attach(FILE* opened, file_mode mode, uint32_t length);
    void page_load();
    void page_flush();
    uint32_t page_length() const;

    uint8_t page[4096];
    int32_t page_offset;  // a multiple of 4096, or -1 when no block is held
    bool page_dirty;
    FILE* stream;
    uint32_t position;
    uint32_t file_size;
    file_mode mode;
    bool stream_failed;  // a stream operation since open went wrong
};

// A file on a disk read at any offset, also one of 4 GiB or more, a part at a time.
class file_reader {
public:
    file_reader() = default;
    ~file_reader();
    file_reader(const file_reader&) = delete;
    file_reader& operator=(const file_reader&) = delete;

    // Opens a UTF-8 path for reading. False, as file::open refuses, for anything but a
    // file on a disk, and when this reader is already open.
    bool open(const char* path);
    // The file's length in bytes; 0 while closed.
    uint64_t size() const { return length; }
    // Reads exactly count bytes at offset into destination; false when they could not
    // all be read.
    bool read(uint64_t offset, uint8_t* destination, uint32_t count);

private:
    FILE* stream = nullptr;  // owned
    uint64_t length = 0;
};

// True when the UTF-8 path opens for reading as a file on a disk (a folder, a device or
// a pipe does not).
bool file_exists(const char* path);

// The absolute form of a UTF-8 path, made against the current directory, "." and ".."
// resolved. The empty text when the path cannot be made absolute or its absolute form
// is longer than longest_path_units UTF-16 units.
string full_path(const char* path);

// True when the system says that something has this UTF-8 path: a file, a folder, a
// link (also one that leads nowhere) or a device. False when it says nothing has it,
// and also when it cannot tell (a name too long, a folder that cannot be read): a
// later attempt to make the file then fails on its own.
bool path_taken(const char* path);

// Deletes a file; false when it could not.
bool remove_file(const char* path);

// Reads a whole file into a block from allocate_zeroed that the caller owns and
// releases with delete[]; its length goes to *length. Null, with *length untouched,
// when the file does not open, is not a file on a disk, the memory cannot be had or the
// read falls short.
uint8_t* read_whole_file(const char* path, uint32_t* length);

// Gives the file at path exactly the given content without ever leaving it damaged or
// touching any other file: the bytes go to a temporary file made new in its folder,
// which must reach the disk and read back equal, and which then takes the old file's
// place in one step (a missing file is made). False when any of this failed: the file at
// path is then as it was and nothing is left of the attempt.
//
// A path that is a symbolic link (or a chain of them) is written through: the file it
// leads to is replaced so, in its own folder, and the link stays as it was. A file with
// other hard links is replaced under this name only: the other names keep the old bytes.
//
// Under POSIX the new file takes the replaced file's owner, group and permissions (the
// owner and group where this process may give them: as the superuser, say).
//
// Durability: the content is on the disk before it takes the name; under POSIX the
// folder is synced after the rename, so the new name survives a power cut once this
// returns. Under Windows the name is replaced with ReplaceFileW, which keeps the old
// file's attributes, security, creation time and streams; that rename is as durable as
// the file system's journal makes it, and is not forced to the disk by this call.
//
// The temporary file, where the system allows, has no name and vanishes should the
// process end (Linux's unnamed files; under Windows a file marked for deletion until the
// moment it is placed). Otherwise, and for the last steps, it is named path followed by
// ".zarvona-", eight lower-case hex digits and ".tmp" ("rom.gba" ->
// "rom.gba.zarvona-3f09a1c2.tmp"), its own name cut short first when that would pass 255
// bytes; such a name is made only where nothing of that name exists, and a name that is
// taken is left alone and another one tried. What a killed process leaves under such a
// name, remove_leftover_temporaries removes.
bool rewrite_file(const char* path, const uint8_t* data, uint32_t length);

// One file of rewrite_files and the content it is to have; neither is owned.
struct staged_file {
    const char* path;  // UTF-8
    const uint8_t* data;
    uint32_t length;
    // The file (UTF-8) whose owner, group and permissions it takes under POSIX; null for
    // the file it replaces. Under Windows the replaced file's security stays as it is.
    const char* like = nullptr;
};

// What rewrite_files did.
struct staged_result {
    bool written = false;                     // every file has its new content
    uint32_t failed = 0;                      // otherwise, the index of the file that could not be written
    write_failure why = write_failure::none;  // and why, as the system said
};

// Gives count files their contents as rewrite_file does, all of them or none: every
// file's temporary is made, written, on the disk and read back before the first is
// placed, so a disk with room for some of them only, or a folder that refuses a new
// file, leaves every file as it was. They are then placed in order. Until the last is
// placed, each one placed before keeps its former content under a second name beside it
// (a hard link, named as temporary files are), and takes it back should a later one not
// be placed; once all are placed those names go. On a file system without hard links
// that former content is not kept, and a kill between two placements loses it (what is
// left under a temporary name, remove_leftover_temporaries removes).
staged_result rewrite_files(const staged_file* files, uint32_t count);

// Whether the file at path (UTF-8) opens for writing without being changed: none when it
// does, otherwise why not (read_only where the file itself may not be written).
write_failure write_refusal(const char* path);

// Makes a new file at path with exactly the given content, written as rewrite_file
// writes (a temporary file in its folder, on the disk, read back equal), but never in
// place of anything: the file takes the name only while nothing has it, in one step.
// created when the file is there; name_taken when the system said that something had
// the name, also when it appeared during the write; failed otherwise, with *why (when
// why is not null) saying what the system refused. On any result but created nothing is
// left of the attempt.
create_result write_new_file(const char* path, const uint8_t* data, uint32_t length,
                             write_failure* why = nullptr);

// Removes what safe writes to path (rewrite_file, write_new_file) left behind when their
// process was killed in their last steps: files in the folder of the file path leads to,
// named as their temporary files are named, that no program holds open. Never anything
// else: no folder, no link, no file of another name, none that a running safe write holds.
// Returns how many files it removed.
uint32_t remove_leftover_temporaries(const char* path);

// Where the hex digits of temporary names come from: a different number at every call.
// Tests put a function of their own here to make names collide.
extern uint32_t (*temporary_name_number)();

}  // namespace core
