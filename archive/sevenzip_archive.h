#pragma once

#include <cstdint>

#include "archive/archive.h"

namespace core {

// True when a file name (UTF-8, a path or a bare name) is one part of a split archive as
// 7-Zip names them: ".7z." followed by digits, "ROM.7z.001" for the first.
bool sevenzip_volume_name(const char* name);

// The most the decoders of one solid block may take for their dictionaries and models,
// in bytes; a block that needs more is refused (unsupported) before anything is taken.
// Beyond it the reader holds its headers, the decoders' probabilities (some 30 KiB for
// 7-Zip's settings) and a few buffers of 64 KiB.
constexpr uint64_t largest_sevenzip_memory = 64ull << 20;

// The most the records listed from the headers (entries, names, blocks, streams) may
// take beside the headers' own bytes; headers that would need more are too_large.
constexpr uint64_t largest_sevenzip_records = 12ull << 20;

// The most a reader decodes, from its open on, beside the bytes of the entry it gives:
// the entries before it in its solid block and whatever earlier extractions decoded.
// 256 MiB, or eight times the entry's recorded size when that is more, never more than
// 1 GiB; an entry past it is too_deep, told before its block decodes a byte when the
// records show it.
uint64_t sevenzip_decoding_budget(uint64_t entry_size);

// A .7z archive read through an archive_source, which reads at any offset: open reads
// the start header and the headers it points to (decoding them first when they are
// packed), extract decodes the one solid block that holds the entry asked for, as a
// stream: the entries before it are decoded and dropped, never held. Every size, offset
// and count in the headers is checked before it decides an allocation, an index or a
// loop. The signature is the list of kinds' to check (archive_kind_of); open checks the
// start header's version and checksum.
//
// Reads LZMA, LZMA2, PPMd, Deflate and stored data, through the filters BCJ, BCJ2, ARM,
// ARMT, ARM64 and Delta; other methods, and dictionaries or models larger than
// largest_sevenzip_memory, are unsupported, encrypted data or headers encrypted.
// Recorded sizes that run past the end of the file are truncated (an archive cut short,
// or the first part of a split one); a size of 4 GiB or more is the size recorded, and
// an entry of 2 GiB or more too_large.
class sevenzip_reader : public archive {
public:
    sevenzip_reader();
    ~sevenzip_reader() override;  // releases the entries, their names and any block being decoded
    sevenzip_reader(const sevenzip_reader&) = delete;
    sevenzip_reader& operator=(const sevenzip_reader&) = delete;

    // ok with the entries listed (none for an archive of nothing); otherwise damaged,
    // truncated, encrypted, unsupported, too_large, out_of_memory or unreadable, with no
    // entries.
    // The name is not needed: a .7z names all its entries.
    archive_result open(archive_source& source, const char* name) override;
    uint32_t count() const override { return entries; }
    // An entry's data lies where its solid block and its offset in it say: entries
    // never share data. Folders and empty files are of size 0, each its own.
    archive_entry entry(uint32_t index) const override;
    // An empty file gives nothing and is ok; a folder is no_entry. An entry past the
    // decoding budget (sevenzip_decoding_budget) is too_deep. Entries taken in their
    // order in a solid block continue its decoding where the last one stopped, whether
    // it ended, was declined or was refused by its budget; an earlier entry starts the
    // block again.
    archive_result extract(uint32_t index, archive_sink& sink) override;

    // The work done since the last open, for tests to bound it: bytes read from the
    // source, and bytes that the entries' solid blocks decoded (those dropped before an
    // entry too; packed headers are not counted here).
    uint64_t bytes_read() const { return read_count; }
    uint64_t bytes_decoded() const { return decoded_count; }

    // What is left of largest_sevenzip_records for the records that open lists; the
    // parsing helpers of the source charge it.
    struct ledger {
        uint64_t left;
        bool exceeded;  // a block was refused for want of room
    };

private:
    struct record;
    struct streams;
    class block_decoder;
    void reset();
    archive_result read_headers();
    archive_result read_header(const uint8_t* header, uint64_t length);
    archive_result read_files(const uint8_t* at, const uint8_t* end);
    archive_result decode_header(const uint8_t* at, const uint8_t* end, uint8_t** header, uint64_t* length);
    archive_result start_block(uint32_t block);

    archive_source* source;  // not owned
    streams* main;           // owned: the blocks and their coders
    uint8_t* header;         // owned: the headers as read or decoded, which the coders' properties point into
    uint64_t header_start;   // where the headers lie in the source, after every packed stream
    record* records;         // owned
    char* names;             // owned: every entry's name, one after the other
    uint32_t entries;
    block_decoder* cursor;  // owned: the block being decoded, kept for the next entry of it
    uint64_t read_count;
    uint64_t decoded_count;
    ledger records_room;
};

}  // namespace core
