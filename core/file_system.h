#pragma once

#include <cstdio>

#include "core/utf.h"

// The platform layer under file.h: C streams and absolute paths on UTF-8 paths.
// Implemented once for Windows and once for POSIX systems.

namespace core {

// Opens path with a C stream mode ("rb", "wb+", "rb+"). Null when it does not open;
// a directory never opens.
FILE* open_stream(const char* path, const char* mode);

// Flushes the stream and waits until its data is on the disk. False on failure.
bool commit_stream(FILE* stream);

// The two calls through which the block cache of file.h moves its blocks, fread and
// fwrite; a test puts counting ones in their place and back again.
struct block_calls {
    size_t (*read)(void* destination, size_t size, size_t count, FILE* stream);
    size_t (*write)(const void* source, size_t size, size_t count, FILE* stream);
};
extern block_calls block_io;

// Room for an absolute path of up to 258 UTF-16 units and its terminator.
constexpr unsigned absolute_path_units = 259;

// Writes the absolute form of path into buffer, which the caller has zeroed; leaves
// it empty when the path cannot be made absolute within absolute_path_units - 1 units.
void absolute_path(const char* path, utf16_char* buffer);

}  // namespace core
