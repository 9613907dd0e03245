// Feeds arbitrary bytes to the .zip reader as an archive: lists the entries, runs the
// file-name helpers on each name, and extracts every entry small enough to keep a run short.
// What the reader hands over must agree with its own records.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/file_name.h"
#include "archive/zip_archive.h"

namespace {

constexpr uint32_t largest_extract = 1 << 20;

void check_name(const char* name) {
    const char* base = core::file_name_part(name);
    if (base < name || base > name + strlen(name)) abort();
    if (strchr(base, '/') || strchr(base, '\\')) abort();
    if (core::is_safe_file_name(base)) {
        size_t length = strlen(base);
        if (length == 0 || base[length - 1] == '.' || base[length - 1] == ' ' || strchr(base, ':')) abort();
    }
    // The file an entry may become: its safe base name, of a name that is not absolute
    // and has no ".." part.
    if (const char* file = core::entry_file_name(name)) {
        if (file != base || !core::is_safe_file_name(file) || name[0] == '/' || name[0] == '\\') abort();
        for (const char* part = name; *part;) {
            size_t length = strcspn(part, "/\\");
            if (length == 2 && part[0] == '.' && part[1] == '.') abort();
            part += length;
            if (*part) part++;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that AddressSanitizer sees any read past the archive.
    std::vector<uint8_t> bytes(data, data + size);
    core::zip_memory source(bytes.data(), size);
    core::zip_archive archive;
    core::zip_result opened = archive.open(source);
    if (opened != core::zip_result::ok) {
        if (archive.count() != 0) abort();
        return 0;
    }
    for (uint32_t i = 0; i < archive.count(); i++) {
        const core::zip_entry& entry = archive.entry(i);
        check_name(entry.name);
        if (entry.size > largest_extract) continue;
        uint8_t* output = nullptr;
        uint32_t length = 0;
        core::zip_result result = archive.extract(i, &output, &length);
        if (result != core::zip_result::ok) {
            if (output || length) abort();  // nothing may be handed over
            continue;
        }
        if (length != entry.size || crc32(0, output, length) != entry.crc32) abort();
        delete[] output;
    }
    uint8_t* output = nullptr;
    uint32_t length = 0;
    if (archive.extract(archive.count(), &output, &length) != core::zip_result::no_entry) abort();
    return 0;
}
