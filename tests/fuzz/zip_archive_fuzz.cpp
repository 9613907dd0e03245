// Feeds arbitrary bytes to the .zip reader as an archive: lists the entries, runs the
// file-name helpers on each name, and extracts every entry small enough to keep a run short.
// What the reader hands over must agree with its own records.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/zip_archive.h"
#include "core/file_name.h"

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

// Takes at most the entry's recorded size, checking that no more comes.
class checking_sink : public core::archive_sink {
public:
    explicit checking_sink(uint32_t size) : bytes(size ? size : 1) {}
    uint8_t* room(uint32_t* length) override {
        if (given >= bytes.size()) abort();  // the reader goes past the recorded size
        *length = static_cast<uint32_t>(bytes.size() - given);
        return bytes.data() + given;
    }
    void filled(uint32_t length) override { given += length; }
    std::vector<uint8_t> bytes;
    uint32_t given = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that AddressSanitizer sees any read past the archive.
    std::vector<uint8_t> bytes(data, data + size);
    core::archive_memory source(bytes.data(), size);
    core::zip_archive archive;
    core::archive_result opened = archive.open(source, "fuzz.zip");
    if (opened != core::archive_result::ok) {
        if (archive.count() != 0) abort();
        return 0;
    }
    for (uint32_t i = 0; i < archive.count(); i++) {
        const core::archive_entry entry = archive.entry(i);
        check_name(entry.name);
        size_t length = strlen(entry.name);
        if (entry.folder != (length > 0 && entry.name[length - 1] == '/')) abort();
        if (!entry.recorded.size_known || entry.recorded.size > largest_extract) continue;
        checking_sink sink(static_cast<uint32_t>(entry.recorded.size));
        core::archive_result result = archive.extract(i, sink);
        if (result != core::archive_result::ok) continue;
        if (sink.given != entry.recorded.size ||
            (entry.recorded.crc_known && crc32(0, sink.bytes.data(), sink.given) != entry.recorded.crc32))
            abort();
    }
    checking_sink sink(1);
    if (archive.extract(archive.count(), sink) != core::archive_result::no_entry) abort();
    return 0;
}
