#pragma once

#include <cstdint>

#include "archive/archive.h"
#include "core/string.h"
#include "patch/ups.h"

// Which entry of an archive is the ROM that a patch is for, told by what the
// archive's central directory records, before anything is unpacked.
enum class ArchiveRom : uint32_t {
    found,    // exactly one ROM entry is the patch's original or patched image
    none,     // no entry is a ROM at all
    wrong,    // ROM entries, none of them either image
    several,  // more than one ROM entry is one of the images, not all of them the same one
};

// True when two records are of one content: both sizes and CRC-32s known and equal.
bool sameRecord(const core::size_crc& one, const core::size_crc& other);

// True when a file's UTF-8 name or path is an archive's: it ends as one of the kinds of
// core::archive_kinds does, in any case.
bool isArchiveName(const char* name);

// True when a file's UTF-8 name or path may be a ROM the player gives: a ROM's (".gba")
// or an archive's, in any case. What a drop takes.
bool isRomFileName(const char* name);

// The patterns of the files a ROM may come in, for a file dialog's filter: "*.gba;*.zip".
core::string romFilePatterns();

// The same for a browser's file input (its accept attribute): endings and media types,
// ".gba,.zip,application/zip".
core::string romFileAccept();

// True when an archive entry's UTF-8 name is a Game Boy Advance ROM's: it ends in ".gba",
// in any case, and is not the extra data that macOS's archiver adds beside each file (a
// name in the "__MACOSX/" folder, or a file name beginning "._").
bool isRomEntryName(const char* name);

// Finds the ROM entry whose recorded size and CRC-32 are those of the patch's original
// (size_a, checksum_a) or patched image (size_b, checksum_b); a value the archive keeps
// where its reader does not look (a zip64 size) or not at all (AES leaves the CRC-32 out)
// is not held against an entry. Entries that record the same known size and CRC-32 are
// copies of one ROM under several names, and the first of them is found. For found,
// *index receives its index; otherwise *index is left as it was.
ArchiveRom findArchiveRom(const core::archive& zip, const patch::ups_summary& patch, uint32_t* index);
