#include "job/archive_rom.h"

#include <cstring>

#include "core/file_name.h"
#include "core/string.h"

bool isArchiveName(const char* name) {
    return core::ends_with_nocase(name, ".zip");
}

bool isRomEntryName(const char* name) {
    static const char macFolder[] = "__MACOSX/";
    if (strncmp(name, macFolder, sizeof macFolder - 1) == 0 || strstr(name, "/__MACOSX/")) return false;
    if (strncmp(core::file_name_part(name), "._", 2) == 0) return false;
    return core::ends_with_nocase(name, ".gba");
}

namespace {

// True when the directory records the entry as an image of this size and CRC-32. An entry
// whose size lies in its zip64 field, or that AES encryption leaves without a CRC-32, is
// taken at what it does record: it may well be the ROM, one that this program cannot
// unpack, and the player is better told that than that it is the wrong ROM.
bool recordedAs(const core::zip_entry& entry, uint32_t size, uint32_t crc) {
    const uint32_t zip64Marker = 0xFFFFFFFF;
    const uint16_t methodAes = 99;
    return (entry.size == size || entry.size == zip64Marker) &&
           (entry.crc32 == crc || entry.method == methodAes);
}

}  // namespace

ArchiveRom findArchiveRom(const core::zip_archive& zip, const patch::ups_summary& patch, uint32_t* index) {
    uint32_t roms = 0, matches = 0, match = 0;
    for (uint32_t i = 0; i < zip.count(); i++) {
        const core::zip_entry& entry = zip.entry(i);
        if (!isRomEntryName(entry.name)) continue;
        roms++;
        bool original = recordedAs(entry, patch.size_a, patch.checksum_a);
        bool patched = recordedAs(entry, patch.size_b, patch.checksum_b);
        if (original || patched) {
            matches++;
            match = i;
        }
    }
    if (roms == 0) return ArchiveRom::none;
    if (matches == 0) return ArchiveRom::wrong;
    if (matches > 1) return ArchiveRom::several;
    *index = match;
    return ArchiveRom::found;
}
