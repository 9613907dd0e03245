#pragma once

#include <cstdint>

#include "archive/archive.h"

namespace core {

// What reading a .zip archive or one of its entries found.
enum class zip_result : uint32_t {
    ok = 0,
    damaged = 1,    // cut short, a record out of place or contradicting another, or data failing its checks
    encrypted = 2,  // unsupported: the entry is encrypted
    zip64 = 3,      // unsupported: zip64 records or their 0xFFFF / 0xFFFFFFFF markers
    method = 4,     // unsupported: compressed otherwise than stored or deflate
    too_large = 5,  // unsupported: the entry holds 2 GiB or more, more than a file may have here
    spanned = 6,    // unsupported: the archive is one part of several
    out_of_memory = 7,  // a block the reader needed could not be had
    no_entry = 8,       // no entry of that index
    unreadable = 9,     // the archive's bytes could not be read (the source failed)
    declined = 10,      // the sink wanted no more of the entry's bytes; its checks were not made
};

// True for the results that name a kind of archive or entry this reader does not read.
bool zip_unsupported(zip_result result);

// One entry as the central directory records it.
struct zip_entry {
    const char* name;          // UTF-8, zero-terminated, owned by the archive; folders end in "/"
    uint32_t compressed_size;  // bytes of data in the archive
    uint32_t size;             // bytes the entry holds once extracted
    uint32_t crc32;            // CRC-32 of those bytes
    uint16_t method;           // 0 stored, 8 deflate, others unsupported
    uint16_t flags;            // general purpose bits: 0 encrypted, 3 data descriptor, 11 UTF-8 name
    uint32_t header_offset;    // where its local header starts, counted from the archive's first record
};

// The .zip reader reads through the sources and into the sinks of every archive kind.
using zip_source = archive_source;
using zip_memory = archive_memory;
using zip_file = archive_file;
using zip_sink = archive_sink;

// A .zip archive read through a zip_source: open reads the end record and the central
// directory only, extract the local header and the data of the one entry it is asked
// for. Every size and offset in the archive is checked before it is used. Zip64
// archives and entries, encrypted entries and methods other than stored and deflate are
// refused. Bytes before the archive's first record (a self-extracting program) are
// allowed, whether the archive's offsets count them or not.
class zip_archive {
public:
    zip_archive();
    ~zip_archive();  // releases the entries and their names
    zip_archive(const zip_archive&) = delete;
    zip_archive& operator=(const zip_archive&) = delete;

    // Reads the end record and the central directory from source, which stays the
    // caller's and must outlive this object (or the next open). ok with the entries
    // listed; otherwise damaged, zip64, spanned, out_of_memory or unreadable, with no
    // entries. A second open forgets the first archive.
    zip_result open(zip_source& source);

    uint32_t count() const { return entries; }
    // The entry at index, valid until the next open or the destruction; for an index of
    // count() or more, an empty entry named "".
    const zip_entry& entry(uint32_t index) const;

    // Extracts the entry at index after checking its local header against the central
    // record, and its length and CRC-32 against the records. ok: *output receives a
    // block from new[] of *length bytes (the entry's size), which the caller owns and
    // releases with delete[]. Any other result hands nothing over and leaves both as
    // they were. The block is taken only once the recorded size has been checked against
    // the archive's own length and the 2 GiB limit; inflation stops there, and data
    // that would inflate to more than the recorded size is damaged.
    zip_result extract(uint32_t index, uint8_t** output, uint32_t* length) const;

    // Extracts the entry at index into sink, with the same checks: nothing goes to the
    // sink before the local header and the recorded sizes have passed them, never more
    // than the recorded size goes, and the CRC-32 is checked once the last byte has.
    // ok when the whole entry went and passed; declined when the sink asked for no more;
    // otherwise the entry's failure, with part of its bytes perhaps given already.
    zip_result extract(uint32_t index, zip_sink& sink) const;

private:
    struct record;
    void reset();
    zip_result read_directory();
    zip_result find_directory(uint64_t end, uint32_t start, uint32_t size, uint16_t count);
    zip_result check_local(uint32_t index, uint64_t* data_start) const;
    zip_result copy_into(uint64_t at, uint32_t size, zip_sink& sink, uint32_t* crc) const;
    zip_result inflate_into(uint64_t at, uint32_t compressed_size, uint32_t size, zip_sink& sink,
                            uint32_t* crc) const;

    zip_source* source;        // not owned
    uint64_t base;             // where the archive's offsets count from in the source
    uint64_t directory_start;  // in the source; entry data lies before it
    uint8_t* directory;        // owned: the central directory as read
    record* records;           // owned
    char* names;               // owned: every entry's name, one after the other
    uint32_t entries;
};

// The .zip reader behind the interface of every archive kind, its failures in their
// common words: zip64 records and sizes, other methods and spanned archives are
// unsupported. An entry's data lies where its local header starts.
class zip_reader : public archive {
public:
    archive_result open(archive_source& source) override;
    uint32_t count() const override { return zip.count(); }
    archive_entry entry(uint32_t index) const override;
    archive_result extract(uint32_t index, archive_sink& sink) override;

private:
    zip_archive zip;
};

// The .zip result in the words of every archive kind.
archive_result archive_result_of(zip_result result);

}  // namespace core
