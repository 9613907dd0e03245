// Feeds arbitrary headers to the .7z reader inside an archive that is otherwise right:
// the harness writes the start header with the headers' place, length and checksums, so
// that every change reaches the headers' parser rather than failing a checksum. When
// asked it wraps the headers as packed ones, stored in a stream of their own as 7-Zip
// points at them. Then it lists and extracts the entries as sevenzip_archive_fuzz does.
//
// Input: a byte of flags (bit 0: wrap the headers), the headers' length L (4 bytes,
// little-endian, at most what follows), then the packed streams and the last L bytes,
// the headers.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive/sevenzip_archive.h"

namespace {

using bytes = std::vector<uint8_t>;

constexpr uint64_t largest_extract = 1 << 20;

void put(bytes& out, uint64_t value, int length) {
    for (int i = 0; i < length; i++) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t crc_of(const uint8_t* data, size_t length) {
    return static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(length)));
}

// 7-Zip's numbers: as many bytes follow as the first one has leading one bits.
void number(bytes& out, uint64_t value) {
    int extra = 0;
    while (extra < 8 && value >= (uint64_t{1} << (7 * (extra + 1)))) extra++;
    uint8_t first = static_cast<uint8_t>(0xFF00 >> extra);
    if (extra < 8) first |= static_cast<uint8_t>(value >> (8 * extra));
    out.push_back(first);
    put(out, value, extra);
}

// Headers that say the real ones are stored at `at` after the start header.
bytes stored_headers(uint64_t at, const bytes& headers) {
    bytes out = {0x17, 0x06};
    number(out, at);
    number(out, 1);
    out.push_back(0x09);
    number(out, headers.size());
    out.insert(out.end(), {0x00, 0x07, 0x0B, 0x01, 0x00, 0x01, 0x00, 0x0C});
    number(out, headers.size());
    out.insert(out.end(), {0x0A, 0x01});
    put(out, crc_of(headers.data(), headers.size()), 4);
    out.insert(out.end(), {0x00, 0x00});
    return out;
}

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
    const core::size_crc recorded = archive.entry(index).recorded;
    if (!recorded.size_known || recorded.size > largest_extract) return;
    checking_sink sink;
    core::archive_result result = archive.extract(index, sink);
    if (sink.given > recorded.size) abort();
    if (archive.bytes_decoded() > core::sevenzip_decoding_budget(recorded.size) + recorded.size) abort();
    if (result != core::archive_result::ok) return;
    if (sink.given != recorded.size || (recorded.crc_known && sink.crc != recorded.crc32)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    bool wrap = data[0] & 1;
    uint64_t length =
        uint64_t{data[1]} | uint64_t{data[2]} << 8 | uint64_t{data[3]} << 16 | uint64_t{data[4]} << 24;
    const uint8_t* body = data + 5;
    size_t body_length = size - 5;
    if (length > body_length) length = body_length;
    bytes packed(body, body + body_length - length);
    bytes headers(body + body_length - length, body + body_length);
    if (wrap) {
        bytes outer = stored_headers(packed.size(), headers);
        packed.insert(packed.end(), headers.begin(), headers.end());
        headers = outer;
    }
    bytes archive = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4, 0, 0, 0, 0};
    put(archive, packed.size(), 8);
    put(archive, headers.size(), 8);
    put(archive, crc_of(headers.data(), headers.size()), 4);
    uint32_t start_crc = crc_of(archive.data() + 12, 20);
    for (int i = 0; i < 4; i++) archive[8 + i] = static_cast<uint8_t>(start_crc >> (8 * i));
    archive.insert(archive.end(), packed.begin(), packed.end());
    archive.insert(archive.end(), headers.begin(), headers.end());
    archive.shrink_to_fit();  // an exact size, so that AddressSanitizer sees any read past it

    core::archive_memory source(archive.data(), archive.size());
    core::sevenzip_reader reader;
    if (reader.open(source, "") != core::archive_result::ok) {
        if (reader.count() != 0) abort();
        return 0;
    }
    for (uint32_t i = 0; i < reader.count(); i++) extract(reader, i);
    for (uint32_t i = reader.count(); i-- > 0;) extract(reader, i);
    checking_sink sink;
    if (reader.extract(reader.count(), sink) != core::archive_result::no_entry) abort();
    return 0;
}
