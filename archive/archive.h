#pragma once

#include <cstdint>

#include "core/file.h"
#include "core/size_crc.h"

namespace core {

// Where an archive's bytes come from: read at any offset, so that an archive never has
// to be in memory whole.
class archive_source {
public:
    virtual ~archive_source() = default;
    // The archive's length in bytes.
    virtual uint64_t size() const = 0;
    // Reads exactly length bytes at offset into destination; false when they could not
    // all be read.
    virtual bool read(uint64_t offset, uint8_t* destination, uint32_t length) = 0;
};

// Bytes held in memory; they stay the caller's and must outlive this object.
class archive_memory : public archive_source {
public:
    archive_memory(const uint8_t* data, uint64_t length) : data(data), length(length) {}
    uint64_t size() const override { return length; }
    bool read(uint64_t offset, uint8_t* destination, uint32_t count) override;

private:
    const uint8_t* data;  // not owned
    uint64_t length;
};

// Bytes in a file on a disk, read a part at a time; the reader stays the caller's,
// open, and must outlive this object.
class archive_file : public archive_source {
public:
    explicit archive_file(file_reader& file) : file(file) {}
    uint64_t size() const override { return file.size(); }
    bool read(uint64_t offset, uint8_t* destination, uint32_t count) override {
        return file.read(offset, destination, count);
    }

private:
    file_reader& file;
};

// Where bytes go, in order, as they are read or unpacked.
class archive_sink {
public:
    virtual ~archive_sink() = default;
    // Where the next bytes go, with room for *length of them (at least 1); null when the
    // sink wants no more, which ends the extraction as declined.
    virtual uint8_t* room(uint32_t* length) = 0;
    // The first length bytes of the last room given hold the next bytes.
    virtual void filled(uint32_t length) = 0;
    // The reader is decoding the archive's data that lies ahead of the entry's own (a
    // solid archive's other files), done bytes of ahead so far, before the first room is
    // asked for. False ends the extraction as declined.
    virtual bool passing(uint64_t done, uint64_t ahead) {
        (void)done;
        (void)ahead;
        return true;
    }
};

// Reads source's bytes from its start into sink's rooms, as much at a time as a room
// holds, until the sink wants no more or the source has given all it has. True when the
// sink wanted no more or every byte went; false when the source failed to give one.
bool pour(archive_source& source, archive_sink& sink);

// What reading an archive or one of its entries found, whatever its kind.
enum class archive_result : uint32_t {
    ok = 0,
    damaged = 1,        // cut short, records contradicting each other, data failing its checks
    encrypted = 2,      // unsupported: the entry is encrypted
    unsupported = 3,    // unsupported: a method, a record or a layout this reader does not read
    too_large = 4,      // unsupported: the entry holds more than a file may have here
    out_of_memory = 5,  // a block the reader needed could not be had
    no_entry = 6,       // no entry of that index
    unreadable = 7,     // the archive's bytes could not be read (the source failed)
    declined = 8,       // the sink wanted no more of the entry's bytes; its checks were not made
    split = 9,          // unsupported: the file is one part of an archive split into several
    truncated = 10,     // the file ends before the archive's own records say it does
    too_deep = 11,      // the entry lies after more data than a reader decodes to reach it
};

// True for the results that name a kind of archive or entry the reader does not read.
bool archive_unsupported(archive_result result);

// One entry as the archive's own records give it, before anything is unpacked.
struct archive_entry {
    const char* name;  // UTF-8, zero-terminated, owned by the archive; folders end in "/"
    // The bytes the entry holds once extracted and their CRC-32; the size is unknown when
    // the records keep it where this reader does not look, the CRC-32 when the records
    // leave it out (encryption may).
    size_crc recorded;
    // Where the entry's data lies in the archive: two entries with the same value are
    // one and the same data, whatever their names.
    uint64_t data_at;
    // A folder, not a file: its name ends in "/". Its bytes, if any, are no file's.
    bool folder;
};

// An archive read through an archive_source: open reads the archive's directory only,
// extract the data of the one entry it is asked for. Every size and offset is checked
// before it is used.
class archive {
public:
    virtual ~archive() = default;
    // Reads the directory from source, which stays the caller's and must outlive this
    // object (or the next open); name is the archive file's name (UTF-8, a path or a bare
    // name, not kept), which names an entry the archive's records leave unnamed. The
    // source starts with one of its kind's signatures, or for a kind whose records may
    // follow other bytes may start otherwise (open_archive checks that). ok with
    // the entries listed; otherwise the failure, with no entries: truncated when the file
    // ends before the records say, split when it is one part of several. A second open
    // forgets the first archive.
    virtual archive_result open(archive_source& source, const char* name) = 0;
    virtual uint32_t count() const = 0;
    // The entry at index, its name valid until the next open or the destruction; for an
    // index of count() or more, an empty entry named "".
    virtual archive_entry entry(uint32_t index) const = 0;
    // Extracts the entry at index into sink: nothing goes to the sink before the
    // entry's records have passed their checks, never more than its size goes, and its
    // CRC-32 is checked once the last byte has. ok when the whole entry went and passed;
    // declined when the sink asked for no more; otherwise the entry's failure, with part
    // of its bytes perhaps given already.
    virtual archive_result extract(uint32_t index, archive_sink& sink) = 0;
};

// Bytes that a file of one kind of archive starts with.
struct archive_signature {
    const uint8_t* bytes;
    uint32_t length;  // at most longest_archive_signature
};

constexpr uint32_t longest_archive_signature = 16;

// A kind of archive this program reads: how players and their systems name its files,
// how its bytes begin, and the reader for it.
struct archive_kind {
    const char* ending;      // the file name's ending, lower case with its dot: ".zip"
    const char* media_type;  // as browsers name the kind: "application/zip"
    // The starts that tell a file of this kind, signature_count of them: the first is
    // how an archive of the kind begins, the others how its rarer shapes do.
    const archive_signature* signatures;
    uint32_t signature_count;
    // True when the archive's records may lie after other bytes (a program that unpacks
    // it), so that a file need not start with a signature to be read as this kind.
    bool after_other_bytes;
    // A new, unopened reader of this kind, from new (nothrow); null without memory.
    archive* (*make)();
    // True when a UTF-8 file name is one part of an archive of this kind split into
    // several, as its archiver names them ("ROM.7z.001"); null for a kind without parts.
    bool (*part_name)(const char* name);
};

// The kinds of archive this program reads, in the order the player is told of them;
// *count receives their number. The list lives as long as the program.
const archive_kind* archive_kinds(uint32_t* count);

// The kind whose ending a UTF-8 file name or path has, in any case, or whose split
// parts it is named as; null for none.
const archive_kind* archive_kind_named(const char* name);

// Opens archive, a reader of kind, on source, the bytes of the file named name (UTF-8):
// as archive::open once the source has been found to start with one of the kind's
// signatures (damaged, or unreadable, otherwise; unless the kind's archives may follow
// other bytes). A file named as one part of a split archive is split when it is cut short
// or, past the first part, starts with no signature at all.
archive_result open_archive(archive& archive, archive_source& source, const archive_kind& kind,
                            const char* name);

// The kind one of whose signatures the first length bytes of a file start with; null for
// none.
const archive_kind* archive_kind_of(const uint8_t* data, uint32_t length);

}  // namespace core
