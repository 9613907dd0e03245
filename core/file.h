#pragma once

#include <cstdint>
#include <cstdio>

namespace core {

// How file::open opens a file. Any other value makes open fail.
enum class file_mode : uint32_t {
    read = 0,        // must exist; writes are dropped
    write = 1,       // created, or emptied if it exists; reads give 0xFF
    read_write = 2,  // must exist; content kept
    write_read = 3,  // created, or emptied if it exists
};

// One open file seen through a cache of one 4096-byte block. Files are at most
// 2 GiB - 1 bytes long; longer ones do not open.
class file {
public:
    file();
    ~file();  // closes as close() does
    file(const file&) = delete;
    file& operator=(const file&) = delete;

    // Opens a UTF-8 path. False when this file is already open (it stays as it is),
    // when the mode is out of range, or when the stream does not open.
    bool open(const char* path, file_mode mode);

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

// True when the UTF-8 path opens for reading as a file (a directory does not).
bool file_exists(const char* path);

// Writes the absolute form of a UTF-8 path into destination, which has room for
// size bytes, terminator included, and returns destination. A path that cannot be
// made absolute, whose absolute form is longer than 258 UTF-16 units, or whose UTF-8
// form does not fit gives the empty text. Nothing is written when size is 0.
char* full_path(const char* path, char* destination, uint32_t size);

// Puts source in place of target in one step, replacing an existing target, and
// waits until the change is on the disk. False when it could not; target is then as
// it was.
bool replace_file(const char* source, const char* target);

// Deletes a file; false when it could not.
bool remove_file(const char* path);

// Reads a whole file into a block from allocate_zeroed that the caller owns and
// releases with delete[]; its length goes to *length. Null, with *length untouched,
// when the file does not open, the memory cannot be had or the read falls short.
uint8_t* read_whole_file(const char* path, uint32_t* length);

// Gives the file at path exactly the given content without ever leaving it damaged:
// the bytes go to a new file beside it (path followed by ".partial"), which must reach
// the disk and read back equal, and then takes the old file's place in one step. False
// when any of this failed: the file at path is then as it was and the new file is gone.
bool rewrite_file(const char* path, const uint8_t* data, uint32_t length);

}  // namespace core
