#pragma once

#include <cstdint>

#include "archive/archive.h"

namespace core {

// What reading a .7z archive or one of its entries found.
enum class sevenzip_result : uint32_t {
    ok = 0,
    damaged =
        1,  // not a .7z archive, a record out of place or contradicting another, or data failing its checks
    truncated = 2,   // the recorded sizes run past the end of the bytes: an archive cut short, or the first
                     // part of a split one (sevenzip_volume_name tells them apart by the file's name)
    encrypted = 3,   // unsupported: the entry's data, or the archive's headers, are encrypted
    method = 4,      // unsupported: packed with a method or filter this reader does not decode
    dictionary = 5,  // unsupported: decoding needs more than largest_sevenzip_memory for its dictionaries
    too_large = 6,   // unsupported: the entry holds 2 GiB or more, more than a file may have here;
                     // or the headers take more than 2 MiB
    out_of_memory = 7,  // a block the reader needed could not be had
    no_entry = 8,       // no entry of that index, or one without bytes to extract
    unreadable = 9,     // the archive's bytes could not be read (the source failed)
    declined = 10,      // the sink wanted no more of the entry's bytes; its checks were not made
};

// True for the results that name a kind of archive or entry this reader does not read.
bool sevenzip_unsupported(sevenzip_result result);

// True when a file name (UTF-8, a path or a bare name) is one part of a split archive as
// 7-Zip names them: ".7z." followed by digits, "ROM.7z.001" for the first.
bool sevenzip_volume_name(const char* name);

// The most the decoders of one solid block may take for their dictionaries and models,
// in bytes; a block that needs more is refused (dictionary) before anything is taken.
// Beyond it the reader holds its headers, the decoders' probabilities (some 30 KiB for
// 7-Zip's settings) and a few buffers of 64 KiB.
constexpr uint64_t largest_sevenzip_memory = 64ull << 20;

// One entry as the archive's headers record it.
struct sevenzip_entry {
    const char* name;         // UTF-8, zero-terminated, owned by the archive; folders end in "/"
    uint64_t size;            // bytes the entry holds once extracted; 0 for folders and empty files
    uint32_t crc32;           // CRC-32 of those bytes, when has_crc
    bool has_crc;             // the archive records a CRC-32 for the entry
    bool folder;              // a folder, not a file
    uint32_t block;           // the solid block that holds its bytes; sevenzip_no_block for none
    uint64_t block_offset;    // where its bytes start among the block's decoded bytes
    sevenzip_result refusal;  // ok, or why extract refuses the entry before decoding a byte
};

constexpr uint32_t sevenzip_no_block = 0xFFFFFFFF;

// A .7z archive read through an archive_source, which reads at any offset: open reads the
// start header and the headers it points to (decoding them first when they are packed),
// extract decodes the one solid block that holds the entry asked for, as a stream: the
// entries before it are decoded and dropped, never held. Every size, offset and count in
// the headers is checked before it decides an allocation, an index or a loop.
//
// Reads LZMA, LZMA2, PPMd, Deflate and stored data, through the filters BCJ, BCJ2, ARM,
// ARMT, ARM64 and Delta; anything else is refused as method, encrypted data as encrypted.
class sevenzip_archive {
public:
    sevenzip_archive();
    ~sevenzip_archive();  // releases the entries, their names and any block being decoded
    sevenzip_archive(const sevenzip_archive&) = delete;
    sevenzip_archive& operator=(const sevenzip_archive&) = delete;

    // Reads the headers from source, which stays the caller's and must outlive this
    // object (or the next open). ok with the entries listed; otherwise damaged, truncated,
    // encrypted (the headers are), method, dictionary, out_of_memory or unreadable, with
    // no entries. A second open forgets the first archive.
    sevenzip_result open(archive_source& source);

    uint32_t count() const { return entries; }
    // The entry at index, valid until the next open or the destruction; for an index of
    // count() or more, an empty entry named "".
    const sevenzip_entry& entry(uint32_t index) const;

    // Decodes the entry at index into sink, in order: nothing goes to the sink before the
    // entry's refusal and its block's headers have been checked, never more than its
    // recorded size goes, and its CRC-32 is checked once the last byte has. ok when the
    // whole entry went and passed (an empty file gives nothing); declined when the sink
    // asked for no more; otherwise the entry's failure, with part of its bytes perhaps
    // given already. Entries taken in order from one solid block continue its decoding
    // where the last one ended rather than starting the block again.
    sevenzip_result extract(uint32_t index, archive_sink& sink);

    // The work done since the last open, for tests to bound it: bytes read from the
    // source, and bytes that the entries' solid blocks decoded (those dropped before an
    // entry too; packed headers are not counted here).
    uint64_t bytes_read() const { return read_count; }
    uint64_t bytes_decoded() const { return decoded_count; }

private:
    struct streams;
    class block_decoder;
    void reset();
    sevenzip_result read_headers();
    sevenzip_result read_header(const uint8_t* header, uint64_t length);
    sevenzip_result read_files(const uint8_t* at, const uint8_t* end);
    sevenzip_result decode_header(const uint8_t* at, const uint8_t* end, uint8_t** header, uint64_t* length);

    archive_source* source;  // not owned
    streams* main;           // owned: the blocks and their coders
    uint8_t* header;         // owned: the headers as read or decoded, which the coders' properties point into
    uint64_t header_start;   // where the headers lie in the source, after every packed stream
    sevenzip_entry* records;  // owned
    char* names;              // owned: every entry's name, one after the other
    uint32_t entries;
    block_decoder* cursor;  // owned: the block being decoded, kept for the next entry of it
    uint64_t read_count;
    uint64_t decoded_count;
};

// The .7z reader behind the interface of every archive kind, its failures in their
// common words: an archive cut short is truncated; encrypted data or headers encrypted;
// other methods and dictionaries larger than it takes unsupported. An entry's data lies
// where its solid block and its offset in it say; a size of 4 GiB or more is recorded
// as UINT32_MAX, more than any file here.
class sevenzip_reader : public archive {
public:
    archive_result open(archive_source& source, const char* name) override;
    uint32_t count() const override { return sevenzip.count(); }
    archive_entry entry(uint32_t index) const override;
    // Entries taken in their order in a solid block continue its decoding.
    archive_result extract(uint32_t index, archive_sink& sink) override;
    // The bytes the entries' solid blocks decoded since the last open (sevenzip_archive).
    uint64_t bytes_decoded() const { return sevenzip.bytes_decoded(); }

private:
    sevenzip_archive sevenzip;  // extract keeps the block it decodes for the next entry
};

// The .7z result in the words of every archive kind.
archive_result archive_result_of(sevenzip_result result);

}  // namespace core
