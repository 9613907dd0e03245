// Feeds arbitrary bytes to the .gz reader as a gzipped file: opens it, checks its one
// entry, and extracts it when small enough to keep a run short. What the reader hands
// over must agree with the trailer it read.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/gzip_archive.h"

namespace {

constexpr uint32_t largest_extract = 1 << 20;

// Takes at most the entry's recorded size; any more is the reader's fault.
class checking_sink : public core::archive_sink {
public:
    explicit checking_sink(uint32_t size) : bytes(size ? size : 1), size(size) {}
    uint8_t* room(uint32_t* length) override {
        if (given >= size) abort();
        *length = size - given;
        return bytes.data() + given;
    }
    void filled(uint32_t length) override { given += length; }
    std::vector<uint8_t> bytes;
    uint32_t given = 0;

private:
    uint32_t size;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that AddressSanitizer sees any read past the file.
    std::vector<uint8_t> bytes(data, data + size);
    core::archive_memory source(bytes.data(), size);
    core::gzip_archive archive;
    if (archive.open(source, "fuzz.gba.gz") != core::archive_result::ok) {
        if (archive.count() != 0) abort();
        return 0;
    }
    if (archive.count() != 1) abort();
    const core::archive_entry entry = archive.entry(0);
    if (!entry.name[0] || strchr(entry.name, '/') || entry.folder) abort();
    if (!entry.recorded.size_known || !entry.recorded.crc_known) abort();
    if (entry.recorded.size <= largest_extract) {
        checking_sink sink(static_cast<uint32_t>(entry.recorded.size));
        if (archive.extract(0, sink) == core::archive_result::ok &&
            (sink.given != entry.recorded.size ||
             crc32(0, sink.bytes.data(), sink.given) != entry.recorded.crc32))
            abort();
    }
    checking_sink none(1);
    if (archive.extract(1, none) != core::archive_result::no_entry) abort();
    return 0;
}
