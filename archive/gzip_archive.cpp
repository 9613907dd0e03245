#include "archive/gzip_archive.h"

#include <zlib.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include "archive/inflate.h"
#include "core/file_name.h"
#include "core/string.h"
#include "core/utf.h"

namespace core {

namespace {

// The header's fixed part: the signature (its two bytes and the method), the flags, the
// time, the extra flags and the system.
constexpr uint32_t fixed_size = 10;
constexpr uint32_t trailer_size = 8;  // the CRC-32 and the size
constexpr uint8_t flag_header_crc = 1 << 1;
constexpr uint8_t flag_extra = 1 << 2;
constexpr uint8_t flag_name = 1 << 3;
constexpr uint8_t flag_comment = 1 << 4;
constexpr uint8_t flags_reserved = 0xE0;
// The longest a name or a comment may be, with its terminating zero: a header longer than
// its fields can be is no gzip header.
constexpr uint32_t largest_text = 64 * 1024;
// The first piece of the file read for its header, and the whole header at its longest:
// the fixed part, the extra field with its length, a name and a comment, the checksum.
constexpr uint32_t first_piece = 4096;
constexpr uint32_t largest_header = fixed_size + 2 + 0xFFFF + 2 * largest_text + 2;
// A file here holds at most this many bytes.
constexpr uint32_t largest_entry = 0x7FFFFFFF;
// Deflate's best case: 1032 bytes out for every byte in. Its worst, as any encoder would
// write incompressible data: a ninth more than the data, with a few bytes of blocks.
constexpr uint64_t deflate_ratio = 1032;
constexpr uint64_t deflate_overhead = 1024;

uint32_t read32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A name the entry may take as it is: a bare file name of printable characters.
bool bare_name(const uint8_t* bytes, uint32_t length) {
    if (length == 0 || length > largest_gzip_name) return false;
    for (uint32_t i = 0; i < length; i++) {
        if (bytes[i] < 0x20 || bytes[i] == 0x7F || bytes[i] == '/' || bytes[i] == '\\') return false;
    }
    return true;
}

// Reads the header's fields from the held bytes at h: *at receives where the data
// starts, *name and *name_length the stored name (null without one). truncated when the
// fields run past the held bytes; damaged for reserved flags or a failing checksum.
archive_result parse_header(const uint8_t* h, uint32_t held, uint32_t* at, const uint8_t** name,
                            uint32_t* name_length) {
    if (held < fixed_size) return archive_result::truncated;
    uint8_t flags = h[3];
    if (flags & flags_reserved) return archive_result::damaged;
    uint32_t next = fixed_size;
    if (flags & flag_extra) {
        if (held - next < 2) return archive_result::truncated;
        uint32_t extra = h[next] | h[next + 1] << 8;
        if (extra > held - next - 2) return archive_result::truncated;
        next += 2 + extra;
    }
    *name = nullptr;
    *name_length = 0;
    for (uint8_t text : {flag_name, flag_comment}) {
        if (!(flags & text)) continue;
        uint32_t room = held - next < largest_text ? held - next : largest_text;
        const void* zero = memchr(h + next, 0, room);
        if (!zero) return room == held - next ? archive_result::truncated : archive_result::damaged;
        uint32_t text_length = static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - (h + next));
        if (text == flag_name) {
            *name = h + next;
            *name_length = text_length;
        }
        next += text_length + 1;
    }
    if (flags & flag_header_crc) {
        if (held - next < 2) return archive_result::truncated;
        uint32_t recorded = h[next] | h[next + 1] << 8;
        if ((crc32(0, h, next) & 0xFFFF) != recorded) return archive_result::damaged;
        next += 2;
    }
    *at = next;
    return archive_result::ok;
}

// Takes every byte and keeps none, a piece at a time.
class dropping_sink : public archive_sink {
public:
    uint8_t* room(uint32_t* length) override {
        if (!piece) piece.reset(new (std::nothrow) uint8_t[piece_size]);
        *length = piece_size;
        return piece.get();
    }
    void filled(uint32_t) override {}

private:
    static constexpr uint32_t piece_size = 64 * 1024;
    std::unique_ptr<uint8_t[]> piece;
};

}  // namespace

gzip_archive::gzip_archive()
    : source(nullptr), name(nullptr), data_start(0), data_length(0), size(0), crc(0), opened(false) {}

gzip_archive::~gzip_archive() {
    reset();
}

void gzip_archive::reset() {
    delete[] name;
    source = nullptr;
    name = nullptr;
    data_start = 0;
    data_length = 0;
    size = 0;
    crc = 0;
    opened = false;
}

archive_result gzip_archive::open(archive_source& from, const char* archive_name) {
    reset();
    source = &from;
    archive_result result = read_header(archive_name);
    if (result == archive_result::ok && size <= largest_gzip_checked) result = check_stream();
    if (result != archive_result::ok) {
        reset();
        return result;
    }
    opened = true;
    return archive_result::ok;
}

// The name's bytes, decoded: as UTF-8 when they are well-formed UTF-8 (what gzip on
// Unix writes), otherwise each byte the Latin-1 character of its value.
bool gzip_archive::take_name(const uint8_t* bytes, uint32_t length, bool latin1) {
    uint32_t decoded = 0;
    for (uint32_t i = 0; i < length; i++) decoded += latin1 ? utf8_encode(bytes[i], nullptr) : 1;
    name = new (std::nothrow) char[decoded + 1];
    if (!name) return false;
    char* out = name;
    for (uint32_t i = 0; i < length; i++) {
        if (latin1) {
            out += utf8_encode(bytes[i], out);
        } else {
            *out++ = static_cast<char>(bytes[i]);
        }
    }
    *out = 0;
    return true;
}

archive_result gzip_archive::read_header(const char* archive_name) {
    // Most headers fit in the first piece; one with long fields is read again whole.
    uint64_t length = source->size();
    uint32_t at = 0;
    const uint8_t* stored_name = nullptr;
    uint32_t stored_length = 0;
    std::unique_ptr<uint8_t[]> header;
    for (uint32_t wanted : {first_piece, largest_header}) {
        uint32_t held = static_cast<uint32_t>(length < wanted ? length : wanted);
        header.reset(new (std::nothrow) uint8_t[held ? held : 1]);
        if (!header) return archive_result::out_of_memory;
        if (!source->read(0, header.get(), held)) return archive_result::unreadable;
        archive_result parsed = parse_header(header.get(), held, &at, &stored_name, &stored_length);
        if (parsed == archive_result::ok) break;
        // Past what is held: the end of the file, or a field longer than a header's.
        if (parsed != archive_result::truncated) return parsed;
        if (held == length) return archive_result::truncated;
        if (held == largest_header) return archive_result::damaged;
    }
    if (length - at < trailer_size) return archive_result::truncated;
    data_start = at;
    data_length = length - at - trailer_size;
    uint8_t trailer[trailer_size];
    if (!source->read(length - trailer_size, trailer, trailer_size)) return archive_result::unreadable;
    crc = read32(trailer);
    size = read32(trailer + 4);
    // What the data can inflate to, and what it takes at least: a trailer outside them
    // lies, or is no trailer (a file cut short).
    if (size > data_length * deflate_ratio || data_length > uint64_t{size} + size / 8 + deflate_overhead)
        return archive_result::damaged;

    if (stored_name && bare_name(stored_name, stored_length)) {
        bool utf8 = utf8_valid(reinterpret_cast<const char*>(stored_name), stored_length);
        if (!take_name(stored_name, stored_length, !utf8)) return archive_result::out_of_memory;
        return archive_result::ok;
    }
    // Without a name of its own, the file's: "ROM.gba.gz" holds "ROM.gba".
    const char* file = file_name_part(archive_name);
    uint32_t file_length = static_cast<uint32_t>(strlen(file));
    if (ends_with_nocase(file, ".gz") && file_length > 3) file_length -= 3;
    if (!take_name(reinterpret_cast<const uint8_t*>(file), file_length, false))
        return archive_result::out_of_memory;
    return archive_result::ok;
}

archive_entry gzip_archive::entry(uint32_t index) const {
    archive_entry told;
    told.name = "";
    told.recorded = size_crc{};
    told.data_at = 0;
    told.folder = false;
    if (index != 0 || !opened) return told;
    told.name = name;
    told.recorded.size = size;
    told.recorded.crc32 = crc;
    told.recorded.size_known = true;
    told.recorded.crc_known = true;
    told.data_at = data_start;
    return told;
}

// The trailer is nothing but the last eight bytes: only the stream tells whether they are
// its trailer or the middle of a file cut short, and whether it tells the truth.
archive_result gzip_archive::check_stream() {
    dropping_sink drop;
    return inflate_member(drop);
}

archive_result gzip_archive::extract(uint32_t index, archive_sink& sink) {
    if (index != 0 || !opened) return archive_result::no_entry;
    if (size > largest_entry) return archive_result::too_large;
    return inflate_member(sink);
}

archive_result gzip_archive::inflate_member(archive_sink& sink) {
    uint32_t inflated_crc = 0;
    uint64_t consumed = 0;
    archive_result result =
        inflate_into(*source, data_start, data_length, size, sink, &inflated_crc, &consumed);
    if (result != archive_result::ok) return result;
    // The stream ends at the trailer: anything between them is a second member or no
    // part of a gzip file.
    if (consumed != data_length || inflated_crc != crc) return archive_result::damaged;
    return archive_result::ok;
}

}  // namespace core
