#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// .zip archives made in memory, with zlib's deflate, the way archivers write them: a
// local header and the data of each entry, then the central directory and the end
// record. Tests change the bytes afterwards to damage a record.

// One entry: methods stored (0) and deflate (8) get real data; any other method keeps
// the content as it is.
struct zip_item {
    std::string name;  // the bytes as stored
    std::vector<uint8_t> content;
    uint16_t method = 8;
    uint16_t flags = 0;
    std::vector<uint8_t> extra;  // in the local header and the central record
    // For content that is already deflated: the length and CRC-32 of what it inflates to.
    bool deflated = false;
    uint32_t size = 0;
    uint32_t crc = 0;
};

zip_item zip_file(const std::string& name, std::vector<uint8_t> content, uint16_t method = 8);

// A deflated entry made from data deflated elsewhere, which inflates to size bytes of
// that CRC-32.
zip_item zip_deflated(const std::string& name, std::vector<uint8_t> data, uint32_t size, uint32_t crc);

// An honest entry of length zero bytes, deflated a part at a time: a small archive entry
// that inflates to much more, without ever holding it.
zip_item zip_zeros(const std::string& name, uint32_t length);

// An archive and where its records lie.
struct zip_made {
    std::vector<uint8_t> bytes;
    std::vector<size_t> local;    // each entry's local header
    std::vector<size_t> central;  // each entry's central record
    size_t end = 0;               // the end record
};

zip_made make_zip(const std::vector<zip_item>& entries, const std::string& comment = "");

// The archive of one entry with its central record repeated until there are count of
// them, all pointing at the one entry's data, as a hostile archive may be made.
zip_made make_zip_of_repeated_record(const zip_item& entry, uint32_t count);

uint32_t zip_crc(const std::vector<uint8_t>& bytes);

// A gzipped file as gzip writes one: the header with the fields asked for, the content
// deflated, then the trailer of its CRC-32 and its size.
struct gzip_item {
    std::vector<uint8_t> content;
    bool named = true;
    std::string name;            // the header's file name, as stored, when named
    std::string comment;         // in the header when not empty
    std::vector<uint8_t> extra;  // the extra field's data, in the header when not empty
    bool header_crc = false;     // the header's own checksum
};

std::vector<uint8_t> make_gzip(const gzip_item& item);

// Little-endian numbers, written over bytes or appended to them.
void put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
uint32_t get32(const std::vector<uint8_t>& bytes, size_t at);
void append16(std::vector<uint8_t>& bytes, uint32_t value);
void append32(std::vector<uint8_t>& bytes, uint32_t value);
