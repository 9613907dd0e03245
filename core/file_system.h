#pragma once

#include <cstdio>

#include "core/file.h"

// The platform layer under file.h: C streams on UTF-8 paths. Implemented once for
// Windows and once for POSIX systems, which also implement full_path, replace_file,
// move_to_new_name, path_taken and remove_file of file.h.

namespace core {

// Opens path with a C stream mode ("rb", "wb+", "rb+"). Null when it does not open;
// a directory never opens.
FILE* open_stream(const char* path, const char* mode);

// Makes a new file at path, exclusively, and opens it for reading and writing in binary.
// Null, with *result saying why, when it was not made: name_taken when anything of that
// name exists, which stays as it is.
FILE* create_stream(const char* path, create_result* result);

// Flushes the stream and waits until its data is on the disk. False on failure.
bool commit_stream(FILE* stream);

// True when the open stream is a file on a disk, not a device.
bool stream_on_disk(FILE* stream);

// Where the file's own name starts in path: after its last separator, or path itself.
const char* file_name_part(const char* path);

// The two calls through which the block cache of file.h moves its blocks, fread and
// fwrite; a test puts counting ones in their place and back again.
struct block_calls {
    size_t (*read)(void* destination, size_t size, size_t count, FILE* stream);
    size_t (*write)(const void* source, size_t size, size_t count, FILE* stream);
};
extern block_calls block_io;

}  // namespace core
