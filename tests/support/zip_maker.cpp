/*
 * Builds zip and gzip files in memory, field by field, with zlib doing only the compression and
 * the checksums. A zip_item describes one entry; make_zip turns a list of them into local entries,
 * then the central directory, then the end record. It also notes where each record starts, so that
 * put16, put32 and get32 can reach single fields of the finished bytes. Numbers are little-endian
 * throughout, as both formats want them.
 */
#include "tests/support/zip_maker.h"

#include <zlib.h>

namespace {

void append(std::vector<uint8_t>& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Negative window bits give a raw deflate stream without zlib's own header and trailer, because
// zip and gzip carry their own. deflateBound allows for the worst case, so a single call with
// Z_FINISH completes the stream, and the resize then cuts the unused tail.
std::vector<uint8_t> deflated(const std::vector<uint8_t>& content) {
    z_stream stream = {};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(content.size())));
    stream.next_in = const_cast<Bytef*>(content.data());
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

// The content stays uncompressed here; make_zip deflates it if method is 8 and otherwise stores it
// unchanged under the number given.
zip_item zip_file(const std::string& name, std::vector<uint8_t> content, uint16_t method) {
    return zip_item{name, std::move(content), method, 0, {}};
}

// Feeds the same 1 MiB block again and again, so the full length is never held in memory. A length
// of 2,621,440 goes in as 1,048,576 twice and then 524,288, the last with Z_FINISH; a length of 0
// makes one empty pass that still ends the stream.
zip_item zip_zeros(const std::string& name, uint32_t length) {
    const std::vector<uint8_t> zeros(1 << 20, 0);
    std::vector<uint8_t> data, out(1 << 16);
    z_stream stream = {};
    deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    uLong crc = crc32(0, nullptr, 0);
    for (uint32_t left = length;;) {
        uint32_t n = left < zeros.size() ? left : static_cast<uint32_t>(zeros.size());
        crc = crc32(crc, zeros.data(), n);
        left -= n;
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = n;
        int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH, status;
        // A full output buffer may mean that more is waiting, so deflate is called again until it
        // leaves room; only then may the next input block replace next_in.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            status = deflate(&stream, flush);
            data.insert(data.end(), out.data(), out.data() + (out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
        if (left == 0 && status == Z_STREAM_END) break;
    }
    deflateEnd(&stream);
    return zip_deflated(name, std::move(data), length, static_cast<uint32_t>(crc));
}

// Takes data that is already a raw deflate stream. Nothing compares size and crc with it: make_zip
// writes both into the headers as given.
zip_item zip_deflated(const std::string& name, std::vector<uint8_t> data, uint32_t size, uint32_t crc) {
    return zip_item{name, std::move(data), 8, 0, {}, true, size, crc};
}

uint32_t zip_crc(const std::vector<uint8_t>& bytes) {
    return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

// Overwrites two bytes that must already exist and drops the bits above 16: 0x11234 is written as
// 34 12.
void put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

uint32_t get32(const std::vector<uint8_t>& bytes, size_t at) {
    // Each byte is widened before its shift, as a plain uint8_t would become a signed int and 0x80
    // << 24 would not fit.
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

void append16(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.resize(bytes.size() + 2);
    put16(bytes, bytes.size() - 2, value);
}

void append32(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.resize(bytes.size() + 4);
    put32(bytes, bytes.size() - 4, value);
}

std::vector<uint8_t> make_gzip(const gzip_item& item) {
    // The fixed ten-byte header; the flags at index 3 are filled in once the optional fields are
    // known. Those must follow in the order extra, name, comment, header checksum, because a
    // reader finds them by position alone.
    std::vector<uint8_t> bytes = {0x1F, 0x8B, 8, 0, 0x00, 0x5A, 0x3C, 0x66, 0, 3};
    uint8_t flags = 0;
    if (!item.extra.empty()) {
        flags |= 4;
        append16(bytes, static_cast<uint32_t>(item.extra.size()));
        bytes.insert(bytes.end(), item.extra.begin(), item.extra.end());
    }
    // Asked separately from the name's text, so an empty name can still be present as a lone zero
    // byte.
    if (item.named) {
        flags |= 8;
        append(bytes, item.name);
        bytes.push_back(0);
    }
    if (!item.comment.empty()) {
        flags |= 16;
        append(bytes, item.comment);
        bytes.push_back(0);
    }
    if (item.header_crc) flags |= 2;
    bytes[3] = flags;
    // Covers every header byte before it, so the flags, with the bit for this checksum itself,
    // must be in place first.
    if (item.header_crc) append16(bytes, zip_crc(bytes) & 0xFFFF);
    std::vector<uint8_t> data = deflated(item.content);
    bytes.insert(bytes.end(), data.begin(), data.end());
    append32(bytes, zip_crc(item.content));
    append32(bytes, static_cast<uint32_t>(item.content.size()));
    return bytes;
}

zip_made make_zip(const std::vector<zip_item>& entries, const std::string& comment) {
    zip_made zip;
    std::vector<uint8_t>& b = zip.bytes;
    std::vector<std::vector<uint8_t>> data;
    for (const zip_item& e : entries) {
        // Kept for the second loop, which needs the packed sizes again. An entry marked deflated
        // passes through, so it isn't compressed twice.
        data.push_back(e.method == 8 && !e.deflated ? deflated(e.content) : e.content);
        zip.local.push_back(b.size());
        append32(b, 0x04034B50);
        append16(b, 20);
        append16(b, e.flags);
        append16(b, e.method);
        append32(b, 0x58A96000);  // 2024-05-17 12:00
        append32(b, e.deflated ? e.crc : zip_crc(e.content));
        append32(b, static_cast<uint32_t>(data.back().size()));
        append32(b, e.deflated ? e.size : static_cast<uint32_t>(e.content.size()));
        append16(b, static_cast<uint32_t>(e.name.size()));
        append16(b, static_cast<uint32_t>(e.extra.size()));
        append(b, e.name);
        b.insert(b.end(), e.extra.begin(), e.extra.end());
        b.insert(b.end(), data.back().begin(), data.back().end());
    }
    size_t directory = b.size();
    for (size_t i = 0; i < entries.size(); i++) {
        const zip_item& e = entries[i];
        zip.central.push_back(b.size());
        append32(b, 0x02014B50);
        append16(b, 0x031E);  // made by Unix, 3.0
        append16(b, 20);
        append16(b, e.flags);
        append16(b, e.method);
        append32(b, 0x58A96000);
        append32(b, e.deflated ? e.crc : zip_crc(e.content));
        append32(b, static_cast<uint32_t>(data[i].size()));
        append32(b, e.deflated ? e.size : static_cast<uint32_t>(e.content.size()));
        append16(b, static_cast<uint32_t>(e.name.size()));
        append16(b, static_cast<uint32_t>(e.extra.size()));
        append16(b, 0);  // comment
        append16(b, 0);  // disk
        append16(b, 0);  // internal attributes
        // The high half is the Unix mode 0100644, a regular file, read that way because the record
        // says it was made by Unix.
        append32(b, 0x81A40000);
        append32(b, static_cast<uint32_t>(zip.local[i]));
        append(b, e.name);
        b.insert(b.end(), e.extra.begin(), e.extra.end());
    }
    zip.end = b.size();
    append32(b, 0x06054B50);
    append16(b, 0);
    append16(b, 0);
    append16(b, static_cast<uint32_t>(entries.size()));
    append16(b, static_cast<uint32_t>(entries.size()));
    append32(b, static_cast<uint32_t>(zip.end - directory));
    append32(b, static_cast<uint32_t>(directory));
    append16(b, static_cast<uint32_t>(comment.size()));
    append(b, comment);
    return zip;
}

// Every directory record points at the one local entry. With a stored 3-byte file named "a" and
// count 3, the local entry takes 34 bytes and a record 47, so the records start at 34, 81 and 128
// and the end record at 175. The count must be at least 1, as the first record is copied before
// the loop, and at most 65535 to fit its fields.
zip_made make_zip_of_repeated_record(const zip_item& entry, uint32_t count) {
    zip_made one = make_zip({entry});
    zip_made zip;
    size_t directory = one.central[0], record = one.end - directory;
    zip.bytes.assign(one.bytes.begin(), one.bytes.begin() + static_cast<std::ptrdiff_t>(one.end));
    zip.local = one.local;
    for (uint32_t i = 1; i < count; i++) {
        zip.bytes.insert(zip.bytes.end(), one.bytes.begin() + static_cast<std::ptrdiff_t>(directory),
                         one.bytes.begin() + static_cast<std::ptrdiff_t>(one.end));
    }
    for (uint32_t i = 0; i < count; i++) zip.central.push_back(directory + i * record);
    zip.end = zip.bytes.size();
    zip.bytes.insert(zip.bytes.end(), one.bytes.begin() + static_cast<std::ptrdiff_t>(one.end),
                     one.bytes.end());
    // Only the two entry counts and the directory's size change; its offset, at 16, still holds
    // because the directory starts where it did.
    put16(zip.bytes, zip.end + 8, count);
    put16(zip.bytes, zip.end + 10, count);
    put32(zip.bytes, zip.end + 12, static_cast<uint32_t>(zip.end - directory));
    return zip;
}
