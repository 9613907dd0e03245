#pragma once

#include <cstdint>

#include "job/file_facts.h"

// The copies of the game other than the original that the team has checked, and the
// expected ROM's header facts, as the release writes them beside the patch: each copy
// with a bridge, a UPS patch that turns it into the original. A ROM that is none of the
// patch's images but has a known copy's size and CRC-32 is turned into the original by
// its bridge first (job/patch_job.h).
//
// The file, little-endian throughout:
//   "ZCOPIES1"                      8 bytes
//   the expected ROM's header       32 bytes (the original's bytes 0xA0 to 0xBF)
//   the expected ROM's size         4 bytes
//   the number of copies            4 bytes, at most knownCopiesMost
//   each copy:
//     its size, its CRC-32          4 bytes each
//     its label's length            4 bytes, 1 to knownCopyLabelLongest
//     its label                     UTF-8, no control characters
//     its bridge's length           4 bytes, the bytes that are left at most
//     its bridge                    a UPS patch from the copy to the original
//   the CRC-32 of all bytes before  4 bytes
// The whole file is at most knownCopiesLargest bytes.

constexpr uint32_t knownCopiesMost = 16;
constexpr uint32_t knownCopyLabelLongest = 64;
constexpr uint32_t knownCopiesLargest = 64u << 20;
// The file's name beside the patch.
constexpr const char knownCopiesName[] = "zarvona.copies";

// One copy: what it is called for the player, how it is known, and its bridge.
struct KnownCopy {
    char label[knownCopyLabelLongest + 1] = {};  // UTF-8, zero-terminated
    uint32_t size = 0;
    uint32_t crc = 0;
    const uint8_t* bridge = nullptr;  // inside the file's block, which the list owns
    uint32_t bridgeLength = 0;
};

// What reading the file found.
enum class CopiesRead : uint32_t {
    none,     // no file, or an empty one: nothing is known beyond the patch
    read,     // the expected ROM and the copies, all their checks holding
    damaged,  // a wrong signature or checksum, a count, length or label out of range
};

// The list read from the file's bytes.
class KnownCopies {
public:
    KnownCopies() = default;
    ~KnownCopies();
    KnownCopies(const KnownCopies&) = delete;
    KnownCopies& operator=(const KnownCopies&) = delete;

    // Reads the file's length bytes in block, from new[] or null, owned by the list from
    // here (any earlier list goes). Every count and length is checked against the bytes
    // there before it is used; nothing else is allocated. A block that is not read keeps
    // nothing known. No length is no file (none); a null block of some length is a file
    // that could not be read (damaged).
    CopiesRead take(uint8_t* block, uint32_t length);
    CopiesRead state() const { return read; }

    // The expected ROM; meaningful when state() is read.
    const ExpectedRom& expected() const { return rom; }
    uint32_t count() const { return copies; }
    // The copy at index, below count().
    const KnownCopy& copy(uint32_t index) const { return list[index]; }

private:
    void forget();

    uint8_t* bytes = nullptr;  // owned
    CopiesRead read = CopiesRead::none;
    ExpectedRom rom;
    uint32_t copies = 0;
    KnownCopy list[knownCopiesMost];
};

// Writes the file for expected and the copies into a block from new[] that the caller
// owns; *length receives its length. Null when they do not fit the file's limits (too
// many, a label out of range, larger than knownCopiesLargest) or without memory.
uint8_t* writeKnownCopies(const ExpectedRom& expected, const KnownCopy* copies, uint32_t count,
                          uint32_t* length);
