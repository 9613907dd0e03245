// The copies of the game the team knows: the file that lists them, read with every
// check, and a ROM that is one of them patched through the one road by its bridge.
#include "job/known_copies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "job/chosen_file.h"
#include "patch/crc32.h"
#include "tests/support/patch_maker.h"
#include "tests/support/zip_maker.h"

using bytes = std::vector<uint8_t>;

namespace {

// gbaRom gives every ROM this one size, 65,536 bytes, so the known copies, the original and the
// unknown revisions can't be told apart by size and the CRC-32 has to do it.
constexpr uint32_t romSize = 64 * 1024;

// A GBA ROM: a branch, a header naming ZARVONA (AZVJ) at revision, its complement right,
// and a body told by seed.
bytes gbaRom(uint8_t revision, uint8_t seed, char region = 'J') {
    bytes rom(romSize);
    // The product repeats every 256 bytes, and the exclusive or with i >> 9 changes the pattern
    // every 512, so blocks of the ROM differ from each other. With seed 1, byte 0 is 1, while byte
    // 512 is (15873 ^ 1) cut to eight bits, which is 0.
    for (uint32_t i = 0; i < romSize; i++) rom[i] = static_cast<uint8_t>((i * 31 + seed) ^ (i >> 9));
    rom[3] = 0xEA;
    const char title[12] = {'Z', 'A', 'R', 'V', 'O', 'N', 'A', 0, 0, 0, 0, 0};
    memcpy(&rom[0xA0], title, 12);
    // The region is the fourth letter of the game code, so 'E' gives AZVE with the title left the
    // same.
    const char code[4] = {'A', 'Z', 'V', region};
    memcpy(&rom[0xAC], code, 4);
    rom[0xB0] = '0';
    rom[0xB1] = '1';
    rom[0xB2] = 0x96;
    for (uint32_t i = 0xB3; i < 0xBC; i++) rom[i] = 0;
    rom[0xBC] = revision;
    // The complement is taken last because it covers every header byte from 0xA0 to 0xBC, the
    // revision included. It is chosen so that those bytes, 0x19 and the complement add up to 0
    // modulo 256: a sum of 0x10 gives -(0x29), stored as 0xD7.
    uint8_t sum = 0;
    for (uint32_t i = 0xA0; i < 0xBD; i++) sum = static_cast<uint8_t>(sum + rom[i]);
    rom[0xBD] = static_cast<uint8_t>(-(0x19 + sum));
    return rom;
}

// Appends value lowest byte first, whatever the byte order of the machine: 65,536 becomes 00 00 01
// 00.
void word(bytes& out, uint32_t value) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One record of the file as the tests build it. The bridge is a patch meant to turn rom into the
// original, not into the translation.
struct Copy {
    std::string label;
    bytes rom;
    bytes bridge;
};

// The file as the format lays it out, written here byte by byte: the checksum is zlib's.
bytes copiesFile(const bytes& original, const std::vector<Copy>& copies) {
    bytes out = {'Z', 'C', 'O', 'P', 'I', 'E', 'S', '1'};
    // The head is 48 bytes: 8 of signature, these 32 of the original's header, 4 of its size and 4
    // of the count. The offsets in RefusesEveryDamage are worked out from this layout, so a change
    // here must be made there too.
    out.insert(out.end(), original.begin() + 0xA0, original.begin() + 0xC0);
    word(out, static_cast<uint32_t>(original.size()));
    word(out, static_cast<uint32_t>(copies.size()));
    for (const Copy& copy : copies) {
        word(out, static_cast<uint32_t>(copy.rom.size()));
        word(out, zip_crc(copy.rom));
        word(out, static_cast<uint32_t>(copy.label.size()));
        out.insert(out.end(), copy.label.begin(), copy.label.end());
        word(out, static_cast<uint32_t>(copy.bridge.size()));
        out.insert(out.end(), copy.bridge.begin(), copy.bridge.end());
    }
    // The checksum is computed before word appends anything, so it covers every byte ahead of
    // itself and not its own four.
    word(out, zip_crc(out));
    return out;
}

// The checksum at the file's end made right again after a change.
void resealed(bytes& file) {
    // The old checksum has to go first, or it would be counted into the new one. The file must
    // therefore hold at least four bytes and still end in its checksum place.
    file.resize(file.size() - 4);
    word(file, zip_crc(file));
}

// Makes a heap block to hand to take, takePatch or takeKnownCopies; the tests don't delete it
// afterwards. Empty content still gets a block of one byte, and the memcpy is skipped for it
// because an empty vector's data may be null.
uint8_t* copied(const bytes& content) {
    uint8_t* block = new uint8_t[content.size() ? content.size() : 1];
    if (!content.empty()) memcpy(block, content.data(), content.size());
    return block;
}

// Members are initialised in the order they are declared, so the ROMs must stand before the patch
// and the bridges made from them. The different seeds keep the four bodies apart, even where the
// header is the same.
struct Game {
    bytes original = gbaRom(0, 1);
    bytes translated = gbaRom(0, 2);
    bytes revision1 = gbaRom(1, 3);
    bytes oldTranslation = gbaRom(0, 4);
    bytes patch = make_patch(original, translated);
    std::vector<Copy> copies{
        {"Revision 1", revision1, make_patch(revision1, original)},
        {"Version 1.0 of the translation", oldTranslation, make_patch(oldTranslation, original)}};
};

TEST(KnownCopies, ReadsTheFileAsItIsLaidOut) {
    Game game;
    bytes file = copiesFile(game.original, game.copies);
    KnownCopies copies;
    ASSERT_EQ(copies.take(copied(file), static_cast<uint32_t>(file.size())), CopiesRead::read);
    ASSERT_EQ(copies.count(), 2u);
    EXPECT_STREQ(copies.copy(0).label, "Revision 1");
    EXPECT_EQ(copies.copy(0).size, romSize);
    EXPECT_EQ(copies.copy(0).crc, zip_crc(game.revision1));
    EXPECT_EQ(bytes(copies.copy(1).bridge, copies.copy(1).bridge + copies.copy(1).bridgeLength),
              game.copies[1].bridge);
    EXPECT_EQ(copies.expected().size, romSize);
    EXPECT_EQ(0, memcmp(copies.expected().header, &game.original[0xA0], gbaHeaderLength));

    // The writer lays it out the same way.
    KnownCopy listed[2];
    for (int i = 0; i < 2; i++) {
        // The label is a fixed array inside KnownCopy, so the text is copied in, while the bridge
        // below is only pointed to and stays in game.copies, which must outlive the call to the
        // writer.
        strcpy(listed[i].label, game.copies[i].label.c_str());
        listed[i].size = romSize;
        listed[i].crc = zip_crc(game.copies[i].rom);
        listed[i].bridge = game.copies[i].bridge.data();
        listed[i].bridgeLength = static_cast<uint32_t>(game.copies[i].bridge.size());
    }
    uint32_t length = 0;
    uint8_t* written = writeKnownCopies(copies.expected(), listed, 2, &length);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(bytes(written, written + length), file);
    delete[] written;
    // A tab is a control character, which the reader refuses in a label too; the writer answers
    // with null, so there is no block to delete.
    strcpy(listed[0].label, "tab\there");
    EXPECT_EQ(writeKnownCopies(copies.expected(), listed, 2, &length), nullptr);
}

TEST(KnownCopies, RefusesEveryDamage) {
    Game game;
    const bytes good = copiesFile(game.original, game.copies);
    // The count is at 8 + 32 + 4 = 44. The first record starts at 48 with its size and CRC-32,
    // which puts its label's length at 56 and the label at 60; "Revision 1" is 10 bytes, so the
    // bridge's length is at 70.
    const uint32_t countAt = 8 + 32 + 4, firstLabelLengthAt = countAt + 4 + 8;
    const uint32_t firstBridgeLengthAt = firstLabelLengthAt + 4 + 10;
    struct Case {
        const char* name;
        bytes file;
    };
    std::vector<Case> cases;
    // Each case starts from a fresh copy of the good file. Resealing gives the changed file a
    // matching checksum, so the refusal has to come from the check of the changed field and not
    // from the checksum.
    auto changed = [&](const char* name, auto change, bool reseal = true) {
        bytes file = good;
        change(file);
        if (reseal) resealed(file);
        cases.push_back({name, file});
    };
    // Byte 60 is the label's first letter, and the change makes 'R' into 'S'. The label stays
    // valid, so only the stale checksum can give the damage away.
    changed(
        "a byte changed, the checksum not", [](bytes& f) { f[60] ^= 1; }, false);
    changed("another signature", [](bytes& f) { f[7] = '2'; });
    changed("seventeen copies", [&](bytes& f) { f[countAt] = 17; });
    changed("one copy more than there is", [&](bytes& f) { f[countAt] = 3; });
    changed("a label of no bytes", [&](bytes& f) { f[firstLabelLengthAt] = 0; });
    // The length is stored lowest byte first, so offset 3 is its top byte: 10 becomes 0x4000000A,
    // far beyond the file.
    changed("a label past the end", [&](bytes& f) { f[firstLabelLengthAt + 3] = 0x40; });
    changed("a label with a control character", [&](bytes& f) { f[firstLabelLengthAt + 4] = '\n'; });
    // 0xC3 opens a two-byte UTF-8 sequence, but the next byte is the label's 'e', which can't
    // continue one.
    changed("a label that is no UTF-8", [&](bytes& f) { f[firstLabelLengthAt + 4] = 0xC3; });
    changed("a bridge past the end", [&](bytes& f) { f[firstBridgeLengthAt + 3] = 0x7F; });
    changed("a byte after the last copy", [](bytes& f) { f.insert(f.end() - 4, 0); });
    // Here all seventeen records are present, so the file doesn't run out of bytes as it does when
    // only the count is changed.
    std::vector<Copy> many(knownCopiesMost + 1, Copy{"a copy", bytes(16, 1), bytes()});
    cases.push_back({"seventeen whole copies", copiesFile(game.original, many)});
    cases.push_back({"shorter than its head", bytes(good.begin(), good.begin() + 40)});
    for (const Case& c : cases) {
        KnownCopies copies;
        EXPECT_EQ(copies.take(copied(c.file), static_cast<uint32_t>(c.file.size())), CopiesRead::damaged)
            << c.name;
        EXPECT_EQ(copies.count(), 0u) << c.name;
    }
    KnownCopies none;
    EXPECT_EQ(none.take(nullptr, 0), CopiesRead::none);
    // Null with a length of 0 means that there is no file; null with any other length is a file
    // that could not be had, and counts as damaged.
    EXPECT_EQ(none.take(nullptr, 5), CopiesRead::damaged);
}

// A placement that keeps the output and the ROM's bytes as the backup would take them.
class KeptOutput : public JobOutput {
public:
    bytes output, backup;
    Placement reserve(const JobReport&) override { return Placement::placed; }
    void fileRead(PatchJob&) override {}
    // The bytes are copied out during the call, so the test can compare them after the job has
    // moved on.
    Placement place(PatchJob& job, const JobReport&, core::string* where, core::write_failure*) override {
        output.assign(job.output(), job.output() + job.outputLength());
        backup.assign(job.romBytes(), job.romBytes() + job.romBytesLength());
        where->assign("kept");
        return Placement::placed;
    }
};

// What the job is given as its list of copies: a sound file, nothing at all, 100 bytes without the
// signature, or a well-formed file whose first bridge leads to the wrong ROM.
enum class Data { good, none, damaged, wrongBridge };

struct RoadCase {
    const char* name;
    bytes file;
    const char* fileName;
    Data data;
    JobOutcome outcome;
    const char* knownCopy;
    bool copiesDamaged;
    RomComparison comparison;  // of a refused GBA ROM
};

TEST(KnownCopies, EveryCopyThroughTheOneRoad) {
    Game game;
    bytes badDump = game.original;
    // One bit flips at 0x8000, far behind the header, so header and size still match and the
    // comparison must come out as otherBytes.
    badDump[0x8000] ^= 0x10;
    bytes revision2 = gbaRom(2, 5);
    bytes usa = gbaRom(0, 1, 'E');
    bytes zipped = make_zip({zip_file("game/zarvona (rev 1).gba", game.revision1)}).bytes;
    const std::vector<RoadCase> cases = {
        {"the original", game.original, "z.gba", Data::good, JobOutcome::translated, "", false,
         RomComparison::none},
        {"revision 1", game.revision1, "z.gba", Data::good, JobOutcome::translated, "Revision 1", false,
         RomComparison::none},
        {"an older translation", game.oldTranslation, "z.gba", Data::good, JobOutcome::translated,
         "Version 1.0 of the translation", false, RomComparison::none},
        {"revision 1 in a .zip", zipped, "z.zip", Data::good, JobOutcome::translated, "Revision 1", false,
         RomComparison::none},
        {"an unknown revision", revision2, "z.gba", Data::good, JobOutcome::wrongRom, "", false,
         RomComparison::otherRevision},
        {"another region", usa, "z.gba", Data::good, JobOutcome::wrongRom, "", false,
         RomComparison::otherRegion},
        {"a one-bit bad dump", badDump, "z.gba", Data::good, JobOutcome::wrongRom, "", false,
         RomComparison::otherBytes},
        {"revision 1 without the file", game.revision1, "z.gba", Data::none, JobOutcome::wrongRom, "", false,
         RomComparison::none},
        {"revision 1 with the file damaged", game.revision1, "z.gba", Data::damaged, JobOutcome::wrongRom, "",
         true, RomComparison::none},
        {"the original with the file damaged", game.original, "z.gba", Data::damaged, JobOutcome::translated,
         "", true, RomComparison::none},
        {"revision 1 whose bridge makes something else", game.revision1, "z.gba", Data::wrongBridge,
         JobOutcome::wrongRom, "", true, RomComparison::otherRevision},
    };
    for (const RoadCase& c : cases) {
        PatchJob job;
        job.takePatch(copied(game.patch), static_cast<uint32_t>(game.patch.size()));
        bytes data;
        // For Data::none the vector stays empty, and takeKnownCopies below then gets null and 0.
        if (c.data == Data::good) data = copiesFile(game.original, game.copies);
        if (c.data == Data::damaged) data = bytes(100, 0x5A);
        if (c.data == Data::wrongBridge) {
            std::vector<Copy> copies = game.copies;
            // This bridge is a valid patch for revision 1, but it makes the translation instead of
            // the original. The file's checksum is right, so the fault shows only when the bridge
            // is used, and copiesDamaged is expected to be set then.
            copies[0].bridge = make_patch(game.revision1, game.translated);
            data = copiesFile(game.original, copies);
        }
        job.takeKnownCopies(data.empty() ? nullptr : copied(data), static_cast<uint32_t>(data.size()));
        core::archive_memory source(c.file.data(), c.file.size());
        ChosenFile chosen;
        chosen.source = &source;
        chosen.name = c.fileName;
        chosen.held = true;
        KeptOutput output;
        JobReport report;
        bool done = patchChosenFile(job, chosen, output, report);
        EXPECT_EQ(report.outcome, c.outcome) << c.name;
        EXPECT_STREQ(report.knownCopy.data(), c.knownCopy) << c.name;
        EXPECT_EQ(report.copiesDamaged, c.copiesDamaged) << c.name;
        if (done) {
            EXPECT_EQ(output.output, game.translated) << c.name;
            // The backup is the player's own bytes.
            if (c.fileName[2] == 'g') {
                EXPECT_EQ(output.backup, c.file) << c.name;
            }
        } else {
            EXPECT_TRUE(output.output.empty()) << c.name;
            // The comparison below means something only when the file's facts were gathered, so
            // the test stops here if they were not.
            ASSERT_TRUE(report.fileKnown) << c.name;
            EXPECT_EQ(report.file.comparison, c.comparison) << c.name;
        }
    }
}

// A ROM of a size no copy has costs no pass of its own; one of a copy's size one CRC-32
// pass, and its bridge once.
TEST(KnownCopies, ABridgeIsTriedOnlyForACopysSizeAndChecksum) {
    Game game;
    bytes data = copiesFile(game.original, game.copies);
    bytes shorter(romSize / 2, 0x33);
    // The run without copies must come first, since its work is the measure for the second run.
    for (bool withCopies : {false, true}) {
        SCOPED_TRACE(withCopies);
        PatchJob job;
        job.takePatch(copied(game.patch), static_cast<uint32_t>(game.patch.size()));
        if (withCopies) job.takeKnownCopies(copied(data), static_cast<uint32_t>(data.size()));
        core::archive_memory source(shorter.data(), shorter.size());
        ChosenFile chosen;
        chosen.source = &source;
        chosen.name = "z.gba";
        chosen.held = true;
        KeptOutput output;
        JobReport report;
        // crc32_bytes is a running total that earlier work has already raised, so only the
        // difference around the call counts.
        uint64_t before = patch::crc32_bytes;
        EXPECT_FALSE(patchChosenFile(job, chosen, output, report));
        // Static, so that the first turn's figure is still there in the second.
        static uint64_t without = 0;
        uint64_t work = patch::crc32_bytes - before;
        if (withCopies) {
            EXPECT_EQ(work, without);
        } else {
            without = work;
        }
    }
    // A ROM of the copies' size but of neither CRC-32: one pass for it beyond the engine's.
    bytes other = gbaRom(7, 9);
    // Index 0 is the work without the list of copies, index 1 the work with it.
    uint64_t works[2];
    for (int withCopies = 0; withCopies < 2; withCopies++) {
        PatchJob job;
        job.takePatch(copied(game.patch), static_cast<uint32_t>(game.patch.size()));
        if (withCopies) job.takeKnownCopies(copied(data), static_cast<uint32_t>(data.size()));
        core::archive_memory source(other.data(), other.size());
        ChosenFile chosen;
        chosen.source = &source;
        chosen.name = "z.gba";
        chosen.held = true;
        KeptOutput output;
        JobReport report;
        uint64_t before = patch::crc32_bytes;
        EXPECT_FALSE(patchChosenFile(job, chosen, output, report));
        works[withCopies] = patch::crc32_bytes - before;
    }
    EXPECT_LE(works[1], works[0]);
}

}  // namespace
