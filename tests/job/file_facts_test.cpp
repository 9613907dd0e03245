// What a refused file is, told from its first bytes: files of every kind made here, with
// their headers' fixed bytes and checksums computed by the test itself.

#include "job/file_facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "job/patch_job.h"
#include "tests/support/patch_maker.h"
#include "tests/support/scratch.h"
#include "tests/support/zip_maker.h"
#if defined(ZARVONA_ALLOCATIONS)
#include "tests/support/array_allocations.h"
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using bytes = std::vector<uint8_t>;

namespace {

// Copies through the string's length, not up to a zero, so a std::string built with an explicit
// length keeps its zero bytes. A bare literal converts at its first zero, which is why the
// signatures with zeros inside are passed with their lengths.
bytes text(const std::string& s) {
    return bytes(s.begin(), s.end());
}

// Overwrites bytes in place and never grows the buffer, so at + s.size() must lie within b. The
// string's terminating zero is not written: what follows a short title is whatever the caller
// filled the field with beforehand.
void put(bytes& b, size_t at, const std::string& s) {
    memcpy(b.data() + at, s.data(), s.size());
}

// Bytes that no kind claims: a pattern whose every block differs, with no long run of
// printable characters.
bytes noise(size_t length, uint32_t seed = 3) {
    bytes b = pattern_bytes(length, seed);
    // Setting the top bit of every seventh byte, from byte 0 on, leaves at most six bytes in a row
    // that could be ASCII. Without it a buffer might pass for text and the cases expecting a save
    // or an unknown file would mean nothing.
    for (size_t i = 0; i < length; i += 7) b[i] |= 0x80;
    return b;
}

// A Game Boy Advance ROM: the branch over the header, its title, game code and maker,
// the fixed byte, the version and the complement.
struct Gba {
    // The defaults describe a header that holds in every respect; a test changes the one member it
    // is about. The title has room for 12 characters, up to the game code at 0xAC, the code for 4
    // and the maker for 2.
    std::string title = "ZARVONA", code = "AZVJ", maker = "01";
    uint8_t version = 0;
    size_t length = 0xC000;  // no save's size
    bool branch = true, complement = true, fixedByte = true;
};

bytes gba(const Gba& g) {
    bytes b = noise(g.length, 11);
    // Read as a little-endian word this is 0xEA00002E, an ARM branch to 8 + 0x2E * 4 = 0xC0, the
    // first byte after the header. With 0xE0 on top the word is no longer a branch.
    b[0] = 0x2E, b[1] = 0x00, b[2] = 0x00, b[3] = g.branch ? 0xEA : 0xE0;
    // Clears 0xA0 to 0xBF before the fields go in, so that a short title ends in zeros and the
    // reserved bytes add nothing to the complement.
    memset(b.data() + 0xA0, 0, 0x20);
    put(b, 0xA0, g.title);
    put(b, 0xAC, g.code);
    put(b, 0xB0, g.maker);
    // The wrong value is written before the sum is taken, so a header without its fixed byte still
    // has a complement that holds. That isolates the fixed byte as the one thing missing.
    b[0xB2] = g.fixedByte ? 0x96 : 0x95;
    b[0xBC] = g.version;
    uint8_t sum = 0;
    // The sum covers the title, code, maker, fixed byte and version, so every field must be in
    // place by now. With the defaults it is 1107, or 0x53 in eight bits; adding 0x19 gives 0x6C,
    // and the complement stored at 0xBD is 0x94.
    for (size_t i = 0xA0; i <= 0xBC; i++) sum = static_cast<uint8_t>(sum + b[i]);
    b[0xBD] = static_cast<uint8_t>(-(sum + 0x19) + (g.complement ? 0 : 1));
    return b;
}

// The CRC-16 of the DS header: polynomial 0x8005 reflected, register preset to 0xFFFF.
uint16_t ds_crc16(const uint8_t* data, size_t length) {
    // Works bit by bit from the low end: a set low bit shifts the register and folds in 0xA001,
    // which is 0x8005 with its bits mirrored. Nothing is inverted at the end, so the register is
    // the result.
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; i++) {
        crc = static_cast<uint16_t>(crc ^ data[i]);
        for (int k = 0; k < 8; k++) crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

// The unit byte tells a DS game from one made for the DSi: the cases below expect 2 to read as
// dsiEnhanced and 3 as dsiOnly. With crc false one bit of the stored header CRC is flipped.
struct Ds {
    uint8_t unit = 0;
    bool crc = true;
};

bytes ds(const Ds& d) {
    bytes b = noise(0x4000, 12);
    // Zeroes the whole header up to 0x15F, so the fields not set below are known values when the
    // CRC runs over them.
    memset(b.data(), 0, 0x160);
    put(b, 0, "ZARVONA DS");
    put(b, 0x0C, "AZDE");
    put(b, 0x10, "01");
    b[0x12] = d.unit;
    b[0x14] = 0x07;
    // The revision; the expected DS facts read 2 from here.
    b[0x1E] = 2;
    // The logo's CRC-16, 0xCF56, stored low byte first. The logo itself stays zero, so this header
    // is recognised by the stored value and not by the logo's bytes.
    b[0x15C] = 0x56, b[0x15D] = 0xCF;
    // Covers bytes 0 to 0x15D, including the logo's CRC just written, and must therefore come
    // after all the other fields. Flipping one bit is enough to make the stored value wrong
    // whatever the header holds.
    uint16_t crc = static_cast<uint16_t>(ds_crc16(b.data(), 0x15E) ^ (d.crc ? 0 : 1));
    b[0x15E] = static_cast<uint8_t>(crc), b[0x15F] = static_cast<uint8_t>(crc >> 8);
    return b;
}

// The logo of every Game Boy cartridge, which its boot program compares.
const uint8_t nintendo_logo[48] = {0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83,
                                   0x00, 0x0C, 0x00, 0x0D, 0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E,
                                   0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99, 0xBB, 0xBB, 0x67, 0x63,
                                   0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E};

// The licensee byte 0x33 means that the maker is the two characters of newLicensee; with another
// value, such as the default 0x01, the byte itself is the maker. newLicensee must hold at least
// two characters, since gb copies two without looking at the length.
struct Gb {
    std::string title = "ZARVONA";
    uint8_t colour = 0x00;
    uint8_t licensee = 0x01;
    bool logo = true, checksum = true;
    std::string newLicensee = "ZV";
};

bytes gb(const Gb& g) {
    bytes b = noise(0xC000, 13);
    memcpy(b.data() + 0x104, nintendo_logo, sizeof nintendo_logo);
    // 0x120 lies inside the logo, which fills 0x104 to 0x133. One flipped bit there is the
    // smallest damage, so a recogniser that compared just part of the logo could miss it.
    if (!g.logo) b[0x120] ^= 0x10;
    // Clears 0x134 to 0x14F, the title through to the end of the header, so that short titles end
    // in a zero.
    memset(b.data() + 0x134, 0, 0x1C);
    put(b, 0x134, g.title);
    // Written after the title because the two overlap: the title field is 16 bytes long and its
    // last one, 0x143, doubles as the colour flag. A title of 15 letters is the longest that
    // survives whole; a sixteenth letter has to be given as the colour byte.
    b[0x143] = g.colour;
    memcpy(b.data() + 0x144, g.newLicensee.data(), 2);
    // The destination byte: 1 is read as outside Japan, the region the expected facts give.
    b[0x14A] = 0x01;
    b[0x14B] = g.licensee;
    b[0x14C] = 1;
    uint8_t x = 0;
    // Subtracts each of the 25 bytes and one more for each. With the defaults the bytes add up to
    // 724, so x is -(724 + 25), or 0x13 in eight bits. The range takes in the colour, the maker
    // and the version, so this must stay below them.
    for (size_t i = 0x134; i <= 0x14C; i++) x = static_cast<uint8_t>(x - b[i] - 1);
    b[0x14D] = static_cast<uint8_t>(x + (g.checksum ? 0 : 1));
    return b;
}

bytes nes(bool nes2) {
    // The length agrees with the header's counts: 16 bytes of header, two 16 KiB program banks
    // (byte 4) and one 8 KiB character bank (byte 5).
    bytes b = noise(16 + 0x8000 + 0x2000, 14);
    put(b, 0, "NES\x1A");
    // Bits 2 and 3 of byte 7 tell the two formats apart: 0x08 sets them to binary 10, the mark of
    // NES 2.0, and 0x00 leaves a plain iNES header.
    b[4] = 2, b[5] = 1, b[6] = 0x10, b[7] = nes2 ? 0x08 : 0x00;
    return b;
}

// A Nintendo 64 ROM in its own order (big-endian), then reordered as a .v64 (every two
// bytes swapped) or an .n64 (every four reversed).
bytes n64(N64Order order) {
    bytes b = noise(0x2000, 15);
    const uint8_t first[4] = {0x80, 0x37, 0x12, 0x40};
    memcpy(b.data(), first, 4);
    // The title field is 20 bytes padded with spaces, not zeros. The expected titles have no
    // trailing spaces, so reading one includes trimming them.
    memset(b.data() + 0x20, ' ', 20);
    put(b, 0x20, "ZARVONA 64");
    b[0x2A] = 0xB1;  // half-width katakana "a"
    // The game code fills 0x3B to 0x3E, so the region letter is the byte at 0x3E, which the region
    // test overwrites directly.
    put(b, 0x3B, "NZVP");
    b[0x3F] = 1;
    bytes r = b;
    // Flipping the low bit of an index swaps neighbours, and flipping the low two reverses a group
    // of four. The first bytes 80 37 12 40 become 37 80 40 12 as a .v64 and 40 12 37 80 as an
    // .n64. The length is a multiple of four, so i ^ 3 never leaves the buffer; big-endian order
    // keeps the plain copy.
    for (size_t i = 0; i < b.size(); i++) {
        if (order == N64Order::byteSwapped) r[i] = b[i ^ 1];
        if (order == N64Order::littleEndian) r[i] = b[i ^ 3];
    }
    return r;
}

// The cases fill this in by position, as in {true, true, true, 0x20, 0x33, 300}, so the order of
// the members is part of their meaning: changing it would alter the cases while most of them still
// compiled.
struct Snes {
    bool hiRom = false, copier = false, pair = true;
    uint8_t mode = 0x20;
    uint8_t maker = 0x33;
    size_t cut = 0;  // bytes cut from the end, so that the size tells nothing of a copier's header
};

bytes snes(const Snes& s) {
    size_t base = s.copier ? 512 : 0;
    bytes b = noise(base + 0x40000, 16);
    if (s.copier) memset(b.data(), 0, 512);
    // The header sits at 0x7FC0 in a LoROM and at 0xFFC0 in a HiROM, and 512 bytes further on
    // behind a copier's header: 0x81C0 and 0x101C0.
    size_t at = base + (s.hiRom ? 0xFFC0 : 0x7FC0);
    memset(b.data() + at, ' ', 21);
    put(b, at, "ZARVONA SNES");
    b[at + 12] = 0xBB;  // half-width katakana "sa"
    // The two-character maker and the four-character game code stand before the title, at 0x7FB0
    // and 0x7FB2 in a LoROM. They count only when the old maker byte is 0x33.
    put(b, at - 0x10, "ZV");
    put(b, at - 0x0E, "AZVJ");
    // The low bit of the map mode says HiROM and has to agree with where the header lies: 0x20
    // becomes 0x21 for a HiROM.
    b[at + 0x15] = static_cast<uint8_t>(s.hiRom ? s.mode | 1 : s.mode);
    b[at + 0x19] = 0x00;
    b[at + 0x1A] = s.maker;
    b[at + 0x1B] = 3;
    // The two words must be each other's inverse: 0x1234 and 0xEDCB, together 0xFFFF. Without the
    // pair one bit of the complement is off, 0xECCB. The checksum is not the sum of the ROM's
    // bytes, which a reader of the start could not verify, and the expected check is accordingly
    // none.
    uint16_t checksum = 0x1234, complement = static_cast<uint16_t>(~checksum ^ (s.pair ? 0 : 0x100));
    b[at + 0x1C] = static_cast<uint8_t>(complement), b[at + 0x1D] = static_cast<uint8_t>(complement >> 8);
    b[at + 0x1E] = static_cast<uint8_t>(checksum), b[at + 0x1F] = static_cast<uint8_t>(checksum >> 8);
    // Cutting comes last, since the offsets above refer to the full length. The headers lie in the
    // first 66 KiB or so and stay untouched by the few hundred bytes the cases cut.
    b.resize(b.size() - s.cut);
    return b;
}

// A tar header of one file, its checksum the sum of its bytes with the field as spaces.
bytes tar(const std::string& magic, int checksumError = 0) {
    // Three blocks of 512 bytes: the header, one block of content matching the octal size 1000
    // below, and one block of zeros.
    bytes b(1536, 0);
    put(b, 0, "ZARVONA (Japan).gba");
    put(b, 100, "0000644");
    put(b, 108, "0001750");
    put(b, 116, "0001750");
    put(b, 124, "00000001000");
    put(b, 136, "14712345670");
    b[156] = '0';
    // The caller passes the magic and the version together as eight bytes, because POSIX and GNU
    // archives differ in both: "ustar", a zero and "00" against "ustar", two spaces and a zero.
    memcpy(b.data() + 257, magic.data(), magic.size());
    // The sum is defined with its own field read as eight spaces, so they must be in place before
    // the addition and be replaced only afterwards.
    memset(b.data() + 148, ' ', 8);
    uint32_t sum = 0;
    for (size_t i = 0; i < 512; i++) sum += b[i];
    char field[8];
    // Six octal digits are enough: 512 bytes of 255 add up to 130560, which is 377000 in octal.
    snprintf(field, sizeof field, "%06o", sum + checksumError);
    memcpy(b.data() + 148, field, 7);  // six digits and their terminating zero; the space stays
    for (size_t i = 512; i < 1024; i++) b[i] = static_cast<uint8_t>(i);
    return b;
}

bytes with_start(const std::string& start, bytes rest) {
    bytes b = text(start);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

bytes repeated(size_t length, uint8_t byte) {
    return bytes(length, byte);
}

// A Windows program: the DOS header's "MZ", the offset of the "PE" signature at 0x3C, and
// the signature there (or pointing past the end of the file when at is that far).
bytes windows_program(uint32_t at, size_t length = 4096) {
    // The noise is shortened by the two letters so that the file has exactly the length asked for,
    // on which the cases near the end of the file depend.
    bytes b = with_start("MZ", noise(length - 2));
    for (int i = 0; i < 4; i++) b[0x3C + i] = static_cast<uint8_t>(at >> (8 * i));
    // The addition is done in 64 bits. In 32 bits 0xFFFFFFFE + 4 would wrap to 2, pass the test
    // and send memcpy far outside the buffer. In a file of 4096 bytes 4092 is the last offset
    // where the signature fits; 4093 leaves it out.
    if (uint64_t{at} + 4 <= length) memcpy(b.data() + at, "PE\0\0", 4);
    return b;
}

// What a header is expected to say.
RomFacts said(const char* title, const char* gameCode, const char* maker, GameRegion region,
              uint32_t revision, HeaderCheck check) {
    // Whatever is not set here, such as the DS unit, the colour flag or the N64 order, keeps its
    // default, and the tests adjust those on a copy. The strings go in with strcpy, so they must
    // fit the arrays of RomFacts with their terminating zero.
    RomFacts rom;
    strcpy(rom.title, title);
    strcpy(rom.gameCode, gameCode);
    strcpy(rom.maker, maker);
    rom.region = region;
    rom.revision = revision;
    rom.check = check;
    return rom;
}

// Hands over the whole file as its own start, so length and whole.size agree. The CRC-32 is left
// as unknown; the test of files seen in part sets it itself.
FileFacts facts_of(const bytes& file, const ExpectedRom* expected = nullptr) {
    FileStart start;
    start.bytes = file.data();
    start.length = static_cast<uint32_t>(file.size());
    start.whole.size = file.size();
    return recogniseFile(start, expected);
}

}  // namespace

TEST(FileFacts, TheDsHeadersChecksumIsCrc16Modbus) {
    // The test's own CRC-16 against the algorithm's published check value.
    const char* check = "123456789";
    EXPECT_EQ(ds_crc16(reinterpret_cast<const uint8_t*>(check), 9), 0x4B37);
}

TEST(FileFacts, EachKindIsToldByItsBytes) {
    const RomFacts gbaRom = said("ZARVONA", "AZVJ", "01", GameRegion::japan, 0, HeaderCheck::holds);
    // The complement is wrong but the branch is there, and the file still counts as a GBA ROM with
    // a failed check. Taken with the cases below: the fixed byte is needed, and beside it either
    // the branch or a complement that holds.
    RomFacts gbaBadComplement = gbaRom;
    gbaBadComplement.check = HeaderCheck::fails;
    // The control byte in the maker code is expected as a question mark, so that unprintable
    // header bytes never reach the text shown.
    const RomFacts gbaEurope = said("ZARVONA EU", "AZVP", "?1", GameRegion::europe, 2, HeaderCheck::holds);

    const RomFacts dsRom = said("ZARVONA DS", "AZDE", "01", GameRegion::usa, 2, HeaderCheck::holds);
    RomFacts dsi = dsRom;
    dsi.dsUnit = DsUnit::dsiOnly;
    RomFacts dsBadCrc = dsRom;
    dsBadCrc.check = HeaderCheck::fails;
    // This header has a wrong CRC and unit 2 and is still a DS ROM, while a wrong CRC with unit 7
    // is expected to be unknown. The logo's CRC therefore needs support from a second sign.
    dsBadCrc.dsUnit = DsUnit::dsiEnhanced;

    const RomFacts gbRom = said("ZARVONA", "", "01", GameRegion::outsideJapan, 1, HeaderCheck::holds);
    RomFacts gbColour = gbRom;
    strcpy(gbColour.title, "ZARVONA COLOUR");
    strcpy(gbColour.maker, "ZV");
    gbColour.gbColour = GbColour::only;
    RomFacts gbCoded = gbColour;
    // The file's title field holds ZARVONA_CLRBZVE: eleven letters of title with the four of the
    // game code after them, which must come out as two separate facts.
    strcpy(gbCoded.title, "ZARVONA_CLR");
    strcpy(gbCoded.gameCode, "BZVE");
    gbCoded.gbColour = GbColour::enhanced;
    RomFacts gbNoMaker = gbRom;
    // The old byte says 0x33, but the two characters it refers to are zeros. The maker must then
    // be empty, not the text 33.
    gbNoMaker.maker[0] = 0;
    RomFacts gbBadChecksum = gbRom;
    gbBadChecksum.check = HeaderCheck::fails;

    // An NES header carries no title, code or maker, so the default facts are what is expected,
    // apart from the format.
    RomFacts nesRom, nes2Rom;
    nes2Rom.nes2 = true;

    const RomFacts n64Rom =
        said("ZARVONA 64\xEF\xBD\xB1", "NZVP", "", GameRegion::europe, 1, HeaderCheck::none);
    RomFacts n64Swapped = n64Rom, n64Little = n64Rom;
    n64Swapped.n64Order = N64Order::byteSwapped;
    n64Little.n64Order = N64Order::littleEndian;

    const RomFacts snesLo =
        said("ZARVONA SNES\xEF\xBD\xBB", "AZVJ", "ZV", GameRegion::japan, 3, HeaderCheck::none);
    RomFacts snesHi = snesLo, snesLoCopier = snesLo, snesHiCopier = snesLo, snesOldMaker = snesLo;
    snesHi.snesHiRom = true;
    snesLoCopier.snesCopierHeader = true;
    snesHiCopier.snesHiRom = snesHiCopier.snesCopierHeader = true;
    // With an old maker byte other than 0x33 the maker is that byte in hexadecimal, C3 here. The
    // game code must stay empty although snes wrote AZVJ at its place.
    snesOldMaker.gameCode[0] = 0;
    strcpy(snesOldMaker.maker, "C3");

    // A copier's header and the ROM after it, with a second header where a ROM without
    // one has it: the size, 512 bytes past whole kibibytes, tells which is meant.
    bytes twoHeaders = snes({false, true});
    // Copies the 32 bytes from the title to the checksum down by 512, giving two headers that are
    // both valid. The Y put in front of the copy's title makes a wrong choice visible, as YARVONA
    // SNES instead of ZARVONA SNES.
    memcpy(twoHeaders.data() + 0x7FC0, twoHeaders.data() + 0x81C0, 0x20);
    twoHeaders[0x7FC0] = 'Y';

    const RomFacts none;
    Gba europe;
    europe.title = "ZARVONA EU";
    europe.code = "AZVP";
    // Split in two because a hexadecimal escape takes as many digits as follow it: written in one
    // piece, the 1 would become part of the escape and the code would be one byte long.
    europe.maker =
        "\x01"
        "1";
    europe.version = 2;
    Gba complementWrong;
    complementWrong.complement = false;
    Gba complementWrongNoBranch = complementWrong;
    complementWrongNoBranch.branch = false;
    Gba branchOnly;
    // The branch and a complement that holds are both present here, because gba computes the
    // complement over the wrong fixed byte. The file must be unknown all the same.
    branchOnly.fixedByte = false;
    Gba noBranch;
    noBranch.branch = false;
    Gba saveSized;
    // 32 KiB is also a save's size. The header must win over the size for the kind, while the
    // saveSized fact is still expected to be true.
    saveSized.length = 32 << 10;

    bytes ips = text("PATCH");
    // One IPS record: a three-byte offset of 0x100, a two-byte length of 2, both big-endian, and
    // the two bytes to write. Together with the EOF mark it makes a complete patch.
    const uint8_t record[] = {0x00, 0x01, 0x00, 0x00, 0x02, 0xAB, 0xCD};
    ips.insert(ips.end(), record, record + sizeof record);
    ips.insert(ips.end(), {'E', 'O', 'F'});
    const bytes ups = make_patch(noise(3000), noise(3100, 4));
    ASSERT_FALSE(ups.empty());
    const bytes zip = make_zip({zip_file("ZARVONA (Japan).gba", noise(5000))}).bytes;
    const bytes emptyZip = make_zip({}).bytes;

    // The last byte opens a three-byte character that never comes. The file is given whole, so
    // this is broken UTF-8 and no text; when more of the file is known to follow, the same kind of
    // cut is forgiven.
    bytes cutAtEnd = text("Zarvona \xE3\x81\x8B\xE3");  // a character cut short
    bytes utf8Text = text("ザルヴォナ: the Japanese ROM.\r\n\tSee README.txt\f\n");

    // A row names only what sets it apart. The defaults are expectations too: the loop compares
    // every member for every file, so a file that is no patch must report ups and one that is no
    // archive must report zip, the values the rows leave standing.
    struct {
        const char* what;
        bytes file;
        FileKind kind;
        RomFacts rom = {};
        PatchFormat patch = PatchFormat::ups;
        ArchiveFormat archive = ArchiveFormat::zip;
    } cases[] = {
        {"a GBA ROM", gba(Gba()), FileKind::gbaRom, gbaRom},
        {"a GBA ROM for Europe, another version, a maker code with a control byte", gba(europe),
         FileKind::gbaRom, gbaEurope},
        {"a GBA ROM whose complement fails", gba(complementWrong), FileKind::gbaRom, gbaBadComplement},
        {"a GBA ROM whose complement holds without the branch", gba(noBranch), FileKind::gbaRom, gbaRom},
        {"the fixed byte alone", gba(complementWrongNoBranch), FileKind::unknown},
        {"no fixed byte", gba(branchOnly), FileKind::unknown},
        {"a GBA ROM of a save's size", gba(saveSized), FileKind::gbaRom, gbaRom},
        {"a DS ROM", ds({}), FileKind::dsRom, dsRom},
        {"a DSi ROM", ds({3, true}), FileKind::dsRom, dsi},
        {"a DS ROM whose header CRC-16 fails", ds({2, false}), FileKind::dsRom, dsBadCrc},
        {"the DS logo's CRC-16 alone", ds({7, false}), FileKind::unknown},
        {"a Game Boy ROM", gb({}), FileKind::gbRom, gbRom},
        {"a Game Boy Color ROM", gb({"ZARVONA COLOUR", 0xC0, 0x33}), FileKind::gbRom, gbColour},
        {"a Game Boy Color ROM with a game code", gb({"ZARVONA_CLRBZVE", 0x80, 0x33}), FileKind::gbRom,
         gbCoded},
        {"a Game Boy ROM whose maker code is blank",
         gb({"ZARVONA", 0, 0x33, true, true, std::string(2, '\0')}), FileKind::gbRom, gbNoMaker},
        {"a Game Boy ROM whose checksum fails", gb({"ZARVONA", 0, 1, true, false}), FileKind::gbRom,
         gbBadChecksum},
        {"a Game Boy logo with one bit changed", gb({"ZARVONA", 0, 1, false}), FileKind::unknown},
        {"an iNES ROM", nes(false), FileKind::nesRom, nesRom},
        {"an NES 2.0 ROM", nes(true), FileKind::nesRom, nes2Rom},
        {"an N64 ROM, .z64", n64(N64Order::bigEndian), FileKind::n64Rom, n64Rom},
        {"an N64 ROM, .v64", n64(N64Order::byteSwapped), FileKind::n64Rom, n64Swapped},
        {"an N64 ROM, .n64", n64(N64Order::littleEndian), FileKind::n64Rom, n64Little},
        {"a SNES LoROM", snes({}), FileKind::snesRom, snesLo},
        {"a SNES HiROM", snes({true}), FileKind::snesRom, snesHi},
        {"a SNES LoROM behind a copier's header", snes({false, true}), FileKind::snesRom, snesLoCopier},
        {"a SNES HiROM behind a copier's header", snes({true, true}), FileKind::snesRom, snesHiCopier},
        {"a SNES HiROM behind a copier's header, cut short", snes({true, true, true, 0x20, 0x33, 300}),
         FileKind::snesRom, snesHiCopier},
        {"a SNES HiROM, cut short to look like one behind a copier's header",
         snes({true, false, true, 0x20, 0x33, 512}), FileKind::snesRom, snesHi},
        {"a SNES ROM behind a copier's header with a second header where a bare ROM has one", twoHeaders,
         FileKind::snesRom, snesLoCopier},
        {"a SNES ROM with an old maker byte", snes({false, false, true, 0x30, 0xC3}), FileKind::snesRom,
         snesOldMaker},
        {"a SNES header whose complement is off", snes({false, false, false}), FileKind::unknown},
        {"a SNES header with no map mode", snes({false, false, true, 0x00}), FileKind::unknown},
        {"a UPS patch", ups, FileKind::patch, none, PatchFormat::ups},
        {"a BPS patch", with_start("BPS1", noise(300)), FileKind::patch, none, PatchFormat::bps},
        {"an IPS patch", ips, FileKind::patch, none, PatchFormat::ips},
        {"an xdelta patch", with_start(std::string("\xD6\xC3\xC4\0\0", 5), noise(300)), FileKind::patch, none,
         PatchFormat::vcdiff},
        {"text that begins with the IPS magic", text("PATCH NOTES\nversion 1.1\n"), FileKind::text},
        {"a .zip archive", zip, FileKind::archive, none, PatchFormat::ups, ArchiveFormat::zip},
        {"an empty .zip archive", emptyZip, FileKind::archive, none, PatchFormat::ups, ArchiveFormat::zip},
        {"a .7z archive", with_start("7z\xBC\xAF\x27\x1C", noise(200)), FileKind::archive, none,
         PatchFormat::ups, ArchiveFormat::sevenZip},
        {"a RAR 4 archive", with_start(std::string("Rar!\x1A\x07\0", 7), noise(200)), FileKind::archive, none,
         PatchFormat::ups, ArchiveFormat::rar4},
        {"a RAR 5 archive", with_start(std::string("Rar!\x1A\x07\x01\0", 8), noise(200)), FileKind::archive,
         none, PatchFormat::ups, ArchiveFormat::rar5},
        {"a .gz file", with_start("\x1F\x8B\x08", noise(200)), FileKind::archive, none, PatchFormat::ups,
         ArchiveFormat::gzip},
        {"a POSIX tar archive",
         tar(std::string("ustar\0"
                         "00",
                         8)),
         FileKind::archive, none, PatchFormat::ups, ArchiveFormat::tar},
        {"a GNU tar archive", tar(std::string("ustar  \0", 8)), FileKind::archive, none, PatchFormat::ups,
         ArchiveFormat::tar},
        {"a tar header whose checksum is off",
         tar(std::string("ustar\0"
                         "00",
                         8),
             1),
         FileKind::unknown},
        {"a .bz2 file", with_start("BZh91AY&SY", noise(200)), FileKind::archive, none, PatchFormat::ups,
         ArchiveFormat::bzip2},
        {"a .xz file",
         with_start(std::string("\xFD"
                                "7zXZ\0",
                                6),
                    noise(200)),
         FileKind::archive, none, PatchFormat::ups, ArchiveFormat::xz},
        {"a .zst file", with_start("\x28\xB5\x2F\xFD", noise(200)), FileKind::archive, none, PatchFormat::ups,
         ArchiveFormat::zstd},
        {"a web page", text("<!DOCTYPE html>\n<html><head><title>Download</title></head></html>\n"),
         FileKind::webPage},
        {"a web page after a byte order mark and white space", text("\xEF\xBB\xBF\r\n  <HTML lang=en>"),
         FileKind::webPage},
        {"a web page in another encoding", text("<html><body>Caf\xE9</body></html>"), FileKind::webPage},
        {"an XML error", text("<?xml version=\"1.0\"?><Error><Code>AccessDenied</Code></Error>"),
         FileKind::webPage},
        {"ASCII text", text("ZARVONA translation patch\nversion 1.0\n"), FileKind::text},
        {"UTF-8 text", utf8Text, FileKind::text},
        {"text ending in a character cut short", cutAtEnd, FileKind::unknown},
        {"text with an escape", text("ZARVONA \x1B[1m"), FileKind::unknown},
        {"text with a zero byte", text(std::string("ZARVONA\0patch", 13)), FileKind::unknown},
        {"text with an overlong character", text("ZARVONA \xC0\xAF"), FileKind::unknown},
        {"text with an overlong character of three bytes", text("ZARVONA \xE0\x80\xAF"), FileKind::unknown},
        {"text with a surrogate", text("ZARVONA \xED\xA0\x80"), FileKind::unknown},
        {"text with a C1 control", text("ZARVONA \xC2\x85"), FileKind::unknown},
        {"a 512-byte save", noise(512), FileKind::save},
        {"an 8 KiB save", noise(8 << 10), FileKind::save},
        {"a 32 KiB save", noise(32 << 10), FileKind::save},
        {"a 64 KiB save", noise(64 << 10), FileKind::save},
        {"a 128 KiB save", noise(128 << 10), FileKind::save},
        {"16 KiB of no kind", noise(16 << 10), FileKind::unknown},
        {"an empty file", {}, FileKind::empty},
        {"nothing but zero bytes", repeated(4000, 0x00), FileKind::blank},
        {"nothing but 0xFF bytes, of a save's size", repeated(8 << 10, 0xFF), FileKind::blank},
        {"0xFF bytes and one other", with_start("\xFE", repeated(4000, 0xFF)), FileKind::unknown},
        {"a PNG picture", with_start("\x89PNG\r\n\x1A\n", noise(3000)), FileKind::png},
        {"a PNG's signature with a line end changed", with_start("\x89PNG\r\r\x1A\n", noise(3000)),
         FileKind::unknown},
        {"a JPEG picture", with_start("\xFF\xD8\xFF\xE0", noise(3000)), FileKind::jpeg},
        {"a PDF document", with_start("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", noise(3000)), FileKind::pdf},
        {"a Windows program", windows_program(0x80), FileKind::windowsProgram},
        {"a Windows program whose header lies far in", windows_program(0xF000, 0x10000),
         FileKind::windowsProgram},
        {"a DOS program: MZ without PE", with_start("MZ", noise(4000)), FileKind::unknown},
        {"MZ pointing past the file", windows_program(5000), FileKind::unknown},
        {"MZ pointing at the file's last three bytes", windows_program(4093), FileKind::unknown},
        {"MZ pointing near the end of numbers", windows_program(0xFFFFFFFE), FileKind::unknown},
        {"a Linux program",
         with_start("\x7F"
                    "ELF\x02\x01\x01",
                    noise(3000)),
         FileKind::linuxProgram},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileFacts facts = facts_of(c.file);
        EXPECT_EQ(facts.kind, c.kind);
        EXPECT_EQ(facts.whole.size, c.file.size());
        // A file longer than the limit counts as looked at up to the limit only, as the 256 KiB
        // SNES images here do.
        EXPECT_EQ(facts.looked, std::min<size_t>(c.file.size(), fileFactsWanted));
        EXPECT_EQ(facts.comparison, RomComparison::none);
        EXPECT_STREQ(facts.rom.title, c.rom.title);
        EXPECT_STREQ(facts.rom.gameCode, c.rom.gameCode);
        EXPECT_STREQ(facts.rom.maker, c.rom.maker);
        EXPECT_EQ(facts.rom.region, c.rom.region);
        EXPECT_EQ(facts.rom.revision, c.rom.revision);
        EXPECT_EQ(facts.rom.check, c.rom.check);
        EXPECT_EQ(facts.rom.gbColour, c.rom.gbColour);
        EXPECT_EQ(facts.rom.dsUnit, c.rom.dsUnit);
        EXPECT_EQ(facts.rom.nes2, c.rom.nes2);
        EXPECT_EQ(facts.rom.snesHiRom, c.rom.snesHiRom);
        EXPECT_EQ(facts.rom.snesCopierHeader, c.rom.snesCopierHeader);
        EXPECT_EQ(facts.rom.n64Order, c.rom.n64Order);
        EXPECT_EQ(facts.patch, c.patch);
        EXPECT_EQ(facts.archive, c.archive);
        const size_t saveSizes[] = {512, 8 << 10, 32 << 10, 64 << 10, 128 << 10};
        // Worked out from the length alone, whatever the kind: the N64 images of 0x2000 bytes are
        // 8 KiB and must be marked as save-sized although they are ROMs. 16 KiB is not among the
        // sizes.
        bool saveSize = false;
        for (size_t s : saveSizes) saveSize |= c.file.size() == s;
        EXPECT_EQ(facts.saveSized, saveSize);
        // The blank files here are short enough to be seen in full, so the fill is known to hold
        // for the whole file.
        if (c.kind == FileKind::blank) {
            EXPECT_EQ(facts.fill, c.file[0]);
            EXPECT_TRUE(facts.fillWhole);
        }
    }
}

// One letter can name different markets on the two consoles: N is Norway for a GBA game and Canada
// for an N64 one, and B means Brazil on the N64 alone. Both columns are checked for each letter.
TEST(FileFacts, TheRegionIsTheGameCodesLastLetter) {
    struct {
        char letter;
        GameRegion gba, n64;
    } cases[] = {
        // Every letter a game code may end in, and bytes around them.
        {'A', GameRegion::asia, GameRegion::asia},
        {'B', GameRegion::unknown, GameRegion::brazil},
        {'C', GameRegion::china, GameRegion::china},
        {'D', GameRegion::germany, GameRegion::germany},
        {'E', GameRegion::usa, GameRegion::usa},
        {'F', GameRegion::france, GameRegion::france},
        {'G', GameRegion::unknown, GameRegion::unknown},
        {'H', GameRegion::netherlands, GameRegion::netherlands},
        {'I', GameRegion::italy, GameRegion::italy},
        {'J', GameRegion::japan, GameRegion::japan},
        {'K', GameRegion::korea, GameRegion::korea},
        {'L', GameRegion::usa, GameRegion::unknown},
        {'M', GameRegion::sweden, GameRegion::unknown},
        {'N', GameRegion::norway, GameRegion::canada},
        {'O', GameRegion::international, GameRegion::unknown},
        {'P', GameRegion::europe, GameRegion::europe},
        {'Q', GameRegion::denmark, GameRegion::unknown},
        {'R', GameRegion::russia, GameRegion::unknown},
        {'S', GameRegion::spain, GameRegion::spain},
        {'T', GameRegion::usaAustralia, GameRegion::unknown},
        {'U', GameRegion::australia, GameRegion::australia},
        {'V', GameRegion::europeAustralia, GameRegion::unknown},
        {'W', GameRegion::europe, GameRegion::scandinavia},
        {'X', GameRegion::europe, GameRegion::europe},
        {'Y', GameRegion::europe, GameRegion::europe},
        {'Z', GameRegion::europe, GameRegion::unknown},
        {'1', GameRegion::unknown, GameRegion::unknown},
        {'@', GameRegion::unknown, GameRegion::unknown},
        {'[', GameRegion::unknown, GameRegion::unknown},
        {'a', GameRegion::unknown, GameRegion::unknown},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.letter);
        Gba g;
        // The ROM is built anew for each letter, since the letter at 0xAF is part of the header
        // complement. The N64 image can be altered after it is built, because its header is
        // reported with no check.
        g.code = std::string("AZV") + c.letter;
        EXPECT_EQ(facts_of(gba(g)).rom.region, c.gba);
        bytes rom = n64(N64Order::bigEndian);
        rom[0x3E] = static_cast<uint8_t>(c.letter);
        EXPECT_EQ(facts_of(rom).rom.region, c.n64);
    }
}

// The comparison goes from the coarsest difference to the finest: game, region, revision, size,
// bytes. It reports the first that applies, so a file differing in several ways gets one answer.
TEST(FileFacts, AGbaRomIsComparedWithTheExpectedOne) {
    const bytes original = gba(Gba());
    ExpectedRom expected;
    ASSERT_TRUE(readExpectedRom(original.data(), static_cast<uint32_t>(original.size()), &expected));
    EXPECT_EQ(expected.size, original.size());

    Gba otherGame;
    otherGame.code = "BZVJ";
    Gba otherGameLastLetter;
    otherGameLastLetter.code = "AZXJ";
    Gba otherRegion;
    otherRegion.code = "AZVE";
    // Both the region and the version differ here. The region must be reported, as it is the
    // coarser difference.
    otherRegion.version = 1;
    Gba otherRevision;
    otherRevision.version = 1;
    Gba longer;
    longer.length = original.size() + 0x100;
    bytes changed = original;
    changed[0x4000] ^= 1;
    bytes retitled = original;
    // The header's complement no longer holds after this, but the branch and the fixed byte still
    // mark a GBA ROM. Code, version and size agree, so the difference is one of bytes.
    retitled[0xA1] = 'Y';
    struct {
        const char* what;
        bytes file;
        RomComparison comparison;
    } cases[] = {
        {"another game", gba(otherGame), RomComparison::otherGame},
        {"another game, its code differing in the third letter", gba(otherGameLastLetter),
         RomComparison::otherGame},
        {"another region (and version)", gba(otherRegion), RomComparison::otherRegion},
        {"another version", gba(otherRevision), RomComparison::otherRevision},
        {"the same header, another size", gba(longer), RomComparison::otherSize},
        {"the same header and size, another byte", changed, RomComparison::otherBytes},
        {"a title changed in the header", retitled, RomComparison::otherBytes},
        {"not a GBA ROM", gb({}), RomComparison::none},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(facts_of(c.file, &expected).comparison, c.comparison);
    }
    EXPECT_EQ(facts_of(gba(otherGame)).comparison, RomComparison::none);  // nothing to compare with

    RomFacts facts = expectedRomFacts(expected);
    EXPECT_STREQ(facts.title, "ZARVONA");
    EXPECT_STREQ(facts.gameCode, "AZVJ");
    EXPECT_EQ(facts.region, GameRegion::japan);

    // No GBA ROM: too short for the header, or without its fixed byte.
    ExpectedRom untouched;
    // A marker value: a failed read must leave the caller's ExpectedRom as it was, and the last
    // check looks for the 77 after both failures.
    untouched.size = 77;
    // One byte short of the header, which ends at 0xBF and so needs 0xC0 bytes.
    EXPECT_FALSE(readExpectedRom(original.data(), 0xBF, &untouched));
    Gba noFixedByte;
    noFixedByte.fixedByte = false;
    const bytes other = gba(noFixedByte);
    EXPECT_FALSE(readExpectedRom(other.data(), static_cast<uint32_t>(other.size()), &untouched));
    EXPECT_EQ(untouched.size, 77u);
}

TEST(FileFacts, TheExpectedRomTravelsAsAShortText) {
    const bytes original = gba(Gba());
    ExpectedRom expected;
    ASSERT_TRUE(readExpectedRom(original.data(), static_cast<uint32_t>(original.size()), &expected));
    // Together with the header's digits this shows that letters are written in lower case, and
    // that a size with its top bit set is written as unsigned.
    expected.size = 0xFEDCBA98;  // the digits 8 to f
    char written[expectedRomTextLength + 1];
    expectedRomText(expected, written);
    std::string header;
    // The text is the 32 header bytes from 0xA0 to 0xBF as 64 digits, a colon and the size as 8
    // digits, 73 characters in all. The buffer has one more for the terminating zero.
    for (size_t i = 0xA0; i < 0xC0; i++) {
        char two[3];
        snprintf(two, sizeof two, "%02x", original[i]);
        header += two;
    }
    EXPECT_EQ(std::string(written), header + ":fedcba98");
}

TEST(FileFacts, AFileSeenInPartIsToldByItsStart) {
    // A large file of which only the start is given, with or without its CRC-32.
    const uint32_t large = 1 << 20;
    bytes blank = repeated(large, 0xFF);
    // Differs from the blank file in its last byte, far past the start that is handed over.
    // Nothing but the CRC-32 can reveal it, so the file still begins blank but fillWhole must be
    // false.
    bytes notQuite = blank;
    notQuite.back() = 0x00;
    const bytes rom = gba(Gba());
    // The start and the size are set independently here, so a file of 2 GiB costs no more memory
    // than its start. A start of no bytes with a size of 100 must be unknown and not empty: empty
    // is a matter of the size.
    struct {
        const char* what;
        bytes start;
        uint64_t size;
        bool crcKnown;
        uint32_t crc;
        FileKind kind;
        bool fillWhole;
    } cases[] = {
        {"none of its bytes", {}, 100, false, 0, FileKind::unknown, false},
        {"the start of 0xFF bytes", repeated(fileFactsWanted, 0xFF), large, false, 0, FileKind::blank, false},
        {"the start of 0xFF bytes and the CRC-32 of the whole", repeated(fileFactsWanted, 0xFF), large, true,
         zip_crc(blank), FileKind::blank, true},
        {"the start of 0xFF bytes and the CRC-32 of a file whose last byte differs",
         repeated(fileFactsWanted, 0xFF), large, true, zip_crc(notQuite), FileKind::blank, false},
        {"the start of a 2 GiB file of zero bytes", repeated(fileFactsWanted, 0x00), uint64_t{1} << 31, false,
         0, FileKind::blank, false},
        {"text cut inside a character by the end of the start", text("ZARVONA \xE3\x81"), 4000, false, 0,
         FileKind::text, false},
        {"a GBA ROM's first bytes", bytes(rom.begin(), rom.begin() + 0xC0), 32 << 20, false, 0,
         FileKind::gbaRom, false},
        {"fewer bytes than the GBA header", bytes(rom.begin(), rom.begin() + 0xBF), 32 << 20, false, 0,
         FileKind::unknown, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileStart start;
        start.bytes = c.start.data();
        start.length = static_cast<uint32_t>(c.start.size());
        start.whole.size = c.size;
        start.whole.crc_known = c.crcKnown;
        start.whole.crc32 = c.crc;
        FileFacts facts = recogniseFile(start);
        EXPECT_EQ(facts.kind, c.kind);
        EXPECT_EQ(facts.whole.size, c.size);
        EXPECT_EQ(facts.whole.crc_known, c.crcKnown);
        EXPECT_EQ(facts.whole.crc32, c.crc);
        EXPECT_EQ(facts.looked, c.start.size());
        // fillWhole is a claim about bytes that were not seen. It needs the CRC-32 of the whole to
        // match that of a file of this size filled with the one byte; without a CRC it stays false
        // even if the start is uniform.
        EXPECT_EQ(facts.fillWhole, c.fillWhole);
    }
}

TEST(FileFacts, ReadsNoMoreThanTheBytesItWants) {
    // The farthest header, a SNES HiROM's behind a copier's header, ends at the last byte
    // wanted: found with all of them, not with one fewer.
    const bytes hiRom = snes({true, true});
    FileStart start;
    start.bytes = hiRom.data();
    // The size stays that of the full file while length shrinks below, so the recogniser knows
    // that more follows and the two calls differ by a single byte of the start.
    start.whole.size = hiRom.size();
    start.length = fileFactsWanted;
    EXPECT_EQ(recogniseFile(start).kind, FileKind::snesRom);
    start.length = fileFactsWanted - 1;
    EXPECT_EQ(recogniseFile(start).kind, FileKind::unknown);

    // Given a whole file longer than that, the bytes past it are never looked at: 0xFF
    // bytes followed by zero bytes are a file that begins blank.
    bytes twoHalves = repeated(2 * fileFactsWanted, 0xFF);
    memset(twoHalves.data() + fileFactsWanted, 0, fileFactsWanted);
    FileFacts facts = facts_of(twoHalves);
    EXPECT_EQ(facts.kind, FileKind::blank);
    EXPECT_FALSE(facts.fillWhole);
    EXPECT_EQ(facts.looked, fileFactsWanted);

#if defined(__SANITIZE_ADDRESS__)
    // Nor read at all: every byte past the wanted ones is poisoned, for kinds whose tests
    // run over all the bytes they may.
    const bytes files[] = {text(std::string(3 * fileFactsWanted, 'z')), noise(3 * fileFactsWanted),
                           repeated(3 * fileFactsWanted, 0x00),
                           gba(Gba{"Z", "AZVJ", "01", 0, 3 * fileFactsWanted})};
    for (const bytes& file : files) {
        // Works on a copy because the poisoning is undone before the block is freed, and the files
        // in the table stay readable for making it. A read past the limit stops the run with a
        // report from the sanitizer.
        bytes copy = file;
        ASAN_POISON_MEMORY_REGION(copy.data() + fileFactsWanted, copy.size() - fileFactsWanted);
        FileStart poisoned;
        poisoned.bytes = copy.data();
        poisoned.length = static_cast<uint32_t>(copy.size());
        poisoned.whole.size = copy.size();
        EXPECT_EQ(recogniseFile(poisoned).looked, fileFactsWanted);
        ASAN_UNPOISON_MEMORY_REGION(copy.data() + fileFactsWanted, copy.size() - fileFactsWanted);
    }
#endif

#if defined(ZARVONA_ALLOCATIONS)
    // And takes no block, whatever the file's size.
    largest_array_allocation = 0;
    // Sets back the length that was lowered by one above. The claimed size of 2 GiB would show up
    // at once if a buffer were sized after the file rather than after the bytes given.
    start.length = fileFactsWanted;
    start.whole.size = uint64_t{1} << 31;
    recogniseFile(start);
    EXPECT_EQ(largest_array_allocation, 0u);
#endif
}

namespace {

// The job on a file's bytes, in pieces of at most 64 KiB, as a front end gives them: what
// it refused the file as, and what it says the file is.
struct Refused {
    JobOutcome outcome;
    const FileFacts* facts;
};

// A false from beginRom means that the job settled the matter by the size alone; no byte is
// offered and the outcome is read straight away. Otherwise apply is called once the job stops
// asking, and gives the final word.
Refused refusedAs(PatchJob& job, const bytes& file) {
    if (job.beginRom(file.size())) {
        size_t at = 0;
        uint32_t room = 0;
        // The job ends the loop by returning no place, which can happen before the file is used
        // up: a file longer than both images is given up early when its start matches neither.
        for (uint8_t* place; (place = job.romRoom(&room)) != nullptr;) {
            uint32_t n = room < 65536 ? room : 65536;
            // Caps the piece at what is left of the file, since the room offered may be larger
            // than that.
            if (n > file.size() - at) n = static_cast<uint32_t>(file.size() - at);
            memcpy(place, file.data() + at, n);
            job.romFilled(n);
            at += n;
        }
        job.apply();
    }
    return {job.outcome(), job.refusedFile()};
}

uint8_t* copy_of(const bytes& content) {
    // Gives takePatch a block of its own, which the tests do not free afterwards; each job
    // therefore needs a fresh copy. At least one byte is allocated, and the copying is skipped for
    // empty content, whose data pointer may be null.
    uint8_t* block = new uint8_t[content.size() ? content.size() : 1];
    if (!content.empty()) memcpy(block, content.data(), content.size());
    return block;
}

}  // namespace

// The job tells what a refused file is from the bytes it read anyway: each kind, made here,
// handed to the job of a patch for a GBA ROM whose header the job expects.
TEST(FileFacts, TheJobTellsWhatTheRefusedFileIs) {
    Gba ours;
    // 192 KiB: larger than the other kinds of file made here apart from the SNES image, and no
    // save's size.
    ours.length = 0x30000;
    const bytes original = gba(ours);
    bytes translated = original;
    // Starts at 0x1000, well behind the header, so both images carry the same one. The step of
    // 4093 is odd, so the changes do not fall on the same place within each block.
    for (size_t at = 0x1000; at < translated.size(); at += 4093) translated[at] ^= 0x3C;
    const bytes patch = make_patch(original, translated);
    ExpectedRom expected;
    ASSERT_TRUE(readExpectedRom(original.data(), static_cast<uint32_t>(original.size()), &expected));

    Gba usa = ours;
    usa.code = "AZVE";
    Gba revised = ours;
    revised.version = 1;
    Gba otherGame = ours;
    otherGame.code = "BXYJ";
    bytes modified = original;
    modified[0x2000] ^= 1;
    bytes longer = original;
    // Adds 64 KiB of 0x55 to a correct ROM. That makes 256 KiB, more than either image, yet the
    // beginning is right, and so the job cannot give up on it early.
    longer.resize(original.size() + 0x10000, 0x55);
    Gba shorter = ours;
    shorter.length = 0x20000;
    const bytes longSnes = snes({false, false});  // 256 KiB, longer than the images: read in part

    const char page[] =
        "<!DOCTYPE html>\n<html><head><title>Download</title></head><body>Sorry</body></html>\n";
    struct Case {
        const char* what;
        bytes file;
        FileKind kind;
        RomComparison comparison;
    } cases[] = {
        {"the game for another region", gba(usa), FileKind::gbaRom, RomComparison::otherRegion},
        {"another revision", gba(revised), FileKind::gbaRom, RomComparison::otherRevision},
        {"another game", gba(otherGame), FileKind::gbaRom, RomComparison::otherGame},
        {"the game cut to another size", gba(shorter), FileKind::gbaRom, RomComparison::otherSize},
        {"a modified copy", modified, FileKind::gbaRom, RomComparison::otherBytes},
        {"a DS ROM", ds(Ds()), FileKind::dsRom, RomComparison::none},
        {"a Game Boy ROM", gb(Gb()), FileKind::gbRom, RomComparison::none},
        {"an NES ROM", nes(false), FileKind::nesRom, RomComparison::none},
        {"a SNES ROM", longSnes, FileKind::snesRom, RomComparison::none},
        {"a Nintendo 64 ROM", n64(N64Order::bigEndian), FileKind::n64Rom, RomComparison::none},
        {"a UPS patch", patch, FileKind::patch, RomComparison::none},
        {"an IPS patch", with_start("PATCH", noise(3000)), FileKind::patch, RomComparison::none},
        {"a BPS patch", with_start("BPS1", noise(3000)), FileKind::patch, RomComparison::none},
        {"a .7z archive", with_start("7z\xBC\xAF\x27\x1C", noise(3000)), FileKind::archive,
         RomComparison::none},
        {"a .rar archive", with_start(std::string("Rar!\x1A\x07\x00", 7), noise(3000)), FileKind::archive,
         RomComparison::none},
        {"a .gz file", with_start("\x1F\x8B\x08", noise(3000)), FileKind::archive, RomComparison::none},
        {"a .tar file",
         tar(std::string("ustar\0"
                         "00",
                         8)),
         FileKind::archive, RomComparison::none},
        {"a web page", text(page), FileKind::webPage, RomComparison::none},
        {"text", text(std::string(2000, 'z')), FileKind::text, RomComparison::none},
        {"a save", noise(32 << 10), FileKind::save, RomComparison::none},
        {"an empty file", {}, FileKind::empty, RomComparison::none},
        {"zero bytes", repeated(5000, 0x00), FileKind::blank, RomComparison::none},
        {"0xFF bytes", repeated(5000, 0xFF), FileKind::blank, RomComparison::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatchJob job;
        // Without an expected ROM the job has nothing to compare a header with, so this is needed
        // for the comparisons in the table. A new job is made for each case so that no earlier
        // refusal can show through.
        job.expect(expected);
        ASSERT_TRUE(job.takePatch(copy_of(patch), static_cast<uint32_t>(patch.size())));
        Refused refused = refusedAs(job, c.file);
        EXPECT_EQ(refused.outcome, JobOutcome::wrongRom);
        ASSERT_NE(refused.facts, nullptr);
        EXPECT_EQ(refused.facts->kind, c.kind);
        EXPECT_EQ(refused.facts->comparison, c.comparison);
        EXPECT_EQ(refused.facts->whole.size, c.file.size());
        // A file longer than both images is read only as far as the longer one when its
        // start is none: its CRC-32 is not known. Every other file was read whole.
        bool whole = c.file.size() <= translated.size();
        EXPECT_EQ(refused.facts->whole.crc_known, whole);
        // An empty file must also report its CRC as known, which the line above checks; just the
        // value is left out for it.
        if (whole && !c.file.empty()) {
            EXPECT_EQ(refused.facts->whole.crc32, zip_crc(c.file));
        }
    }

    // A file no image can be is refused unread: its size is all the job knows, until the
    // front end gives its first bytes.
    PatchJob job;
    ASSERT_TRUE(job.takePatch(copy_of(patch), static_cast<uint32_t>(patch.size())));
    // 5 GiB does not fit in 32 bits, so this also shows that the size is carried in 64 bits: cut
    // to 32 bits it would come out as 1 GiB.
    EXPECT_FALSE(job.beginRom(uint64_t{5} << 30));
    ASSERT_NE(job.refusedFile(), nullptr);
    EXPECT_EQ(job.refusedFile()->looked, 0u);
    EXPECT_EQ(job.refusedFile()->whole.size, uint64_t{5} << 30);
    EXPECT_FALSE(job.refusedFile()->whole.crc_known);
    const bytes start = text(page);
    // The bytes arrive after the refusal, and the size has to be passed again with them. The kind
    // changes from nothing known to a web page, though the file was never taken in.
    job.recogniseStart(start.data(), static_cast<uint32_t>(start.size()), uint64_t{5} << 30);
    EXPECT_EQ(job.refusedFile()->kind, FileKind::webPage);

    // The next ROM, and a refusal of the front end's own, forget it.
    EXPECT_EQ(refusedAs(job, original).outcome, JobOutcome::translated);
    EXPECT_EQ(job.refusedFile(), nullptr);
    refusedAs(job, text(page));
    ASSERT_NE(job.refusedFile(), nullptr);
    // A failure reported by the front end says nothing about what the file is, so the facts of the
    // web page refused just before must not remain beside it.
    job.refuse(JobOutcome::unreadable);
    EXPECT_EQ(job.refusedFile(), nullptr);

    // A longer copy whose start is the image but whose rest is no padding or repeat is
    // read whole: its CRC-32 is known.
    PatchJob again;
    ASSERT_TRUE(again.takePatch(copy_of(patch), static_cast<uint32_t>(patch.size())));
    Refused longRefused = refusedAs(again, longer);
    EXPECT_EQ(longRefused.outcome, JobOutcome::wrongRom);
    ASSERT_NE(longRefused.facts, nullptr);
    EXPECT_TRUE(longRefused.facts->whole.crc_known);
    EXPECT_EQ(longRefused.facts->whole.crc32, zip_crc(longer));
}

// In an archive, the entry's facts: from its bytes where the job unpacked it, from what
// the archive records of it where it did not.
TEST(FileFacts, TheJobTellsWhatAnArchivesWrongRomIs) {
    Gba ours;
    ours.length = 0x30000;
    const bytes original = gba(ours);
    bytes translated = original;
    translated[0x5000] ^= 0x11;
    const bytes patch = make_patch(original, translated);
    bytes other = original;
    // The entry has the right size and a valid header, and only its CRC-32 shows that it is the
    // wrong ROM.
    other[0x2000] ^= 1;
    const bytes archive = make_zip({zip_file("rom.gba", other)}).bytes;
    // Reads straight from the vector's memory, so the vector is declared first and outlives both
    // the source and the archive opened on it.
    core::archive_memory source(archive.data(), static_cast<uint32_t>(archive.size()));
    std::unique_ptr<core::archive> zip(core::archive_kind_named("a.zip")->make());
    ASSERT_EQ(zip->open(source, "a.zip"), core::archive_result::ok);
    PatchJob job;
    ASSERT_TRUE(job.takePatch(copy_of(patch), static_cast<uint32_t>(patch.size())));
    uint32_t index = 0;
    EXPECT_FALSE(job.chooseArchiveRom(*zip, &index));
    EXPECT_EQ(job.outcome(), JobOutcome::wrongArchiveRom);
    ASSERT_NE(job.refusedFile(), nullptr);
    // The entry was not unpacked, so its kind stays unknown although its bytes are a GBA ROM. The
    // size and CRC-32 below come from the zip's own records.
    EXPECT_EQ(job.refusedFile()->kind, FileKind::unknown);
    EXPECT_EQ(job.refusedFile()->whole.size, other.size());
    EXPECT_TRUE(job.refusedFile()->whole.crc_known);
    EXPECT_EQ(job.refusedFile()->whole.crc32, zip_crc(other));
}

// The markets a Super Nintendo header's destination byte names, and every byte past them.
TEST(FileFacts, TheSnesDestinationByteNamesItsMarket) {
    // The position in the array is the destination code, so the order must be kept: 0 is Japan, 1
    // the USA and 17 Australia. From 18 on the region is expected to be unknown.
    const GameRegion named[] = {
        GameRegion::japan,     GameRegion::usa,       GameRegion::europe,        GameRegion::sweden,
        GameRegion::finland,   GameRegion::denmark,   GameRegion::france,        GameRegion::netherlands,
        GameRegion::spain,     GameRegion::germany,   GameRegion::italy,         GameRegion::china,
        GameRegion::indonesia, GameRegion::korea,     GameRegion::international, GameRegion::canada,
        GameRegion::brazil,    GameRegion::australia,
    };
    // The counter is wider than the byte it stands for; a uint8_t would wrap from 255 to 0 and the
    // loop would never end.
    for (uint32_t code = 0; code < 256; code++) {
        SCOPED_TRACE(code);
        bytes rom = snes(Snes());
        // Changing the byte after the image is built does no harm, because the checksum pair is a
        // fixed one and not computed over the header.
        rom[0x7FC0 + 0x19] = static_cast<uint8_t>(code);
        const FileFacts facts = facts_of(rom);
        ASSERT_EQ(facts.kind, FileKind::snesRom);
        EXPECT_EQ(facts.rom.region,
                  code < sizeof named / sizeof named[0] ? named[code] : GameRegion::unknown);
    }
}

TEST(FileFacts, AGameBoyTitleIsReadToItsLastLetter) {
    struct {
        const char* what;
        const char* title;
        uint8_t colour;
        const char* read;
    } cases[] = {
        // The flag's byte is the title's last letter on a cartridge before the colour one.
        {"sixteen letters of a Game Boy cartridge", "ZARVONA ABCDEFG", 'H', "ZARVONA ABCDEFGH"},
        {"fifteen letters of a Game Boy Color cartridge", "ZARVONA COLOUR1", 0xC0, "ZARVONA COLOUR1"},
        {"fifteen letters of a cartridge that also runs on a Game Boy", "ZARVONA GBCOLOR", 0x80,
         "ZARVONA GBCOLOR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gb g;
        g.title = c.title;
        // H is 0x48, with its top bit clear, and so reads as a sixteenth letter. 0x80 and 0xC0
        // have it set and are flags, which must not show up in the title.
        g.colour = c.colour;
        const FileFacts facts = facts_of(gb(g));
        ASSERT_EQ(facts.kind, FileKind::gbRom);
        EXPECT_STREQ(facts.rom.title, c.read);
    }
}

// JIS X 0201's half-width katakana, 0xA1 to 0xDF, are U+FF61 to U+FF9F; the bytes beside
// them are no characters of it.
TEST(FileFacts, HalfWidthKanaAreReadFromTheFirstToTheLast) {
    // The rows stand at the edges of the range and where the encoding carries: 0xBF is U+FF7F,
    // ending in BD BF, and 0xC0 is U+FF80, ending in BE 80. A conversion that just added to the
    // last byte would go wrong from 0xC0 on.
    struct {
        uint8_t byte;
        const char* utf8;
    } cases[] = {
        {0xA0, "?"},
        {0xA1, "\xEF\xBD\xA1"},
        {0xBF, "\xEF\xBD\xBF"},
        {0xC0, "\xEF\xBE\x80"},
        {0xDF, "\xEF\xBE\x9F"},
        {0xE0, "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        bytes n = n64(N64Order::bigEndian);
        // Replaces the one kana of the title, directly after the ten letters of ZARVONA 64; in the
        // SNES title it stands after twelve. A byte outside the range is expected as a question
        // mark, not dropped.
        n[0x2A] = c.byte;
        EXPECT_EQ(std::string(facts_of(n).rom.title), std::string("ZARVONA 64") + c.utf8);
        bytes s = snes(Snes());
        s[0x7FC0 + 12] = c.byte;
        EXPECT_EQ(std::string(facts_of(s).rom.title), std::string("ZARVONA SNES") + c.utf8);
    }
}

// A tar header's checksum counts its bytes as unsigned (POSIX) or, by some old tars, as
// signed: a name in UTF-8 tells the two apart.
TEST(FileFacts, ATarHeaderOfANonAsciiNameIsTold) {
    for (bool asSigned : {false, true}) {
        for (int error : {0, 1}) {
            SCOPED_TRACE(std::string(asSigned ? "signed" : "unsigned") + (error ? ", one off" : ""));
            bytes b =
                tar(std::string("ustar\0"
                                "00",
                                8));
            // Clears the old name's field first, since tar has already filled it and computed a
            // checksum for it; both have to be made again.
            memset(b.data(), 0, 100);
            put(b, 0, "\xE3\x82\xB6\xE3\x83\xAB\xE3\x83\xB4\xE3\x82\xA9\xE3\x83\x8A.gba");
            memset(b.data() + 148, ' ', 8);
            int64_t sum = 0;
            // The fifteen bytes of the kana are all above 0x7F, and each counts 256 less when
            // signed, 3840 in all. The unsigned sum is 6076, written 013674, and the signed one
            // 2236, written 004274. One more than either matches neither way of counting.
            for (size_t i = 0; i < 512; i++) sum += asSigned ? static_cast<int8_t>(b[i]) : b[i];
            char field[8];
            snprintf(field, sizeof field, "%06o", static_cast<unsigned>(sum + error));
            memcpy(b.data() + 148, field, 7);
            const FileFacts facts = facts_of(b);
            if (error) {
                // Accepting two sums must not loosen the check: a field that is one off is refused
                // under both.
                EXPECT_NE(facts.kind, FileKind::archive);
            } else {
                ASSERT_EQ(facts.kind, FileKind::archive);
                EXPECT_EQ(facts.archive, ArchiveFormat::tar);
            }
        }
    }
}
