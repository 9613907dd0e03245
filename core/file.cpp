#include "core/file.h"

#include <climits>
#include <cstring>
#include <new>

#include "core/file_system.h"
#include "core/memory.h"

namespace core {

block_calls block_io = {fread, fwrite};

namespace {
constexpr uint32_t page_size = 4096;
constexpr uint32_t page_mask = page_size - 1;
// Offsets stay below this so that every block offset fits page_offset.
constexpr uint32_t size_limit = INT32_MAX;

uint32_t smallest(uint32_t a, uint32_t b) {
    return a < b ? a : b;
}
}  // namespace

file::file()
    : page{},
      page_offset(-1),
      page_dirty(false),
      stream(nullptr),
      position(0),
      file_size(0),
      mode(file_mode::read),
      stream_failed(false) {}

file::~file() {
    close();
}

bool file::open(const char* path, file_mode mode_) {
    if (stream) return false;
    mode = mode_;
    const char* stream_mode;
    switch (mode) {
    case file_mode::read: stream_mode = "rb"; break;
    case file_mode::write: stream_mode = "wb+"; break;
    case file_mode::read_write: stream_mode = "rb+"; break;
    case file_mode::write_read: stream_mode = "wb+"; break;
    default: return false;
    }
    FILE* opened = open_stream(path, stream_mode);
    if (!opened) return false;
    long end = -1;
    if (fseek(opened, 0, SEEK_END) == 0) end = ftell(opened);
    if (end < 0 || static_cast<unsigned long>(end) > size_limit || fseek(opened, 0, SEEK_SET) != 0) {
        fclose(opened);
        return false;
    }
    stream = opened;
    page_offset = -1;
    page_dirty = false;
    position = 0;
    file_size = static_cast<uint32_t>(end);
    stream_failed = false;
    return true;
}

bool file::close() {
    if (!stream) return true;
    page_flush();
    bool good = !stream_failed;
    if (mode != file_mode::read && !commit_stream(stream)) good = false;
    if (fclose(stream) != 0) good = false;
    stream = nullptr;
    return good;
}

uint32_t file::size() const {
    return stream ? file_size : 0xFFFFFFFF;
}

void file::read(uint8_t* destination, uint32_t count) {
    while (count > 0) {
        if (!stream || mode == file_mode::write || position >= file_size) {
            memset(destination, 0xFF, count);
            return;
        }
        page_load();
        uint32_t offset = position & page_mask;
        uint32_t n = smallest(smallest(count, page_size - offset), file_size - position);
        memcpy(destination, page + offset, n);
        destination += n;
        count -= n;
        position += n;
    }
}

void file::write(const uint8_t* source, uint32_t count) {
    if (!stream || mode == file_mode::read) return;
    while (count > 0) {
        if (position >= size_limit) {
            stream_failed = true;  // the rest would not fit a file of this layer
            return;
        }
        page_load();
        uint32_t offset = position & page_mask;
        uint32_t n = smallest(smallest(count, page_size - offset), size_limit - position);
        memcpy(page + offset, source, n);
        source += n;
        count -= n;
        position += n;
        page_dirty = true;
        if (position > file_size) file_size = position;
    }
}

// Bytes of the held block that exist in the file.
uint32_t file::page_length() const {
    uint32_t offset = static_cast<uint32_t>(page_offset);
    return offset + page_size <= file_size ? page_size : file_size & page_mask;
}

void file::page_load() {
    if (!stream) return;
    int32_t block = static_cast<int32_t>(position & ~page_mask);
    if (page_offset == block) return;
    page_flush();
    page_offset = block;
    if (fseek(stream, page_offset, SEEK_SET) != 0) stream_failed = true;
    uint32_t length = page_length();
    if (length != 0 && block_io.read(page, 1, length, stream) != length) stream_failed = true;
}

void file::page_flush() {
    if (!stream || mode == file_mode::read || page_offset < 0 || !page_dirty) return;
    if (fseek(stream, page_offset, SEEK_SET) != 0) stream_failed = true;
    uint32_t length = page_length();
    if (length != 0 && block_io.write(page, 1, length, stream) != length) stream_failed = true;
    page_offset = -1;
    page_dirty = false;
}

bool file_exists(const char* path) {
    FILE* stream = open_stream(path, "rb");
    if (!stream) return false;
    fclose(stream);
    return true;
}

char* full_path(const char* path, char* destination, uint32_t size) {
    if (size == 0) return destination;
    utf16_char buffer[absolute_path_units] = {};
    absolute_path(path, buffer);
    utf8_copy text(buffer);
    uint32_t length = text.length();
    if (length < size) {
        memcpy(destination, text.data(), length + 1);
    } else {
        destination[0] = 0;
    }
    return destination;
}

uint8_t* read_whole_file(const char* path, uint32_t* length) {
    file f;
    if (!f.open(path, file_mode::read)) return nullptr;
    uint32_t size = f.size();
    uint8_t* block = allocate_zeroed(size);
    if (!block) return nullptr;
    f.read(block, size);
    if (!f.close()) {
        delete[] block;
        return nullptr;
    }
    *length = size;
    return block;
}

namespace {

// True when the file at path holds exactly length bytes equal to data.
bool file_holds(const char* path, const uint8_t* data, uint32_t length) {
    file f;
    if (!f.open(path, file_mode::read)) return false;
    if (f.size() != length) return false;
    uint8_t chunk[1 << 16];
    for (uint32_t done = 0; done < length;) {
        uint32_t n = smallest(length - done, sizeof chunk);
        f.read(chunk, n);
        if (memcmp(chunk, data + done, n) != 0) return false;
        done += n;
    }
    return f.close();
}

}  // namespace

bool rewrite_file(const char* path, const uint8_t* data, uint32_t length) {
    static const char suffix[] = ".partial";
    size_t path_length = strlen(path);
    char* fresh = new (std::nothrow) char[path_length + sizeof suffix];
    if (!fresh) return false;
    memcpy(fresh, path, path_length);
    memcpy(fresh + path_length, suffix, sizeof suffix);

    bool written = false;
    {
        file f;
        if (f.open(fresh, file_mode::write)) {
            f.write(data, length);
            written = f.size() == length;
            if (!f.close()) written = false;
        }
    }
    bool done = written && file_holds(fresh, data, length) && replace_file(fresh, path);
    if (!done) remove_file(fresh);
    delete[] fresh;
    return done;
}

}  // namespace core
