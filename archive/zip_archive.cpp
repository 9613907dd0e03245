#include "archive/zip_archive.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>

#include "archive/inflate.h"
#include "core/utf.h"

namespace core {

namespace {

constexpr uint32_t end_signature = 0x06054B50;
constexpr uint32_t central_signature = 0x02014B50;
constexpr uint32_t local_signature = 0x04034B50;
constexpr uint32_t spanned_signature = 0x08074B50;  // the first part of a spanned archive starts with it
constexpr uint32_t zip64_locator_signature = 0x07064B50;
constexpr uint32_t end_size = 22;  // the end record without its comment
constexpr uint32_t central_size = 46;
constexpr uint32_t local_size = 30;
constexpr uint32_t zip64_locator_size = 20;
constexpr uint32_t largest_comment = 0xFFFF;
// The longest central record: its fixed part, then a name, an extra field and a comment
// of 65,535 bytes each. The directory is read in pieces of at least this many bytes.
constexpr uint32_t largest_central = central_size + 3 * 0xFFFF;
constexpr uint32_t directory_piece = 256 * 1024;

constexpr uint16_t flag_encrypted = 1 << 0;
constexpr uint16_t flag_descriptor = 1
                                     << 3;  // CRC and sizes follow the data; the local header may hold zeros
constexpr uint16_t flag_utf8 = 1 << 11;
constexpr uint16_t method_stored = 0;
constexpr uint16_t method_deflate = 8;
constexpr uint16_t method_aes = 99;
constexpr uint16_t unicode_path_field = 0x7075;

// A file here holds at most this many bytes.
constexpr uint32_t largest_entry = 0x7FFFFFFF;
// Deflate's best case: a block of one-bit codes for matches of 258 bytes gives 1032
// bytes for every byte of the stream. A recorded size beyond that is a lie.
constexpr uint64_t deflate_ratio = 1032;

// The upper half of code page 437, which names are in unless they say otherwise.
const uint16_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

uint16_t read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t read32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Bytes that spell a name, and how to read them.
struct name_source {
    const uint8_t* bytes;  // not owned: inside the archive
    uint32_t length;
    bool utf8;  // otherwise code page 437
};

// Writes the UTF-8 form of a name at out, when out is not null, and returns its
// length. Ill-formed UTF-8 gives U+FFFD.
uint32_t decode_name(const name_source& source, char* out) {
    uint32_t written = 0;
    for (uint32_t i = 0; i < source.length;) {
        uint32_t code;
        if (source.utf8) {
            i += utf8_decode(reinterpret_cast<const char*>(source.bytes) + i, source.length - i, &code);
        } else {
            uint8_t byte = source.bytes[i++];
            code = byte < 0x80 ? byte : cp437_high[byte - 0x80];
        }
        written += utf8_encode(code, out ? out + written : nullptr);
    }
    return written;
}

// The data of the first extra field with this id; false when there is none. A field
// that runs past the end of the area ends the search: writers pad the area.
bool find_extra(const uint8_t* area, uint32_t length, uint16_t id, const uint8_t** data, uint32_t* size) {
    for (uint32_t at = 0; length - at >= 4;) {
        uint32_t field_size = read16(area + at + 2);
        if (field_size > length - at - 4) return false;
        if (read16(area + at) == id) {
            *data = area + at + 4;
            *size = field_size;
            return true;
        }
        at += 4 + field_size;
    }
    return false;
}

// A name in UTF-8 when the entry says so; otherwise Info-ZIP's Unicode path field when
// it belongs to this very name (version 1, the CRC-32 of the stored name) and holds
// well-formed UTF-8 without zero bytes; otherwise UTF-8 when the name's own bytes are
// well-formed UTF-8 beyond ASCII, as Info-ZIP's zip on Unix and macOS's archiver write
// names without saying so; otherwise code page 437. A name in code page 437 is seldom
// well-formed UTF-8 as well: it would take pairs such as "├⌐", which names do not hold.
name_source choose_name(const uint8_t* raw, uint32_t raw_length, uint16_t flags, const uint8_t* extra,
                        uint32_t extra_length) {
    if (flags & flag_utf8) return {raw, raw_length, true};
    const uint8_t* field;
    uint32_t size;
    if (find_extra(extra, extra_length, unicode_path_field, &field, &size) && size >= 5 && field[0] == 1 &&
        read32(field + 1) == crc32(0, raw, raw_length)) {
        const uint8_t* unicode = field + 5;
        uint32_t unicode_length = size - 5;
        if (utf8_valid(reinterpret_cast<const char*>(unicode), unicode_length) &&
            !memchr(unicode, 0, unicode_length)) {
            return {unicode, unicode_length, true};
        }
    }
    bool beyond_ascii = false;
    for (uint32_t i = 0; i < raw_length && !beyond_ascii; i++) beyond_ascii = raw[i] >= 0x80;
    return {raw, raw_length, beyond_ascii && utf8_valid(reinterpret_cast<const char*>(raw), raw_length)};
}

}  // namespace

struct zip_archive::record {
    uint32_t name;             // where its UTF-8 name starts in the names block
    uint32_t compressed_size;  // bytes of data in the archive
    uint32_t size;             // bytes the entry holds once extracted
    uint32_t crc32;            // CRC-32 of those bytes
    uint32_t header_offset;    // where its local header starts, counted from the archive's first record
    uint32_t raw_name_crc;     // of the name's bytes as stored, which the local header repeats
    uint16_t raw_name_length;
    uint16_t method;  // 0 stored, 8 deflate, others refused
    uint16_t flags;   // general purpose bits: 0 encrypted, 3 data descriptor, 11 UTF-8 name
    bool folder;
    archive_result refusal;  // ok, or why extract refuses the entry before reading it
};

zip_archive::zip_archive()
    : source(nullptr),
      base(0),
      directory_start(0),
      records(nullptr),
      names(nullptr),
      names_length(0),
      names_room(0),
      entries(0) {}

zip_archive::~zip_archive() {
    reset();
}

void zip_archive::reset() {
    delete[] records;
    delete[] names;
    source = nullptr;
    base = 0;
    directory_start = 0;
    records = nullptr;
    names = nullptr;
    names_length = 0;
    names_room = 0;
    entries = 0;
}

// The directory lies where the end record says, or, in an archive behind a program that
// unpacks it, as many bytes further on as that program takes: then the offsets count
// from the archive's own first byte. Either way it ends at or before the end record.
archive_result zip_archive::find_directory(uint64_t end, uint32_t start, uint32_t size, uint16_t count) {
    if (uint64_t{start} + size > end) return archive_result::damaged;
    base = 0;
    if (count == 0) return archive_result::ok;
    uint8_t signature[4];
    if (!source->read(start, signature, 4)) return archive_result::unreadable;
    if (read32(signature) == central_signature) return archive_result::ok;
    uint64_t prefix = end - size - start;
    if (prefix == 0) return archive_result::damaged;
    if (!source->read(prefix + start, signature, 4)) return archive_result::unreadable;
    if (read32(signature) != central_signature) return archive_result::damaged;
    base = prefix;
    return archive_result::ok;
}

archive_result zip_archive::open(archive_source& from, const char*) {
    reset();
    source = &from;
    archive_result result = read_directory();
    if (result != archive_result::ok) reset();
    return result;
}

archive_result zip_archive::read_directory() {
    uint64_t length = source->size();

    // The end record is the last one whose comment fits in what follows it.
    uint32_t tail_length =
        static_cast<uint32_t>(length < end_size + largest_comment ? length : end_size + largest_comment);
    uint64_t tail_start = length - tail_length;
    std::unique_ptr<uint8_t[]> tail(new (std::nothrow) uint8_t[tail_length ? tail_length : 1]);
    if (!tail) return archive_result::out_of_memory;
    if (!source->read(tail_start, tail.get(), tail_length)) return archive_result::unreadable;
    uint32_t end = tail_length >= end_size ? tail_length - end_size : 0;
    for (;; end--) {
        if (tail_length >= end_size && read32(tail.get() + end) == end_signature &&
            read16(tail.get() + end + 20) <= tail_length - end - end_size) {
            break;
        }
        if (end == 0) {
            // No end record: a file that starts as an archive's first part, or with its
            // first entry, lost its end; anything else is no archive.
            uint8_t start[4];
            if (length < 4) return archive_result::damaged;
            if (!source->read(0, start, 4)) return archive_result::unreadable;
            if (read32(start) == spanned_signature) return archive_result::split;
            return read32(start) == local_signature ? archive_result::truncated : archive_result::damaged;
        }
    }
    const uint8_t* e = tail.get() + end;
    uint16_t disk = read16(e + 4), directory_disk = read16(e + 6);
    uint16_t disk_count = read16(e + 8), count = read16(e + 10);
    uint32_t directory_size = read32(e + 12), directory_offset = read32(e + 16);
    tail.reset();
    uint64_t end_at = tail_start + end;

    if (end_at >= zip64_locator_size) {
        uint8_t locator[4];
        if (!source->read(end_at - zip64_locator_size, locator, 4)) return archive_result::unreadable;
        if (read32(locator) == zip64_locator_signature) return archive_result::unsupported;
    }
    if (disk == 0xFFFF || directory_disk == 0xFFFF || disk_count == 0xFFFF || count == 0xFFFF ||
        directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) {
        return archive_result::unsupported;
    }
    if (disk != 0 || directory_disk != 0 || disk_count != count) return archive_result::split;
    // Every record takes its fixed part at least: a count is believed only as far as the
    // directory's bytes could hold it, and those lie in the file.
    if (uint64_t{count} * central_size > directory_size) return archive_result::damaged;
    archive_result found = find_directory(end_at, directory_offset, directory_size, count);
    if (found != archive_result::ok) return found;
    directory_start = base + directory_offset;
    return read_records(directory_size, count);
}

// Appends the UTF-8 form of a name to the names block, which grows as names come and
// never past largest_zip_names (unsupported when it would); *at receives where it starts.
archive_result zip_archive::add_name(const uint8_t* bytes, uint32_t length, bool utf8, uint32_t* at) {
    name_source name = {bytes, length, utf8};
    uint64_t needed = uint64_t{names_length} + decode_name(name, nullptr) + 1;
    if (needed > largest_zip_names) return archive_result::unsupported;
    if (needed > names_room) {
        uint64_t room = names_room ? uint64_t{names_room} * 2 : 64 * 1024;
        if (room < needed) room = needed;
        if (room > largest_zip_names) room = largest_zip_names;
        char* grown = new (std::nothrow) char[room];
        if (!grown) return archive_result::out_of_memory;
        if (names_length) memcpy(grown, names, names_length);
        delete[] names;
        names = grown;
        names_room = static_cast<uint32_t>(room);
    }
    *at = names_length;
    names_length += decode_name(name, names + names_length);
    names[names_length++] = 0;
    return archive_result::ok;
}

// Reads the count central records from the directory's size bytes, a piece at a time:
// what they cost is their records and their names, never the directory's extra fields
// and comments, nor more than the bytes the records themselves take.
archive_result zip_archive::read_records(uint32_t size, uint16_t count) {
    records = new (std::nothrow) record[count ? count : 1];
    uint32_t piece_length = size < directory_piece ? size : directory_piece;
    std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[piece_length ? piece_length : 1]);
    if (!records || !piece) return archive_result::out_of_memory;
    uint64_t read_to = 0;  // of the directory's bytes, how many the piece has taken in
    uint32_t held = 0;     // bytes in the piece, from where the next record starts
    uint32_t held_at = 0;  // where they start in the piece
    // Makes the next wanted bytes of the directory lie in the piece; false when the
    // directory ends before them.
    archive_result failure = archive_result::damaged;
    auto have = [&](uint32_t wanted) {
        if (held >= wanted) return true;
        if (wanted - held > size - read_to) return false;
        memmove(piece.get(), piece.get() + held_at, held);
        held_at = 0;
        uint32_t n = static_cast<uint32_t>(size - read_to < piece_length - held ? size - read_to
                                                                                : piece_length - held);
        if (!source->read(directory_start + read_to, piece.get() + held, n)) {
            failure = archive_result::unreadable;
            return false;
        }
        read_to += n;
        held += n;
        return true;
    };
    for (uint32_t i = 0; i < count; i++) {
        if (!have(central_size)) return failure;
        const uint8_t* r = piece.get() + held_at;
        if (read32(r) != central_signature) return archive_result::damaged;
        uint32_t name_length = read16(r + 28), extra_length = read16(r + 30), comment_length = read16(r + 32);
        uint32_t record_size = central_size + name_length + extra_length + comment_length;
        static_assert(largest_central <= directory_piece, "a record fits in a piece");
        if (!have(record_size)) return failure;
        r = piece.get() + held_at;
        const uint8_t* name = r + central_size;
        // A zero byte would cut the name short wherever it is read as a text.
        if (memchr(name, 0, name_length)) return archive_result::damaged;

        record& rec = records[i];
        rec.flags = read16(r + 8);
        rec.method = read16(r + 10);
        rec.crc32 = read32(r + 16);
        rec.compressed_size = read32(r + 20);
        rec.size = read32(r + 24);
        rec.header_offset = read32(r + 42);
        uint16_t entry_disk = read16(r + 34);
        rec.raw_name_length = static_cast<uint16_t>(name_length);
        rec.raw_name_crc = static_cast<uint32_t>(crc32(0, name, name_length));

        rec.refusal = archive_result::ok;
        if ((rec.flags & flag_encrypted) || rec.method == method_aes) {
            rec.refusal = archive_result::encrypted;
        } else if (rec.compressed_size == 0xFFFFFFFF || rec.size == 0xFFFFFFFF ||
                   rec.header_offset == 0xFFFFFFFF || entry_disk == 0xFFFF) {
            rec.refusal = archive_result::unsupported;
        } else if (entry_disk != 0) {
            rec.refusal = archive_result::split;
        } else if (rec.method != method_stored && rec.method != method_deflate) {
            rec.refusal = archive_result::unsupported;
        } else if (rec.size > largest_entry) {
            rec.refusal = archive_result::too_large;
        }

        name_source chosen = choose_name(name, name_length, rec.flags, name + name_length, extra_length);
        archive_result named = add_name(chosen.bytes, chosen.length, chosen.utf8, &rec.name);
        if (named != archive_result::ok) return named;
        rec.folder = names_length - rec.name > 1 && names[names_length - 2] == '/';
        held_at += record_size;
        held -= record_size;
        entries = i + 1;
    }
    return archive_result::ok;
}

archive_entry zip_archive::entry(uint32_t index) const {
    archive_entry told;
    told.recorded = size_crc{};
    told.data_at = 0;
    told.folder = false;
    if (index >= entries) {
        told.name = "";
        return told;
    }
    const record& rec = records[index];
    told.name = names + rec.name;
    told.recorded.size = rec.size;
    told.recorded.crc32 = rec.crc32;
    // A size kept in the zip64 field, or an AES entry's CRC-32 that the directory leaves
    // out, is not known here; the entry is taken at what it does record.
    told.recorded.size_known = rec.size != 0xFFFFFFFF;
    told.recorded.crc_known = rec.method != method_aes;
    told.data_at = rec.header_offset;
    told.folder = rec.folder;
    return told;
}

archive_result zip_archive::extract(uint32_t index, archive_sink& sink) {
    uint64_t data_start = 0;
    archive_result result = check_local(index, &data_start);
    if (result != archive_result::ok) return result;
    const record& rec = records[index];
    uint32_t crc = 0;
    if (rec.method == method_stored) {
        result = copy_into(data_start, rec.size, sink, &crc);
    } else {
        uint64_t consumed = 0;
        result = inflate_into(*source, data_start, rec.compressed_size, rec.size, sink, &crc, &consumed);
        // The data ends where its records say: a stream cut short there is damaged data.
        if (result == archive_result::truncated) result = archive_result::damaged;
    }
    if (result == archive_result::ok && crc != rec.crc32) result = archive_result::damaged;
    return result;
}

// Checks the entry's local header against its central record, and its recorded sizes
// against what its data can hold, before they decide anything; *data_start receives
// where its data begins in the source.
archive_result zip_archive::check_local(uint32_t index, uint64_t* data_start) {
    if (index >= entries) return archive_result::no_entry;
    const record& rec = records[index];
    if (rec.refusal != archive_result::ok) return rec.refusal;
    const record& entry = rec;

    // The local header lies before the central directory and tells the same story.
    uint64_t at = base + entry.header_offset;
    if (at > directory_start || directory_start - at < local_size) return archive_result::damaged;
    uint8_t local[local_size];
    if (!source->read(at, local, local_size)) return archive_result::unreadable;
    if (read32(local) != local_signature) return archive_result::damaged;
    uint16_t flags = read16(local + 6), method = read16(local + 8);
    uint32_t crc = read32(local + 14), compressed_size = read32(local + 18), size = read32(local + 22);
    uint32_t name_length = read16(local + 26), extra_length = read16(local + 28);
    uint64_t start = at + local_size + name_length + extra_length;
    if (start + entry.compressed_size > directory_start) return archive_result::damaged;
    if (name_length != rec.raw_name_length || method != entry.method ||
        (flags & flag_encrypted) != (entry.flags & flag_encrypted)) {
        return archive_result::damaged;
    }
    uint8_t piece[256];
    uint32_t name_crc = 0;
    for (uint32_t done = 0; done < name_length;) {
        uint32_t n = name_length - done < sizeof piece ? name_length - done : sizeof piece;
        if (!source->read(at + local_size + done, piece, n)) return archive_result::unreadable;
        name_crc = static_cast<uint32_t>(crc32(name_crc, piece, n));
        done += n;
    }
    if (name_crc != rec.raw_name_crc) return archive_result::damaged;
    // With a data descriptor the local header may leave its CRC and sizes zero.
    bool descriptor = (flags & flag_descriptor) != 0;
    auto agrees = [descriptor](uint32_t local_value, uint32_t central_value) {
        return local_value == central_value || (descriptor && local_value == 0);
    };
    if (!agrees(crc, entry.crc32) || !agrees(compressed_size, entry.compressed_size) ||
        !agrees(size, entry.size)) {
        return archive_result::damaged;
    }

    // The sizes must fit what the data can hold before they decide an allocation.
    if (entry.method == method_stored && entry.compressed_size != entry.size) return archive_result::damaged;
    if (entry.method == method_deflate && entry.size > uint64_t{entry.compressed_size} * deflate_ratio) {
        return archive_result::damaged;
    }
    *data_start = start;
    return archive_result::ok;
}

// Copies the size stored bytes at `at` into the sink, as much at a time as it has room for.
archive_result zip_archive::copy_into(uint64_t at, uint32_t size, archive_sink& sink, uint32_t* crc) {
    for (uint32_t done = 0; done < size;) {
        uint32_t room_length = 0;
        uint8_t* room = sink.room(&room_length);
        if (!room) return archive_result::declined;
        uint32_t n = room_length < size - done ? room_length : size - done;
        if (!source->read(at + done, room, n)) return archive_result::unreadable;
        *crc = static_cast<uint32_t>(crc32(*crc, room, n));
        sink.filled(n);
        done += n;
    }
    return archive_result::ok;
}

}  // namespace core
