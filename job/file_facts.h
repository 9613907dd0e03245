#pragma once

#include <cstdint>

#include "archive/archive.h"
#include "core/size_crc.h"

// What a file is, told from its first bytes, its size and, when it was read whole, its
// CRC-32: never from its name. A front end that refuses a file as the ROM tells the
// player what it is instead (another game's ROM, another console's, a patch, an archive
// it cannot open, a web page saved in its place, a save file, a blank file, a picture, a
// document or a program picked by mistake). Facts only:
// the front ends' catalogue of words says them. Portable; allocates nothing.

// How many leading bytes recognition can use: a caller that does not hold the file reads
// this many (or the whole file when it is shorter). The farthest is a Super Nintendo
// ROM's header, which ends at 0xFFE0 of a ROM that has a copier's 512-byte header before
// it; every other ROM, archive and patch is told by its first 512 bytes, text and blank
// files by all the bytes looked at. A caller with only 64 KiB at hand loses only that
// SNES case.
constexpr uint32_t fileFactsWanted = 0x200 + 0xFFE0;

// The kinds. The values are fixed, for a front end that hands them on as numbers (the
// page to its script).
enum class FileKind : uint32_t {
    unknown = 0,          // none of the others
    empty = 1,            // no bytes at all
    gbaRom = 2,           // a Game Boy Advance ROM (rom, comparison)
    dsRom = 3,            // a Nintendo DS ROM (rom)
    gbRom = 4,            // a Game Boy or Game Boy Color ROM (rom, rom.gbColour)
    nesRom = 5,           // an NES ROM in the iNES or NES 2.0 format (rom.nes2)
    snesRom = 6,          // a Super Nintendo ROM (rom, rom.snesHiRom, rom.snesCopierHeader)
    n64Rom = 7,           // a Nintendo 64 ROM (rom, rom.n64Order)
    patch = 8,            // a patch file (patch)
    archive = 9,          // an archive (archive)
    webPage = 10,         // an HTML or XML document: a download that went wrong
    text = 11,            // printable UTF-8 or ASCII text
    save = 12,            // a typical save's size (saveSized) and none of the other kinds
    blank = 13,           // nothing but one byte value, 0x00 or 0xFF (fill, fillWhole)
    png = 14,             // a PNG picture
    jpeg = 15,            // a JPEG picture
    pdf = 16,             // a PDF document
    windowsProgram = 17,  // a Windows program or library: "MZ", and "PE\0\0" where it points
    linuxProgram = 18,    // an ELF program or library, as Linux and Android run them
};

// The market a ROM's header names: the last letter of a game code (GBA, DS, N64), a
// Super Nintendo destination code, a Game Boy destination byte.
enum class GameRegion : uint32_t {
    unknown = 0,
    japan,
    usa,
    europe,
    germany,
    france,
    spain,
    italy,
    netherlands,
    korea,
    china,
    australia,
    asia,
    sweden,
    norway,
    denmark,
    finland,
    russia,
    canada,
    brazil,
    indonesia,
    scandinavia,
    international,
    usaAustralia,
    europeAustralia,
    outsideJapan,  // a Game Boy header's only other choice
};

// Whether a header's own check holds: the GBA header's complement, the DS header's
// CRC-16, the Game Boy header's checksum. The other kinds' headers carry none that the
// first bytes can prove.
enum class HeaderCheck : uint32_t { none = 0, holds = 1, fails = 2 };

enum class GbColour : uint32_t { none = 0, enhanced = 1, only = 2 };    // the CGB flag at 0x143
enum class DsUnit : uint32_t { ds = 0, dsiEnhanced = 1, dsiOnly = 2 };  // the unit code at 0x12
// The order of a Nintendo 64 ROM's bytes, told by its first word (80 37 12 40 in order).
enum class N64Order : uint32_t { bigEndian = 0, byteSwapped = 1, littleEndian = 2 };  // .z64, .v64, .n64
enum class PatchFormat : uint32_t { ups = 0, ips = 1, bps = 2, vcdiff = 3 };          // vcdiff: xdelta's
enum class ArchiveFormat : uint32_t {
    zip = 0,       // a .zip archive's local header, end record or split marker
    sevenZip = 1,  // .7z
    rar4 = 2,      // RAR 1.5 to 4
    rar5 = 3,
    gzip = 4,  // .gz
    tar = 5,   // a POSIX or GNU tar header, its checksum holding
    bzip2 = 6,
    xz = 7,
    zstd = 8,
};

// What a ROM's header says. Texts are UTF-8, zero-terminated, printable: a byte that is
// no printable character shows as "?"; the half-width katakana of Japanese SNES and N64
// titles are given as such. An empty text is one the header does not hold.
struct RomFacts {
    char title[64] = {};
    char gameCode[5] = {};  // four letters or digits
    char maker[3] = {};     // two letters or digits, or an old licensee byte in hex
    GameRegion region = GameRegion::unknown;
    uint32_t revision = 0;  // the software version byte
    HeaderCheck check = HeaderCheck::none;
    GbColour gbColour = GbColour::none;
    DsUnit dsUnit = DsUnit::ds;
    bool nes2 = false;              // NES 2.0 rather than iNES
    bool snesHiRom = false;         // the header at 0xFFC0 rather than 0x7FC0
    bool snesCopierHeader = false;  // 512 bytes of a copier's header before the ROM
    N64Order n64Order = N64Order::bigEndian;
};

// The Game Boy Advance ROM that a patch is for, as far as its header and size tell it:
// what the release reads from the original ROM, so that a refused GBA ROM can be told
// apart from the expected game in another region or revision, or a copy of it changed.
constexpr uint32_t gbaHeaderStart = 0xA0, gbaHeaderLength = 0x20;
struct ExpectedRom {
    uint8_t header[gbaHeaderLength] = {};  // the ROM's bytes 0xA0 to 0xBF
    uint32_t size = 0;
};

// How a refused GBA ROM stands to the expected one.
enum class RomComparison : uint32_t {
    none = 0,           // not compared: no expected ROM, or the file is no GBA ROM
    otherGame = 1,      // another game code
    otherRegion = 2,    // the same game (the code's first three letters) for another region
    otherRevision = 3,  // the same game code, another software version
    otherSize = 4,      // the same game code and version, another size
    otherBytes = 5,     // the same game code, version and size: a modified copy or a bad dump
};

// The file recognition looks at: its first length bytes and what the caller knows of
// the rest.
struct FileStart {
    const uint8_t* bytes = nullptr;  // may be null when length is 0
    uint32_t length = 0;             // at most fileFactsWanted of them are read
    // The whole file's size in bytes (always known) and its CRC-32, known where it was read
    // whole.
    core::size_crc whole;
};

// What recognition found. rom is filled for the ROM kinds only; patch, archive and fill
// mean something only for their own kind.
struct FileFacts {
    FileKind kind = FileKind::unknown;
    // The whole file's size in bytes (always known) and its CRC-32 where it is known.
    core::size_crc whole;
    uint32_t looked = 0;     // leading bytes looked at; the whole file when equal to its size
    bool saveSized = false;  // 512 bytes, 8, 32, 64 or 128 KiB, as saves are, whatever the kind
    RomFacts rom;
    RomComparison comparison = RomComparison::none;
    PatchFormat patch = PatchFormat::ups;
    ArchiveFormat archive = ArchiveFormat::zip;
    // An archive of a kind this program reads: that kind in their list (core::archive_kinds),
    // which names it; null for the kinds it only tells.
    const core::archive_kind* archiveKind = nullptr;
    uint8_t fill = 0;        // blank: the one byte value
    bool fillWhole = false;  // blank: the whole file is that byte (looked at whole, or its
                             // CRC-32 is the one of size such bytes); otherwise its start only
};

// Recognises the file: reads at most the first min(length, size, fileFactsWanted) bytes
// and nothing else. Its work is of the order of those bytes, but for a file that begins
// blank and whose CRC-32 is known: that is checked against the checksum of size such
// bytes, computed as for that many. With expected, a GBA ROM is compared with it.
FileFacts recogniseFile(const FileStart& file, const ExpectedRom* expected = nullptr);

// The expected ROM's facts from the original ROM's length bytes: false, with *expected
// left as it was, when they are no GBA ROM (shorter than its header, or without the
// header's fixed byte).
bool readExpectedRom(const uint8_t* rom, uint32_t length, ExpectedRom* expected);

// What the expected ROM's header says, as recogniseFile says it of a GBA ROM.
RomFacts expectedRomFacts(const ExpectedRom& expected);

// The expected ROM as a short ASCII text, as zarvona-ups info --json gives it for the
// release: the 32 header bytes in lower-case hexadecimal, ":", the size as 8 hexadecimal
// digits.
constexpr uint32_t expectedRomTextLength = 2 * gbaHeaderLength + 1 + 8;
void expectedRomText(const ExpectedRom& expected, char (&text)[expectedRomTextLength + 1]);
