// A program that writes a file with the file layer's safe write and stops for good at a
// chosen step, so that a test can kill it there and see what the killed write left.
//
//   safe_write_child rewrite|new PATH mark|write|sync|name|replace
//
// Prints "paused" once it has stopped; a step never reached lets the write finish, and
// the program prints "done" and exits with 0 (1 when the write failed).

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "core/file.h"
#include "core/file_system.h"

namespace {

const char* pause_at = "";

[[noreturn]] void stay() {
    printf("paused\n");
    fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

size_t (*real_write)(const void*, size_t, size_t, FILE*);
int (*real_sync)(int);
int (*real_name)(int, const char*, const char*, core::naming);
int (*real_mark)(int, bool);

// The first block is written before the stop, so the file holds something.
size_t write_then_stay(const void* source, size_t size, size_t count, FILE* stream) {
    size_t written = real_write(source, size, count, stream);
    if (strcmp(pause_at, "write") == 0) {
        fflush(stream);
        stay();
    }
    return written;
}

int stay_before_sync(int descriptor) {
    if (strcmp(pause_at, "sync") == 0) stay();
    return real_sync(descriptor);
}

// Under Windows: before the new temporary file is marked for deletion.
int stay_before_mark(int descriptor, bool deleted) {
    if (strcmp(pause_at, "mark") == 0 && deleted) stay();
    return real_mark(descriptor, deleted);
}

// "name" stops before the first naming call; "replace" before the one that puts the file
// in the old one's place, when a named temporary file is all that is left to rename.
int stay_before_name(int descriptor, const char* from, const char* to, core::naming how) {
    if (strcmp(pause_at, "name") == 0) stay();
    if (strcmp(pause_at, "replace") == 0 && how == core::naming::replace) stay();
    return real_name(descriptor, from, to, how);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: safe_write_child rewrite|new PATH mark|write|sync|name|replace\n");
        return 2;
    }
    pause_at = argv[3];
    real_write = core::block_io.write;
    real_sync = core::disk_io.sync;
    real_name = core::disk_io.name;
    real_mark = core::disk_io.mark;
    core::block_io.write = write_then_stay;
    core::disk_io.sync = stay_before_sync;
    core::disk_io.name = stay_before_name;
    core::disk_io.mark = stay_before_mark;

    std::vector<uint8_t> content(3 << 20);
    for (size_t i = 0; i < content.size(); i++) content[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    uint32_t length = static_cast<uint32_t>(content.size());
    bool written = strcmp(argv[1], "new") == 0
                       ? core::write_new_file(argv[2], content.data(), length) == core::create_result::created
                       : core::rewrite_file(argv[2], content.data(), length);
    printf("done\n");
    return written ? 0 : 1;
}
