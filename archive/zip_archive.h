#pragma once

#include <cstdint>

#include "archive/archive.h"

namespace core {

// A .zip archive read through an archive_source: open reads the end record and the
// central directory only, a piece at a time, extract the local header and the data of
// the one entry it is asked for. Every size and offset in the archive is checked before
// it is used. Bytes before the archive's first record (a self-extracting program) are
// allowed, whether the archive's offsets count them or not.
//
// Refused: zip64 archives and entries, methods other than stored and deflate
// (unsupported), encrypted entries (encrypted), entries of 2 GiB or more (too_large),
// one part of a spanned or split archive (split), and a directory whose names would take
// more than largest_zip_names (unsupported). Beyond the entry being extracted, the reader
// holds one record of about 40 bytes per entry, the names, and buffers of 256 KiB at most.
class zip_archive : public archive {
public:
    zip_archive();
    ~zip_archive() override;  // releases the entries and their names
    zip_archive(const zip_archive&) = delete;
    zip_archive& operator=(const zip_archive&) = delete;

    // Reads the end record and the central directory (name is not needed: every entry
    // is named). ok with the entries listed; otherwise damaged, truncated (a local header
    // at the start and no end record: the file was cut short), unsupported, split,
    // out_of_memory or unreadable, with no entries.
    archive_result open(archive_source& source, const char* name) override;
    uint32_t count() const override { return entries; }
    // An entry's data lies where its local header starts; a size kept in the zip64 field
    // or an AES entry's CRC-32 that the directory leaves out is not known.
    archive_entry entry(uint32_t index) const override;
    // Extracts the entry at index after checking its local header against the central
    // record, and its recorded sizes against what its data can hold: only then does
    // anything go to the sink, never more than the recorded size, and data that would
    // inflate to more is damaged. The CRC-32 is checked once the last byte has gone.
    archive_result extract(uint32_t index, archive_sink& sink) override;

private:
    struct record;
    void reset();
    archive_result read_directory();
    archive_result find_directory(uint64_t end, uint32_t start, uint32_t size, uint16_t count);
    archive_result read_records(uint32_t size, uint16_t count);
    archive_result add_name(const uint8_t* bytes, uint32_t length, bool utf8, uint32_t* at);
    archive_result check_local(uint32_t index, uint64_t* data_start);
    archive_result copy_into(uint64_t at, uint32_t size, archive_sink& sink, uint32_t* crc);

    archive_source* source;    // not owned
    uint64_t base;             // where the archive's offsets count from in the source
    uint64_t directory_start;  // in the source; entry data lies before it
    record* records;           // owned
    char* names;               // owned: every entry's name, one after the other, zero-terminated
    uint32_t names_length;     // bytes of names in use
    uint32_t names_room;       // bytes the names block holds
    uint32_t entries;
};

// The most bytes the names of one archive's entries may take, once decoded as UTF-8 and
// each zero-terminated: 128 bytes for each of the most entries a .zip without zip64 lists.
constexpr uint32_t largest_zip_names = 8u << 20;

}  // namespace core
