#pragma once

#include <cstdint>

#include "archive/archive.h"

namespace core {

// A gzipped file (".gz") read through an archive_source as an archive of one entry: open
// reads the gzip header and the trailer only, extract inflates the one member's data.
//
// The entry is named by the header's file name when it has one that is a bare file name
// (at most largest_gzip_name bytes, no folder separators, no control characters; UTF-8
// when its bytes are well-formed UTF-8, otherwise Latin-1, as gzip defines it); otherwise
// by the archive's own file name without its ".gz". Its recorded size and CRC-32 are the
// trailer's, judged before anything is inflated: a size that the data could not inflate
// to, or that takes fewer bytes than the data, is damaged; one of 2 GiB or more, more than
// a file may have here, is refused as too_large when it is extracted. Then, for a size of
// at most largest_gzip_checked, open inflates the member once, keeping nothing, so that
// the entry it lists is one whose stream ends at the trailer with the trailer's size and
// CRC-32: a file cut short, a trailer that lies or a second member never opens. Its cost
// is the member's size in inflation, never more than one byte past the trailer's size; a
// larger member, which no ROM is, is listed as its trailer says without a byte inflated
// (extract still checks it all), so that a small file claiming gigabytes costs nothing.
class gzip_archive : public archive {
public:
    gzip_archive();
    ~gzip_archive() override;  // releases the entry's name
    gzip_archive(const gzip_archive&) = delete;
    gzip_archive& operator=(const gzip_archive&) = delete;

    // Reads the header after the signature (its flags, extra field, name, comment and
    // header checksum) and the trailer, then inflates a member of at most
    // largest_gzip_checked bytes once. ok with the one
    // entry; otherwise damaged (reserved flags, a failing header checksum, a field longer
    // than a header holds, a trailer that lies about the data, more after the member),
    // truncated (the file ends inside the header, its trailer or the stream),
    // out_of_memory or unreadable, with no entry.
    archive_result open(archive_source& source, const char* name) override;
    uint32_t count() const override { return opened ? 1 : 0; }
    archive_entry entry(uint32_t index) const override;
    // Inflates the member into the sink, never more than the trailer's size; ok when the
    // stream ended with that size, at the trailer, and the CRC-32 held; damaged when it
    // did not, or when more follows it (a second member); truncated when the data ends
    // before the stream does.
    archive_result extract(uint32_t index, archive_sink& sink) override;

private:
    void reset();
    archive_result read_header(const char* archive_name);
    archive_result check_stream();
    archive_result inflate_member(archive_sink& sink);
    bool take_name(const uint8_t* bytes, uint32_t length, bool latin1);

    archive_source* source;  // not owned
    char* name;              // owned: the entry's UTF-8 name
    uint64_t data_start;     // where the deflate stream starts in the source
    uint64_t data_length;    // its bytes, up to the trailer
    uint32_t size;           // the trailer's: the bytes of the member's data, modulo 2^32
    uint32_t crc;            // the trailer's CRC-32 of those bytes
    bool opened;
};

// The largest member whose stream open checks, in bytes: twice the largest Game Boy
// Advance ROM, so that every ROM and every over-dumped copy of one is checked.
constexpr uint32_t largest_gzip_checked = 64u << 20;

// The longest header file name taken as the entry's name, in bytes.
constexpr uint32_t largest_gzip_name = 255;

}  // namespace core
