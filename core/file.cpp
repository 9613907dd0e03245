#include "core/file.h"

#include <chrono>
#include <cstring>
#include <new>

#include "core/file_name.h"
#include "core/file_system.h"
#include "core/memory.h"

namespace core {

block_calls block_io = {fread, fwrite};

namespace {
constexpr uint32_t page_size = 4096;
constexpr uint32_t page_mask = page_size - 1;
// Offsets stay below this so that every block offset fits page_offset.
constexpr uint32_t size_limit = largest_file_size;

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
    attach(opened, mode, static_cast<uint32_t>(end));
    return true;
}

create_result file::create(const char* path) {
    if (stream) return create_result::failed;
    create_result result = create_result::failed;
    FILE* created = create_stream(path, &result);
    if (!created) return result;
    attach(created, file_mode::write_read, 0);
    return create_result::created;
}

void file::attach(FILE* opened, file_mode mode_, uint32_t length) {
    stream = opened;
    mode = mode_;
    page_offset = -1;
    page_dirty = false;
    position = 0;
    file_size = length;
    stream_failed = false;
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

file_reader::~file_reader() {
    if (stream) fclose(stream);
}

bool file_reader::open(const char* path) {
    if (stream) return false;
    FILE* opened = open_stream(path, "rb");
    if (!opened) return false;
    if (!stream_length(opened, &length)) {
        fclose(opened);
        length = 0;
        return false;
    }
    stream = opened;
    return true;
}

bool file_reader::read(uint64_t offset, uint8_t* destination, uint32_t count) {
    if (!stream || offset > length || count > length - offset) return false;
    return seek_stream(stream, offset) && block_io.read(destination, 1, count, stream) == count;
}

namespace {

// A number from a generator seeded differently in every process and at every start.
// Names made from it need not be unpredictable: the exclusive creation is what keeps
// other files safe; the spread only makes a taken name rare.
uint32_t fresh_number() {
    static uint64_t state =
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        reinterpret_cast<uintptr_t>(&state);
    // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// The most bytes a file's own name may have: 255 on the usual POSIX file systems, and
// never fewer UTF-16 units than bytes under Windows, whose limit is 255 units.
constexpr uint32_t longest_name_bytes = 255;

// Writes the whole content through the block calls, one chunk at a time.
bool write_all(FILE* stream, const uint8_t* data, uint32_t length) {
    constexpr uint32_t chunk = 1 << 20;
    for (uint32_t done = 0; done < length;) {
        uint32_t n = smallest(length - done, chunk);
        if (block_io.write(data + done, 1, n, stream) != n) return false;
        done += n;
    }
    return true;
}

// True when the file open as stream holds exactly length bytes equal to data, read
// back from the file itself.
bool stream_holds(FILE* stream, const uint8_t* data, uint32_t length) {
    uint64_t size = 0;
    if (!stream_length(stream, &size) || size != length || !seek_stream(stream, 0)) return false;
    uint8_t chunk[1 << 16];
    for (uint32_t done = 0; done < length;) {
        uint32_t n = smallest(length - done, sizeof chunk);
        if (block_io.read(chunk, 1, n, stream) != n || memcmp(chunk, data + done, n) != 0) return false;
        done += n;
    }
    return true;
}

// Makes the temporary file beside target and fills it: written, on the disk and read
// back equal. False, with *why, when any of it failed; the temporary is then still to be
// dropped.
bool stage(const char* target, const uint8_t* data, uint32_t length, temporary_file& temporary,
           write_failure* why) {
    if (!create_temporary(target, temporary) || !write_all(temporary.stream, data, length) ||
        !commit_stream(temporary.stream)) {
        *why = last_failure();
        if (*why == write_failure::other && short_of_room(target, length)) *why = write_failure::no_space;
        return false;
    }
    if (!stream_holds(temporary.stream, data, length)) {
        *why = write_failure::other;
        return false;
    }
    return true;
}

// Closes a temporary file that was not placed, and removes it unless the system does.
void drop(temporary_file& temporary) {
    if (temporary.stream) fclose(temporary.stream);
    temporary.stream = nullptr;
    if (!temporary.self_removing && temporary.name.length() > 0) remove_file(temporary.name.data());
}

// The safe write: the content goes to a new temporary file beside path, must reach the
// disk and read back equal, and only then is placed. On failure the temporary file,
// which this made, goes; nothing else is touched.
create_result write_beside(const char* path, const uint8_t* data, uint32_t length, bool replace,
                           write_failure* why) {
    temporary_file temporary;
    create_result result = create_result::failed;
    if (stage(path, data, length, temporary, why)) {
        result = place_temporary(temporary, path, replace, path);
        if (result == create_result::failed) *why = last_failure();
    }
    if (result == create_result::created) {
        if (temporary.stream) fclose(temporary.stream);
    } else {
        drop(temporary);
    }
    return result;
}

}  // namespace

uint32_t (*temporary_name_number)() = fresh_number;

namespace {

// What marks a temporary file of the safe write, before its eight hex digits and after them.
const char temporary_marker[] = ".zarvona-";
const char temporary_end[] = ".tmp";
constexpr uint32_t temporary_digits = 8;

// The length of the part of target that a temporary name beside it begins with: the
// whole, or its own name cut on a character's start when the marker, the digits and the
// end would make it longer than a name may be.
uint32_t temporary_stem(const char* target) {
    const uint32_t suffix_length = sizeof temporary_marker - 1 + temporary_digits + sizeof temporary_end - 1;
    uint32_t name_start = static_cast<uint32_t>(file_name_part(target) - target);
    uint32_t end = static_cast<uint32_t>(strlen(target));
    if (end - name_start > longest_name_bytes - suffix_length) {
        end = name_start + longest_name_bytes - suffix_length;
        while (end > name_start && (static_cast<uint8_t>(target[end]) & 0xC0) == 0x80) end--;
    }
    return end;
}

// True when name (a file's own name) is one that temporary_name gives beside target.
bool is_temporary_name_of(const char* target, const char* name) {
    const char* own = file_name_part(target);
    uint32_t stem = temporary_stem(target) - static_cast<uint32_t>(own - target);
    if (strncmp(name, own, stem) != 0) return false;
    name += stem;
    if (strncmp(name, temporary_marker, sizeof temporary_marker - 1) != 0) return false;
    name += sizeof temporary_marker - 1;
    for (uint32_t i = 0; i < temporary_digits; i++, name++) {
        if (!((*name >= '0' && *name <= '9') || (*name >= 'a' && *name <= 'f'))) return false;
    }
    return strcmp(name, temporary_end) == 0;
}

}  // namespace

string temporary_name(const char* target) {
    static const char digits[] = "0123456789abcdef";
    string name(target);
    name[temporary_stem(target)] = 0;
    char hex[temporary_digits + 1] = {};
    uint32_t number = temporary_name_number();
    for (int i = temporary_digits - 1; i >= 0; i--, number >>= 4) hex[i] = digits[number & 0xF];
    name.append(temporary_marker).append(hex).append(temporary_end);
    return name;
}

uint32_t remove_leftover_temporaries(const char* path) {
    string target = written_path(path);
    if (target.length() == 0) return 0;
    string folder(target.data());
    uint32_t folder_length = static_cast<uint32_t>(file_name_part(target.data()) - target.data());
    folder[folder_length] = 0;
    struct search {
        const char* target;
        const char* folder;
        uint32_t removed;
    } found = {target.data(), folder.data(), 0};
    list_folder(
        folder_length ? folder.data() : ".",
        [](const char* name, void* context) {
            search& s = *static_cast<search*>(context);
            if (!is_temporary_name_of(s.target, name)) return;
            string leftover(s.folder);
            leftover.append(name);
            if (remove_abandoned(leftover.data())) s.removed++;
        },
        &found);
    return found.removed;
}

bool rewrite_file(const char* path, const uint8_t* data, uint32_t length) {
    // Through a symbolic link the file it leads to is replaced, and the link stays.
    string target = written_path(path);
    if (target.length() == 0) return false;
    write_failure why = write_failure::none;
    return write_beside(target.data(), data, length, true, &why) == create_result::created;
}

create_result write_new_file(const char* path, const uint8_t* data, uint32_t length, write_failure* why) {
    write_failure refused = write_failure::none;
    create_result result = write_beside(path, data, length, false, &refused);
    if (why) *why = refused;
    return result;
}

write_failure write_refusal(const char* path) {
    file opened;
    if (!opened.open(path, file_mode::read_write)) {
        // A file that is there and may not be opened for writing refuses it itself: its
        // folder's rights do not come into it.
        write_failure why = last_failure();
        return why == write_failure::no_permission ? write_failure::read_only : why;
    }
    return opened.close() ? write_failure::none : last_failure();
}

staged_result rewrite_files(const staged_file* files, uint32_t count) {
    struct staged {
        string target;  // the file written: through symbolic links
        temporary_file temporary;
        string kept;  // the target's former content, until every file is placed
        bool placed = false;
    };
    staged_result result;
    staged* all = new (std::nothrow) staged[count];
    if (!all) {
        result.why = write_failure::other;
        return result;
    }
    uint32_t at = 0;
    bool good = true;
    for (; good && at < count; at++) {
        all[at].target = written_path(files[at].path);
        good = all[at].target.length() > 0 &&
               stage(all[at].target.data(), files[at].data, files[at].length, all[at].temporary, &result.why);
        if (!all[at].target.length()) result.why = write_failure::other;
    }
    if (good) {
        for (at = 0; good && at < count; at++) {
            staged& file = all[at];
            // The last one placed has no later one to fail after it.
            if (at + 1 < count && path_taken(file.target.data())) {
                for (int attempt = 0; attempt < temporary_attempts && file.kept.length() == 0; attempt++) {
                    string keep = temporary_name(file.target.data());
                    if (link_file(file.target.data(), keep.data())) {
                        file.kept = keep;
                    } else if (!path_taken(keep.data())) {
                        break;  // no hard links here
                    }
                }
            }
            const char* like = files[at].like ? files[at].like : file.target.data();
            good = place_temporary(file.temporary, file.target.data(), true, like) == create_result::created;
            file.placed = good;
            if (!good) result.why = last_failure();
        }
    }
    if (!good) result.failed = at - 1;
    for (uint32_t i = 0; i < count; i++) {
        staged& file = all[i];
        if (file.placed) {
            if (file.temporary.stream) fclose(file.temporary.stream);
            if (!good && file.kept.length() > 0 && restore_file(file.kept.data(), file.target.data())) {
                file.kept = "";
            }
        } else {
            drop(file.temporary);
        }
        if (file.kept.length() > 0) remove_file(file.kept.data());
    }
    delete[] all;
    result.written = good;
    return result;
}

}  // namespace core
