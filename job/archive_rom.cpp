#include "job/archive_rom.h"

#include <cstring>

#include "core/file_name.h"
#include "core/string.h"

namespace {

const char romEnding[] = ".gba";

}  // namespace

bool isArchiveName(const char* name) {
    return core::archive_kind_named(name) != nullptr;
}

bool isRomFileName(const char* name) {
    return core::ends_with_nocase(name, romEnding) || isArchiveName(name);
}

core::string romFilePatterns() {
    core::string patterns("*");
    patterns.append(romEnding);
    uint32_t count = 0;
    const core::archive_kind* kinds = core::archive_kinds(&count);
    for (uint32_t i = 0; i < count; i++) patterns.append(";*").append(kinds[i].ending);
    return patterns;
}

core::string romFileAccept() {
    core::string accept(romEnding);
    uint32_t count = 0;
    const core::archive_kind* kinds = core::archive_kinds(&count);
    for (uint32_t i = 0; i < count; i++) accept.append(",").append(kinds[i].ending);
    for (uint32_t i = 0; i < count; i++) accept.append(",").append(kinds[i].media_type);
    return accept;
}

bool isRomEntryName(const char* name) {
    static const char macFolder[] = "__MACOSX/";
    if (strncmp(name, macFolder, sizeof macFolder - 1) == 0 || strstr(name, "/__MACOSX/")) return false;
    if (strncmp(core::file_name_part(name), "._", 2) == 0) return false;
    return core::ends_with_nocase(name, romEnding);
}

namespace {

// True when the directory records the entry as an image of this size and CRC-32. An entry
// whose size or CRC-32 the reader does not know (a zip64 size, an AES entry's CRC-32) is
// taken at what it does record: it may well be the ROM, one that this program cannot
// unpack, and the player is better told that than that it is the wrong ROM.
bool recordedAs(const core::archive_entry& entry, uint32_t size, uint32_t crc) {
    const core::size_crc& recorded = entry.recorded;
    return (!recorded.size_known || recorded.size == size) && (!recorded.crc_known || recorded.crc32 == crc);
}

}  // namespace

bool sameRecord(const core::size_crc& one, const core::size_crc& other) {
    return one.size_known && one.crc_known && other.size_known && other.crc_known && one.size == other.size &&
           one.crc32 == other.crc32;
}

ArchiveRom findArchiveRom(const core::archive& zip, const patch::ups_summary& patch, uint32_t* index) {
    uint32_t roms = 0, matches = 0, match = 0;
    for (uint32_t i = 0; i < zip.count(); i++) {
        core::archive_entry entry = zip.entry(i);
        if (!isRomEntryName(entry.name)) continue;
        roms++;
        bool original = recordedAs(entry, patch.a.size, patch.a.crc32);
        bool patched = recordedAs(entry, patch.b.size, patch.b.crc32);
        if (!original && !patched) continue;
        if (matches == 0) match = i;
        if (matches == 0 || !sameRecord(entry.recorded, zip.entry(match).recorded)) matches++;
    }
    if (roms == 0) return ArchiveRom::none;
    if (matches == 0) return ArchiveRom::wrong;
    if (matches > 1) return ArchiveRom::several;
    *index = match;
    return ArchiveRom::found;
}
