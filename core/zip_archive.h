#pragma once

#include <cstdint>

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
    out_of_memory = 7,  // the entry's block could not be had
    no_entry = 8,       // no entry of that index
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
    uint32_t header_offset;    // where its local header starts in the archive
};

// A .zip archive held in memory: the central directory is read and checked by open,
// the entries' data only by extract. Every size and offset in the archive is checked
// before it is used. Zip64 archives and entries, encrypted entries and methods other
// than stored and deflate are refused.
class zip_archive {
public:
    zip_archive();
    ~zip_archive();  // releases the entries and their names
    zip_archive(const zip_archive&) = delete;
    zip_archive& operator=(const zip_archive&) = delete;

    // Reads the end record and the central directory of the length bytes at data, which
    // stay the caller's and must outlive this object (not owned; only read). ok with
    // the entries listed; otherwise damaged, zip64, spanned or out_of_memory, with no
    // entries. A second open forgets the first archive.
    zip_result open(const uint8_t* data, uint32_t length);

    uint32_t count() const { return entries; }
    // The entry at index, valid until the next open or the destruction; for an index of
    // count() or more, an empty entry named "".
    const zip_entry& entry(uint32_t index) const;

    // Extracts the entry at index after checking its local header against the central
    // record, and its length and CRC-32 against the records. ok: *output receives a
    // block from core::allocate_zeroed of *length bytes (the entry's size), which the
    // caller owns and releases with delete[]. Any other result hands nothing over and
    // leaves both as they were. A recorded size decides no allocation before it is
    // checked against the archive's own length and the 2 GiB limit.
    zip_result extract(uint32_t index, uint8_t** output, uint32_t* length) const;

private:
    struct record;
    void reset();

    const uint8_t* archive;     // not owned
    uint32_t directory_offset;  // where the central directory starts; entry data lies before it
    record* records;            // owned
    char* names;                // owned: every entry's name, one after the other
    uint32_t entries;
};

// True when the UTF-8 name ends in ".gba", in any case.
bool has_gba_extension(const char* name);

// The part of a name after its last "/" or "\" (the name itself when it has neither);
// points into name (not owned).
const char* base_name(const char* name);

// The name under which an entry may be created as a file in a folder: its base name,
// when the whole name keeps inside the archive's own folders ("/" and "\" both taken as
// separators: not absolute, no drive, no ".." part) and the base name passes
// is_safe_file_name. Null otherwise. Points into name (not owned).
const char* entry_file_name(const char* name);

// True when name may be created as a file inside a folder on Windows and names exactly
// that file there: valid UTF-8, not empty, at most 255 UTF-16 units, without path
// separators, control characters or any of < > : " | ? *, not ending in a dot or a
// space (so neither "." nor ".."), and not a device such as CON, PRN, AUX, NUL, COM1
// to COM9 or LPT1 to LPT9, whatever its case and extension.
bool is_safe_file_name(const char* name);

}  // namespace core
