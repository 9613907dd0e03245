// Which entry of a .zip archive is the ROM for a patch: told by the names and by the
// sizes and CRC-32s that the central directory records.

#include "job/archive_rom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/zip_archive.h"
#include "tests/support/zip_maker.h"

namespace {

// Each byte mixes the low bits of its position, the seed and the number of its 256-byte block, so
// the pattern does not simply repeat every 256 bytes. Two images of one length with different
// seeds differ in every byte: seeds 1 and 3 give bytes that are 2 apart throughout, so their sizes
// agree while their contents do not.
std::vector<uint8_t> image(size_t length, uint8_t seed) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; i++) bytes[i] = static_cast<uint8_t>(i * 31 + seed + (i >> 8));
    return bytes;
}

}  // namespace

// What the player may give: a ROM, or an archive of a kind the program reads; the file
// dialog and the page's input offer the same.
TEST(ArchiveRom, FilesAPlayerMayGive) {
    // Case does not matter and the ending decides, so "Z.gba.txt" and "Z.zip.part" are refused
    // although a known ending stands inside them. A numbered part such as "Z.7z.001" still counts
    // as an archive, and "gba" without its dot is no ROM name.
    const struct {
        const char* name;
        bool archive, given;
    } cases[] = {
        {"ZARVONA (Japan).gba", false, true},
        {"C:\\roms\\Z.GBA", false, true},
        {"Z.zip", true, true},
        {"/home/p/Z.ZiP", true, true},
        {"Z.gba.txt", false, false},
        {"Z.zip.part", false, false},
        {"Z.7z", true, true},
        {"D:\\Z (Japan).7Z", true, true},
        {"Z.7z.001", true, true},
        {"Z.7z.txt", false, false},
        {"Z.gba.gz", true, true},
        {"Z.rar", false, false},
        {"gba", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        // The checks below do not stop at a failure, so the trace tells which row a message
        // belongs to.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isArchiveName(c.name), c.archive);
        EXPECT_EQ(isRomFileName(c.name), c.given);
    }
    // Both lists are compared as whole strings, so a change of order or separator fails here as
    // well as a missing kind.
    EXPECT_STREQ(romFilePatterns().data(), "*.gba;*.zip;*.7z;*.gz");
    EXPECT_STREQ(romFileAccept().data(),
                 ".gba,.zip,.7z,.gz,application/zip,application/x-7z-compressed,application/gzip");
}

// A name is refused when a whole folder in its path is "__MACOSX", at any depth, or when its last
// part begins with "._". Near misses stay ROMs: "MACOSX/", "__MACOSX.gba" and "roms._x.gba". Both
// slashes separate folders, and a name ending in one is a folder, whatever its ending.
TEST(ArchiveRom, RomNamesEndInGbaAndAreNotTheMacsExtraData) {
    struct {
        const char* name;
        bool rom;
    } cases[] = {
        {"ZARVONA (Japan).gba", true},
        {"roms/Zarvona.GBA", true},
        {"a\\b/c\\Zarvona.GbA", true},
        {".gba", true},
        {"MACOSX/Zarvona.gba", true},
        {"__MACOSX.gba", true},
        {"_.gba", true},
        {"roms._x.gba", true},
        {"__MACOSX/Zarvona.gba", false},
        {"__MACOSX/roms/._Zarvona.gba", false},
        {"roms/__MACOSX/Zarvona.gba", false},
        {"._Zarvona.gba", false},
        {"roms/._Zarvona.gba", false},
        {"roms\\._Zarvona.gba", false},
        {"roms.gba/", false},
        {"Zarvona.gba.zip", false},
        {"Zarvona.gb", false},
        {"Zarvona.gbax", false},
        {"Zarvona gba", false},
        {"", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isRomEntryName(c.name), c.rom);
    }
}

TEST(ArchiveRom, TheRomIsTheEntryThatIsOneOfThePatchsImages) {
    const auto original = image(5000, 1), patched = image(6000, 2), other = image(5000, 3);
    patch::ups_summary recorded;
    // Only the sizes and CRC-32s of the two images are filled in, with no patch made, since the
    // choice is tested on these records alone.
    recorded.a.size = static_cast<uint32_t>(original.size());
    recorded.a.crc32 = zip_crc(original);
    recorded.b.size = static_cast<uint32_t>(patched.size());
    recorded.b.crc32 = zip_crc(patched);
    std::vector<uint8_t> longer = original;
    // Four zero bytes follow the original's 5000, so this image differs in size (5004) while its
    // start is the same.
    longer.resize(5004);
    const std::vector<uint8_t> readme = {'h', 'i'};
    // A value no row expects as an index, so a write to the index on any result but found would
    // show.
    const uint32_t untouched = 77;

    struct {
        const char* what;
        // Their order gives the index, and entries that are no ROM count too: with readme.txt
        // first, roms/Z.GBA is 1.
        std::vector<zip_item> entries;
        ArchiveRom expected;
        // The other results carry 0 here, which is never compared.
        uint32_t index;       // for found
        // With the CRC-32 forged, the 5004-byte image is still wrong by its size, while the other
        // 5000-byte image is found: the answer comes from the records, not from the entry's bytes.
        bool forged = false;  // the first entry recorded with the original's CRC-32, whatever its bytes
        // The size then tells nothing and the CRC-32 decides: the original is found, the other
        // image is wrong.
        bool zip64 = false;   // the first entry's size replaced by the zip64 marker
        // Here the size decides instead: 5000 bytes are found, 5004 are wrong.
        bool aes = false;     // the first entry's CRC-32 left out, as AES encryption does
    } cases[] = {
        {"the original", {zip_file("ZARVONA (Japan).gba", original)}, ArchiveRom::found, 0},
        {"the patched image, in a folder",
         {zip_file("readme.txt", readme), zip_file("roms/Z.GBA", patched)},
         ArchiveRom::found,
         1},
        {"made on a Mac, its extra data a copy of the ROM",
         {zip_file("Z.gba", original), zip_file("__MACOSX/", {}), zip_file("__MACOSX/._Z.gba", original)},
         ArchiveRom::found,
         0},
        {"a second copy beside it, under the Mac's name",
         {zip_file("._Z.gba", original), zip_file("Z.gba", original)},
         ArchiveRom::found,
         1},
        {"two ROMs, the second one the patch's",
         {zip_file("Zarvona (Europe).gba", other), zip_file("ZARVONA (Japan).gba", original)},
         ArchiveRom::found,
         1},
        {"two ROMs, both the patch's",
         {zip_file("a.gba", original), zip_file("b.gba", patched)},
         ArchiveRom::several,
         0},
        {"the same ROM twice: one ROM, the first copy",
         {zip_file("a.gba", original), zip_file("copy/a.gba", original)},
         ArchiveRom::found,
         0},
        {"the same ROM twice and another image: several",
         {zip_file("a.gba", original), zip_file("b.gba", patched), zip_file("copy/a.gba", original)},
         ArchiveRom::several,
         0},
        {"the same ROM twice after a wrong one: the first copy",
         {zip_file("w.gba", other), zip_file("a.gba", patched), zip_file("c.gba", patched)},
         ArchiveRom::found,
         1},
        {"a ROM of the right size but another CRC-32", {zip_file("a.gba", other)}, ArchiveRom::wrong, 0},
        {"a ROM of another size", {zip_file("a.gba", longer)}, ArchiveRom::wrong, 0},
        {"a ROM of another size recorded with the original's CRC-32",
         {zip_file("a.gba", longer)},
         ArchiveRom::wrong,
         0,
         true},
        {"the original's size recorded with its CRC-32",
         {zip_file("a.gba", other)},
         ArchiveRom::found,
         0,
         true},
        {"the right bytes, not named as a ROM",
         {zip_file("a.bin", original), zip_file("b.gba", other)},
         ArchiveRom::wrong,
         0},
        {"no ROM at all", {zip_file("readme.txt", readme), zip_file("a.bin", original)}, ArchiveRom::none, 0},
        {"only the Mac's extra data", {zip_file("__MACOSX/._Z.gba", original)}, ArchiveRom::none, 0},
        {"nothing", {}, ArchiveRom::none, 0},
        // Unreadable here, but the ROM as far as the directory tells.
        {"the original, its size in a zip64 field",
         {zip_file("a.gba", original)},
         ArchiveRom::found,
         0,
         false,
         true},
        {"another ROM, its size in a zip64 field",
         {zip_file("a.gba", other)},
         ArchiveRom::wrong,
         0,
         false,
         true},
        {"encrypted with AES, which records no CRC-32",
         {zip_file("a.gba", original, 99)},
         ArchiveRom::found,
         0,
         false,
         false,
         true},
        {"encrypted with AES, of another size",
         {zip_file("a.gba", longer, 99)},
         ArchiveRom::wrong,
         0,
         false,
         false,
         true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row, so bytes overwritten below do not carry over to the next one.
        zip_made zip = make_zip(c.entries);
        // In a central directory header the CRC-32 lies at offset 16 and the unpacked size at
        // offset 24. Only the first entry's header is changed, so a row that sets one of these
        // flags needs at least one entry; the empty archive sets none.
        if (c.forged) put32(zip.bytes, zip.central[0] + 16, recorded.a.crc32);
        if (c.zip64) put32(zip.bytes, zip.central[0] + 24, 0xFFFFFFFF);
        if (c.aes) put32(zip.bytes, zip.central[0] + 16, 0);
        core::archive_memory source(zip.bytes.data(), zip.bytes.size());
        core::zip_archive archive;
        // Every row must open, even the empty archive and those with altered records; a failure
        // here ends the whole test, not just the row.
        ASSERT_EQ(archive.open(source, "rom.zip"), core::archive_result::ok);
        uint32_t index = untouched;
        EXPECT_EQ(findArchiveRom(archive, recorded, &index), c.expected);
        // For none, several and wrong the index must still be 77, so a caller's value survives
        // unless a ROM was found.
        EXPECT_EQ(index, c.expected == ArchiveRom::found ? c.index : untouched);
    }
}
