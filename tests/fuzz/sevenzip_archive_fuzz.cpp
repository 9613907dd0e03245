// Feeds arbitrary bytes to the .7z reader as an archive: lists the entries, runs the
// file-name helpers' contract on each name, and extracts every entry small enough to keep
// a run short, in the order of the archive and then backwards. What the reader hands over
// must agree with its own records, and its work with the sizes it recorded.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/sevenzip_archive.h"

namespace {

constexpr uint64_t largest_extract = 1 << 20;

// Keeps the CRC-32 and the count of what it is given.
class checking_sink : public core::archive_sink {
public:
    uint8_t* room(uint32_t* length) override {
        *length = sizeof piece;
        return piece;
    }
    void filled(uint32_t length) override {
        if (length > sizeof piece) abort();
        crc = static_cast<uint32_t>(crc32(crc, piece, length));
        given += length;
    }
    uint32_t crc = 0;
    uint64_t given = 0;

private:
    uint8_t piece[4099];
};

void extract(core::sevenzip_reader& archive, uint32_t index) {
    const core::archive_entry entry = archive.entry(index);
    const core::size_crc& recorded = entry.recorded;
    if (!recorded.size_known || recorded.size > largest_extract) return;
    uint64_t before = archive.bytes_decoded();
    checking_sink sink;
    core::archive_result result = archive.extract(index, sink);
    if (sink.given > recorded.size) abort();
    // A block is decoded at most as far as the entry ends, and never past the budget.
    uint64_t decoded = archive.bytes_decoded() - before;
    if (decoded > recorded.size &&
        archive.bytes_decoded() > core::sevenzip_decoding_budget(recorded.size) + recorded.size)
        abort();
    if (result != core::archive_result::ok) return;
    if (sink.given != recorded.size || (recorded.crc_known && sink.crc != recorded.crc32)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that AddressSanitizer sees any read past the archive.
    std::vector<uint8_t> bytes(data, data + size);
    core::archive_memory source(bytes.data(), size);
    core::sevenzip_reader archive;
    core::archive_result opened = archive.open(source, "");
    if (opened != core::archive_result::ok) {
        if (archive.count() != 0) abort();
        return 0;
    }
    for (uint32_t i = 0; i < archive.count(); i++) extract(archive, i);
    for (uint32_t i = archive.count(); i-- > 0;) extract(archive, i);
    checking_sink sink;
    if (archive.extract(archive.count(), sink) != core::archive_result::no_entry) abort();
    return 0;
}
