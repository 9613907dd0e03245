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

// What making a new file did (file::create, write_new_file, move_to_new_name).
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
    // when the mode is out of range, or when the stream does not open.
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

    // True while the file is open and is a file on a disk, not a device such as NUL,
    // CON or /dev/null.
    bool on_disk() const;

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

// True when the UTF-8 path opens for reading as a file on a disk (a directory or a
// device does not).
bool file_exists(const char* path);

// The absolute form of a UTF-8 path, made against the current directory, "." and ".."
// resolved. The empty text when the path cannot be made absolute or its absolute form
// is longer than longest_path_units UTF-16 units.
string full_path(const char* path);

// Puts source in place of target in one step, replacing an existing target, and
// waits until the change is on the disk. False when it could not; target is then as
// it was.
bool replace_file(const char* source, const char* target);

// Moves the file source to target, which must be a name nothing has yet: never
// replaces anything, also not something that appears while this runs, and waits
// until the move is on the disk. created when source now has that name; name_taken
// when anything had it (left alone, source kept); failed otherwise (source kept).
create_result move_to_new_name(const char* source, const char* target);

// True when anything has this UTF-8 path: a file, a folder, a link (also one that
// leads nowhere) or a device; also when the system cannot tell that nothing has it.
bool path_taken(const char* path);

// Deletes a file; false when it could not.
bool remove_file(const char* path);

// Reads a whole file into a block from allocate_zeroed that the caller owns and
// releases with delete[]; its length goes to *length. Null, with *length untouched,
// when the file does not open, is a device, the memory cannot be had or the read falls
// short.
uint8_t* read_whole_file(const char* path, uint32_t* length);

// Gives the file at path exactly the given content without ever leaving it damaged or
// touching any other file: the bytes go to a temporary file made new beside it, which
// must reach the disk and read back equal, and then takes the old file's place in one
// step (a missing file is made). False when any of this failed: the file at path is
// then as it was and the temporary file is gone.
//
// The temporary file's name is path followed by "." eight lower-case hex digits and
// ".tmp" ("rom.gba" -> "rom.gba.3f09a1c2.tmp"); a file name that would grow past 255
// bytes that way is cut short before them. It is in the same folder, so that the final
// move stays on one volume, and is made only where no file of that name exists; a name
// that is taken is left alone and another one tried.
bool rewrite_file(const char* path, const uint8_t* data, uint32_t length);

// Makes a new file at path with exactly the given content, written as rewrite_file
// writes (a temporary file beside it, on the disk, read back equal), but never in place
// of anything: the final move gives the temporary file the name only while nothing has
// it. created when the file is there; name_taken when anything had the name, also when
// it appeared during the write; failed otherwise. On any result but created nothing is
// left of the attempt.
create_result write_new_file(const char* path, const uint8_t* data, uint32_t length);

// Where the hex digits of temporary names come from: a different number at every call.
// Tests put a function of their own here to make names collide.
extern uint32_t (*temporary_name_number)();

}  // namespace core
