// The one road from a chosen file to its output, with the file on a disk (as the program
// and zarvona-ups give it) and with its bytes held in memory (as the page gives them):
// one table of outcomes, run through both.
#include "job/chosen_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "job/messages.h"
#include "patch/crc32.h"
#include "tests/support/patch_maker.h"
#include "tests/support/process.h"
#include "tests/support/scratch.h"
#include "tests/support/sevenzip_archives.h"
#include "tests/support/zip_maker.h"

using bytes = std::vector<uint8_t>;

namespace {

enum class Source { file, held };

const char* sourceName(Source source) {
    return source == Source::file ? "file" : "held";
}

// The placement the road is run with here: it writes nothing, keeps what it was handed
// and answers as the case asks.
class KeptOutput : public JobOutput {
public:
    Placement reserveAnswer = Placement::placed;
    Placement placeAnswer = Placement::placed;
    int reserves = 0, reads = 0, places = 0;
    std::string reservedName, reservedEntry;
    bytes output;

    Placement reserve(const JobReport& report) override {
        reserves++;
        reservedName = report.outputName.data();
        reservedEntry = report.entryName.data();
        return reserveAnswer;
    }
    void fileRead(PatchJob& job) override {
        reads++;
        EXPECT_NE(job.romBytes(), nullptr);
    }
    Placement place(PatchJob& job, const JobReport&, core::string* where, core::write_failure*) override {
        places++;
        output.assign(job.output(), job.output() + job.outputLength());
        if (placeAnswer == Placement::placed) where->assign("placed here");
        return placeAnswer;
    }
};

// A file whose every read fails: a disk pulled out, a network folder gone.
class FailingSource : public core::archive_source {
public:
    explicit FailingSource(uint64_t length) : length(length) {}
    uint64_t size() const override { return length; }
    bool read(uint64_t, uint8_t*, uint32_t) override { return false; }

private:
    uint64_t length;
};

// Counts the bytes read through a source.
class CountingSource : public core::archive_source {
public:
    explicit CountingSource(core::archive_source& source) : source(source) {}
    uint64_t size() const override { return source.size(); }
    bool read(uint64_t offset, uint8_t* destination, uint32_t count) override {
        bytesRead += count;
        return source.read(offset, destination, count);
    }
    uint64_t bytesRead = 0;

private:
    core::archive_source& source;
};

struct RoadRun {
    uint64_t bytesRead = 0;  // through the chosen file's source
    bool succeeded;
    JobReport report;
    KeptOutput output;
};

uint8_t* copied(const bytes& content) {
    uint8_t* block = new uint8_t[content.size() ? content.size() : 1];
    if (!content.empty()) memcpy(block, content.data(), content.size());
    return block;
}

// The road on file, named name, given through source; its reads all fail when failing.
void runRoad(const bytes& patch, const std::string& name, const bytes& file, Source source, bool failing,
             RoadRun& run) {
    PatchJob job;
    job.takePatch(copied(patch), static_cast<uint32_t>(patch.size()));
    scratch_directory dir;
    core::file_reader reader;
    core::archive_file onDisk(reader);
    core::archive_memory inMemory(file.data(), file.size());
    FailingSource broken(file.size());
    std::string path = name;
    ChosenFile chosen;
    if (source == Source::file) {
        dir.write(name, file);
        path = dir.path(name);
        ASSERT_TRUE(reader.open(path.c_str()));
        chosen.source = &onDisk;
    } else {
        chosen.source = &inMemory;
        chosen.held = true;
    }
    if (failing) chosen.source = &broken;
    CountingSource counted(*chosen.source);
    chosen.source = &counted;
    chosen.name = path.c_str();
    run.succeeded = patchChosenFile(job, chosen, run.output, run.report);
    run.bytesRead = counted.bytesRead;
    EXPECT_EQ(run.succeeded, reportSucceeded(run.report));
    // An output made stays the job's, placed or not; a refused job has none.
    EXPECT_EQ(job.output() != nullptr, jobHasOutput(job.outcome()));
}

const std::string romName = "ZARVONA (Japan).gba";

// The translation of an image: longer, with bytes changed all through it.
bytes translationOf(const bytes& image) {
    bytes translated = image;
    translated.resize(image.size() + 777, 0x5A);
    for (size_t at = 0x40; at < translated.size(); at += 1021) translated[at] ^= 0x3C;
    return translated;
}

bytes joined(const bytes& first, const bytes& second) {
    bytes all = first;
    all.insert(all.end(), second.begin(), second.end());
    return all;
}

// What the report says the given file (or the archive's refused entry) is.
enum class Facts {
    none,      // nothing: the refusal is no file's fault, or the job succeeded
    whole,     // its size and its CRC-32 (read once more where the job had not read it all)
    sizeOnly,  // its size alone: nothing of it could be read
};

}  // namespace

TEST(ChosenFile, EveryOutcomeFromAFileAndFromHeldBytes) {
    // A ROM as cartridges hold it: data, then padding to a whole size.
    bytes rom = pattern_bytes(300000, 5);
    rom.resize(1 << 19, 0xFF);
    const bytes translated = translationOf(rom);
    const bytes patch = make_patch(rom, translated);
    bytes damagedPatch = patch;
    damagedPatch[damagedPatch.size() / 2] ^= 0x40;
    const bytes trimmed(rom.begin(), rom.begin() + 300010);
    const bytes padded = joined(rom, bytes(4096, 0xFF));
    const bytes mirrored = joined(rom, rom);
    const bytes other = pattern_bytes(rom.size(), 99);
    const bytes longOther = pattern_bytes(3 * rom.size(), 98);
    const bytes fewBytes(1000, 1);

    const bytes zipped =
        make_zip({zip_file("readme.txt", bytes(50, 'x')), zip_file("roms/Zarvona.gba", rom)}).bytes;
    const bytes noRom = make_zip({zip_file("rom.bin", rom)}).bytes;
    const bytes twoRoms = make_zip({zip_file("a.gba", rom), zip_file("b.gba", translated)}).bytes;
    const bytes wrongInside = make_zip({zip_file("rom.gba", fewBytes)}).bytes;
    const bytes twoWrong = make_zip({zip_file("a.gba", fewBytes), zip_file("b.gba", other)}).bytes;
    const bytes cutShort(zipped.begin(), zipped.end() - 30);
    zip_item locked = zip_file("rom.gba", rom, 0);
    locked.flags = 1;
    const bytes encrypted = make_zip({locked}).bytes;
    const bytes trimmedInside = make_zip({zip_file("t.gba", trimmed)}).bytes;
    const bytes outside = make_zip({zip_file("../Zarvona.gba", rom)}).bytes;

    const bytes rom7z = sevenzip_content(romName);
    const bytes translated7z = translationOf(rom7z);
    const bytes patch7z = make_patch(rom7z, translated7z);
    const bytes lzma2 = sevenzip_archive_file("lzma2.7z");
    const bytes split = sevenzip_archive_file("split.7z.001");
    gzip_item gz;
    gz.content = rom;
    const bytes gzipped = make_gzip(gz);
    const bytes emptyZip = make_zip({}).bytes;
    const bytes foldersOnly = make_zip({zip_file("roms/", {}, 0)}).bytes;
    // A .7z of no files, as 7-Zip writes one: the signature and a start header that points
    // at no header, its CRC-32 over the twenty zero bytes.
    bytes empty7z = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
    append32(empty7z, zip_crc(bytes(20, 0)));
    empty7z.resize(32, 0);

    const Placement placed = Placement::placed;
    struct Case {
        const char* name;
        const bytes& patch;
        std::string fileName;
        const bytes& file;
        JobOutcome outcome;
        JobStep step;
        RomFit fit;
        const bytes* output;  // for the outcomes with one
        std::string entry;    // the archive's ROM entry chosen
        std::string outputName;
        Facts facts;
        const bytes* factsOf;  // the file the facts are of
        Placement reserveAnswer = Placement::placed;
        Placement placeAnswer = Placement::placed;
        bool failing = false;   // every read of the file fails
        std::string said = "";  // what the window's words hold
    } cases[] = {
        {"the ROM", patch, "rom.gba", rom, JobOutcome::translated, JobStep::none, RomFit::exact, &translated,
         "", "rom.gba", Facts::none, nullptr},
        {"the ROM already patched", patch, "rom.gba", translated, JobOutcome::original, JobStep::none,
         RomFit::exact, &rom, "", "rom.gba", Facts::none, nullptr},
        {"a trimmed ROM", patch, "rom.gba", trimmed, JobOutcome::translated, JobStep::none, RomFit::trimmed,
         &translated, "", "rom.gba", Facts::none, nullptr},
        {"a padded ROM", patch, "rom.gba", padded, JobOutcome::translated, JobStep::none, RomFit::padded,
         &translated, "", "rom.gba", Facts::none, nullptr},
        {"a mirrored ROM", patch, "rom.gba", mirrored, JobOutcome::translated, JobStep::none,
         RomFit::mirrored, &translated, "", "rom.gba", Facts::none, nullptr},
        {"a wrong ROM", patch, "rom.gba", other, JobOutcome::wrongRom, JobStep::patch, RomFit::exact, nullptr,
         "", "rom.gba", Facts::whole, &other},
        {"a long file that begins with no image", patch, "rom.gba", longOther, JobOutcome::wrongRom,
         JobStep::readRom, RomFit::exact, nullptr, "", "rom.gba", Facts::whole, &longOther},
        {"a damaged patch", damagedPatch, "rom.gba", rom, JobOutcome::damagedPatch, JobStep::readPatch,
         RomFit::exact, nullptr, "", "", Facts::none, nullptr},
        {"a .zip with the ROM in a folder", patch, "rom.zip", zipped, JobOutcome::translated, JobStep::none,
         RomFit::exact, &translated, "roms/Zarvona.gba", "Zarvona.gba", Facts::none, nullptr},
        {"a .zip with a trimmed ROM", patch, "rom.zip", trimmedInside, JobOutcome::translated, JobStep::none,
         RomFit::trimmed, &translated, "t.gba", "t.gba", Facts::none, nullptr},
        {"a .7z with the ROM", patch7z, "rom.7z", lzma2, JobOutcome::translated, JobStep::none, RomFit::exact,
         &translated7z, romName, romName, Facts::none, nullptr},
        {"a .zip named as nothing", patch, "download", zipped, JobOutcome::translated, JobStep::none,
         RomFit::exact, &translated, "roms/Zarvona.gba", "Zarvona.gba", Facts::none, nullptr},
        {"a .zip under a ROM's name", patch, "rom.gba", zipped, JobOutcome::wrongRom, JobStep::patch,
         RomFit::exact, nullptr, "", "rom.gba", Facts::whole, &zipped},
        {"a .zip without a ROM", patch, "rom.zip", noRom, JobOutcome::noRom, JobStep::chooseRom,
         RomFit::exact, nullptr, "", "", Facts::whole, &noRom},
        {"a .zip with two ROMs", patch, "rom.zip", twoRoms, JobOutcome::severalRoms, JobStep::chooseRom,
         RomFit::exact, nullptr, "", "", Facts::whole, &twoRoms},
        {"a .zip with a wrong ROM", patch, "rom.zip", wrongInside, JobOutcome::wrongArchiveRom,
         JobStep::chooseRom, RomFit::exact, nullptr, "", "", Facts::whole, &fewBytes},
        // The archive's own facts are no ROM's: none are told.
        {"a .zip with two wrong ROMs", patch, "rom.zip", twoWrong, JobOutcome::wrongArchiveRom,
         JobStep::chooseRom, RomFit::exact, nullptr, "", "", Facts::none, nullptr},
        {"a .zip named .7z", patch, "rom.7z", zipped, JobOutcome::damagedArchive, JobStep::readRom,
         RomFit::exact, nullptr, "", "", Facts::whole, &zipped, placed, placed, false,
         "is a .zip archive named as a .7z file: rename it to end in .zip"},
        {"a .7z named .zip", patch7z, "rom.zip", lzma2, JobOutcome::damagedArchive, JobStep::readRom,
         RomFit::exact, nullptr, "", "", Facts::whole, &lzma2, placed, placed, false,
         "is a .7z archive named as a .zip file: rename it to end in .7z"},
        {"a .gz named .zip", patch, "rom.zip", gzipped, JobOutcome::damagedArchive, JobStep::readRom,
         RomFit::exact, nullptr, "", "", Facts::whole, &gzipped, placed, placed, false,
         "is a .gz archive named as a .zip file: rename it to end in .gz"},
        {"an empty .zip", patch, "rom.zip", emptyZip, JobOutcome::emptyArchive, JobStep::chooseRom,
         RomFit::exact, nullptr, "", "", Facts::whole, &emptyZip, placed, placed, false,
         "this .zip file is empty"},
        {"a .zip of folders only", patch, "rom.zip", foldersOnly, JobOutcome::emptyArchive,
         JobStep::chooseRom, RomFit::exact, nullptr, "", "", Facts::whole, &foldersOnly},
        {"an empty .7z", patch, "rom.7z", empty7z, JobOutcome::emptyArchive, JobStep::chooseRom,
         RomFit::exact, nullptr, "", "", Facts::whole, &empty7z, placed, placed, false,
         "this .7z file is empty"},
        {"a .zip cut short", patch, "rom.zip", cutShort, JobOutcome::damagedArchive, JobStep::readRom,
         RomFit::exact, nullptr, "", "", Facts::whole, &cutShort},
        {"an encrypted .zip", patch, "rom.zip", encrypted, JobOutcome::encryptedArchive, JobStep::chooseRom,
         RomFit::exact, nullptr, "rom.gba", "rom.gba", Facts::whole, &encrypted},
        {"a part of a split .7z", patch7z, "rom.7z.001", split, JobOutcome::splitArchive, JobStep::readRom,
         RomFit::exact, nullptr, "", "", Facts::whole, &split},
        {"an entry name the placement cannot use", patch, "rom.zip", outside, JobOutcome::unusableEntryName,
         JobStep::chooseRom, RomFit::exact, nullptr, "../Zarvona.gba", "Zarvona.gba", Facts::none, nullptr,
         Placement::unusableName},
        {"the output's name taken", patch, "rom.zip", zipped, JobOutcome::nameTaken, JobStep::writeOutput,
         RomFit::exact, nullptr, "roms/Zarvona.gba", "Zarvona.gba", Facts::none, nullptr,
         Placement::nameTaken},
        {"a backup that cannot be written", patch, "rom.gba", rom, JobOutcome::unwritable,
         JobStep::writeBackup, RomFit::exact, nullptr, "", "rom.gba", Facts::none, nullptr, placed,
         Placement::backupFailed},
        {"an output that cannot be written", patch, "rom.zip", zipped, JobOutcome::unwritable,
         JobStep::writeOutput, RomFit::exact, nullptr, "roms/Zarvona.gba", "Zarvona.gba", Facts::none,
         nullptr, placed, Placement::outputFailed},
        {"an unreadable ROM", patch, "rom.gba", rom, JobOutcome::unreadable, JobStep::readRom, RomFit::exact,
         nullptr, "", "rom.gba", Facts::sizeOnly, &rom, placed, placed, true},
        {"an unreadable .zip", patch, "rom.zip", zipped, JobOutcome::unreadable, JobStep::readRom,
         RomFit::exact, nullptr, "", "", Facts::sizeOnly, &zipped, placed, placed, true},
    };
    for (const Case& c : cases) {
        for (Source source : {Source::file, Source::held}) {
            SCOPED_TRACE(std::string(c.name) + ", " + sourceName(source));
            RoadRun run;
            run.output.reserveAnswer = c.reserveAnswer;
            run.output.placeAnswer = c.placeAnswer;
            runRoad(c.patch, c.fileName, c.file, source, c.failing, run);
            const JobReport& report = run.report;
            EXPECT_EQ(report.outcome, c.outcome);
            EXPECT_EQ(report.failedStep, c.step);
            EXPECT_EQ(report.fit, c.fit);
            EXPECT_EQ(report.entryName.data(), c.entry);
            EXPECT_EQ(report.outputName.data(), c.outputName);
            EXPECT_EQ(report.archive != nullptr,
                      c.entry != "" || c.fileName.find(".zip") != std::string::npos ||
                          c.fileName.find(".7z") != std::string::npos || c.fileName == "download");
            // The output made, placed where the placement says, and only then.
            if (c.output) {
                EXPECT_EQ(run.output.output, *c.output);
                EXPECT_EQ(report.outputSize, c.output->size());
                EXPECT_STREQ(report.placedAt.data(), "placed here");
            } else {
                EXPECT_STREQ(report.placedAt.data(), "");
            }
            // The placement's steps: its name asked for before any ROM's byte is taken, the
            // file's end told once the ROM is in, the output placed once it is made.
            EXPECT_EQ(run.output.reserves, c.outputName.empty() ? 0 : 1);
            EXPECT_EQ(run.output.reservedName, c.outputName);
            bool taken = c.output || c.placeAnswer != placed ||
                         (c.outcome == JobOutcome::wrongRom && c.step == JobStep::patch);
            EXPECT_EQ(run.output.reads, taken ? 1 : 0);
            EXPECT_EQ(run.output.places, c.output || c.placeAnswer != placed ? 1 : 0);
            // The patch's images, known once it is whole.
            EXPECT_EQ(report.original.size_known, c.outcome != JobOutcome::damagedPatch);
            if (report.original.size_known) {
                EXPECT_EQ(report.original.size, c.patch == patch ? rom.size() : rom7z.size());
                EXPECT_EQ(report.original.crc32, zip_crc(c.patch == patch ? rom : rom7z));
                EXPECT_EQ(report.patched.size, c.patch == patch ? translated.size() : translated7z.size());
            }
            // The file given: its size, and a ROM's CRC-32 where the engine checked it.
            EXPECT_EQ(report.given.size_known, c.outcome != JobOutcome::damagedPatch);
            if (report.given.size_known) {
                EXPECT_EQ(report.given.size, c.file.size());
            }
            bool checked = (c.output || c.placeAnswer != placed) && !report.archive && c.fit == RomFit::exact;
            EXPECT_EQ(report.given.crc_known, checked);
            if (checked) {
                EXPECT_EQ(report.given.crc32, zip_crc(c.file));
            }
            const std::string words = wordReport(report, Voice::window).data();
            EXPECT_NE(words.find(c.said), std::string::npos) << words;
            // Advice about the name only where the name is wrong.
            EXPECT_EQ(words.find("rename it") != std::string::npos,
                      c.said.find("rename") != std::string::npos ||
                          c.name == std::string("a .zip under a ROM's name"))
                << words;
            // What the refused file is.
            EXPECT_EQ(report.fileKnown, c.facts != Facts::none);
            if (!report.fileKnown || !c.factsOf) continue;
            EXPECT_EQ(report.file.whole.size, c.factsOf->size());
            bool crc = c.facts == Facts::whole;
            EXPECT_EQ(report.file.whole.crc_known, crc);
            if (crc) {
                EXPECT_EQ(report.file.whole.crc32, zip_crc(*c.factsOf));
            }
            if (c.facts == Facts::sizeOnly) {
                EXPECT_EQ(report.file.looked, 0u);
            }
            if (c.factsOf != &fewBytes && c.factsOf != &other && c.factsOf != &longOther &&
                c.facts != Facts::sizeOnly) {
                EXPECT_EQ(report.file.kind, FileKind::archive);
            }
        }
    }
}

// A refused file longer than 256 MiB is not read once more for its CRC-32: its size and
// its first bytes tell it, and it says its CRC-32 was not computed.
TEST(ChosenFile, ARefusedFilePast256MiBKeepsItsCrcUncomputed) {
    const bytes rom = pattern_bytes(1 << 16, 3);
    const bytes patch = make_patch(rom, translationOf(rom));
    scratch_directory dir;
    for (uint64_t size : {uint64_t{256} << 20, (uint64_t{256} << 20) + 1}) {
        SCOPED_TRACE(size);
        dir.write("big.gba", bytes(16, 0x42));
        const std::string path = dir.path("big.gba");
        std::filesystem::resize_file(std::filesystem::u8path(path), size);
        PatchJob job;
        job.takePatch(copied(patch), static_cast<uint32_t>(patch.size()));
        core::file_reader reader;
        ASSERT_TRUE(reader.open(path.c_str()));
        core::archive_file onDisk(reader);
        CountingSource counted(onDisk);
        ChosenFile chosen;
        chosen.source = &counted;
        chosen.name = path.c_str();
        KeptOutput output;
        JobReport report;
        EXPECT_FALSE(patchChosenFile(job, chosen, output, report));
        EXPECT_EQ(report.outcome, JobOutcome::wrongRom);
        ASSERT_TRUE(report.fileKnown);
        EXPECT_EQ(report.file.whole.size, size);
        EXPECT_GT(report.file.looked, 0u);
        const bool within = size <= (uint64_t{256} << 20);
        EXPECT_EQ(report.file.whole.crc_known, within);
        const std::string words = wordReport(report, Voice::window).data();
        EXPECT_EQ(words.find("(CRC-32 not computed)") != std::string::npos, !within) << words;
        // Past the limit only the start is read; within it the whole file, once more.
        if (within) {
            EXPECT_GE(counted.bytesRead, size);
        } else {
            EXPECT_LT(counted.bytesRead, uint64_t{1} << 20);
        }
    }
}

// Nothing of an archive's entry is unpacked before its name is reserved: a refused name
// costs the directory only (the entry's data, of incompressible bytes, is as long as the ROM).
TEST(ChosenFile, ARefusedNameUnpacksNothing) {
    const bytes rom = pattern_bytes(1 << 20, 3);
    const bytes patch = make_patch(rom, translationOf(rom));
    const bytes zipped = make_zip({zip_file("rom.gba", rom)}).bytes;
    for (Source source : {Source::file, Source::held}) {
        SCOPED_TRACE(sourceName(source));
        RoadRun run;
        run.output.reserveAnswer = Placement::nameTaken;
        const uint64_t checksummed = patch::crc32_bytes;
        runRoad(patch, "rom.zip", zipped, source, false, run);
        EXPECT_EQ(run.report.outcome, JobOutcome::nameTaken);
        EXPECT_EQ(patch::crc32_bytes - checksummed, 0u);
        EXPECT_GT(run.bytesRead, 0u);
        // The end record is looked for in the archive's last 64 KiB; the entry is 1 MiB.
        EXPECT_LT(run.bytesRead, 128u << 10);
    }
}

namespace {

// How the entries of an archive are packed.
enum class Packing { zip, solid7z, notSolid7z, blocks7z };

const char* packingName(Packing packing) {
    switch (packing) {
    case Packing::zip: return ".zip";
    case Packing::solid7z: return "solid .7z";
    case Packing::notSolid7z: return ".7z of one block per entry";
    case Packing::blocks7z: return ".7z of two entries per block";
    }
    return "";
}

using entries = std::vector<std::pair<std::string, const bytes*>>;

// The archive of the entries, in their order, as the packing makes it; 7-Zip packs the
// files written into a scratch directory.
bytes packed(Packing packing, const entries& files) {
    if (packing == Packing::zip) {
        std::vector<zip_item> items;
        for (const auto& [name, content] : files) items.push_back(zip_file(name, *content));
        return make_zip(items).bytes;
    }
    scratch_directory dir;
    std::vector<std::string> arguments = {"a", "-bd", "-bso0", "-bsp0", "-mx1", "-mqs=off"};
    arguments.push_back(packing == Packing::solid7z      ? "-ms=on"
                        : packing == Packing::notSolid7z ? "-ms=off"
                                                         : "-ms=2f");
    arguments.push_back(dir.path("made.7z"));
    for (const auto& [name, content] : files) {
        dir.write(name, *content);
        arguments.push_back(dir.path(name));
    }
    const process_result made = run_process("/usr/bin/7zz", arguments, dir.path());
    EXPECT_EQ(made.exit_code, 0) << made.err;
    return dir.read("made.7z");
}

// A size as the words write it, with a comma between each three digits.
std::string withCommas(uint64_t number) {
    std::string digits = std::to_string(number);
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

}  // namespace

// The copies a player's archive may hold, each inside a .zip and inside a .7z packed
// solid, one block per entry and several entries per block: the right entry chosen, its
// own bytes unpacked (from its own block), the copy told by its records or its bytes.
TEST(ChosenFile, CopiesInsideEveryPacking) {
    // Both images end in 0xFF padding, so that either may be found trimmed.
    bytes rom = pattern_bytes(300000, 5);
    rom.resize(1 << 19, 0xFF);
    bytes translated = pattern_bytes(650000, 6);
    translated.resize(700000, 0xFF);
    const bytes patch = make_patch(rom, translated);
    const bytes trimmedTranslated(translated.begin(), translated.begin() + 650003);
    bytes twice = rom;
    twice.resize(2 * rom.size(), 0xFF);
    const bytes halfMirror = joined(rom, bytes(rom.begin(), rom.begin() + rom.size() / 2));
    const bytes trimmed(rom.begin(), rom.begin() + 300010);
    const bytes wrong1 = pattern_bytes(rom.size(), 91);
    const bytes wrong2 = pattern_bytes(300010, 92);
    // As long as a partial mirror: its bytes are unpacked to tell it.
    const bytes wrong3 = pattern_bytes(rom.size() + rom.size() / 2, 93);
    const bytes readme(2000, 'r');

    struct Case {
        const char* name;
        entries files;
        JobOutcome outcome;
        RomFit fit;
        const bytes* output;  // null for a refusal
        std::string entry;
    } cases[] = {
        {"a trimmed copy of the translation",
         {{"t.gba", &trimmedTranslated}},
         JobOutcome::original,
         RomFit::trimmed,
         &rom,
         "t.gba"},
        {"a copy padded to twice the image",
         {{"p.gba", &twice}},
         JobOutcome::translated,
         RomFit::padded,
         &translated,
         "p.gba"},
        {"the image and half of it again",
         {{"m.gba", &halfMirror}},
         JobOutcome::translated,
         RomFit::mirrored,
         &translated,
         "m.gba"},
        {"two names of one trimmed ROM",
         {{"a.gba", &trimmed}, {"b.gba", &trimmed}},
         JobOutcome::translated,
         RomFit::trimmed,
         &translated,
         "a.gba"},
        {"several wrong ROMs",
         {{"a.gba", &wrong1}, {"b.gba", &wrong2}, {"c.gba", &wrong3}},
         JobOutcome::wrongArchiveRom,
         RomFit::exact,
         nullptr,
         ""},
        {"the ROM among wrong ones",
         {{"a.gba", &wrong1}, {"b.gba", &wrong2}, {"c.gba", &rom}, {"d.gba", &wrong3}},
         JobOutcome::translated,
         RomFit::exact,
         &translated,
         "c.gba"},
        {"a trimmed ROM after wrong ones",
         {{"a.gba", &wrong1},
          {"b.gba", &wrong3},
          {"readme.txt", &readme},
          {"c.gba", &trimmed},
          {"d.gba", &wrong2}},
         JobOutcome::translated,
         RomFit::trimmed,
         &translated,
         "c.gba"},
        {"a mirror after wrong ones",
         {{"a.gba", &wrong3}, {"b.gba", &wrong1}, {"c.gba", &halfMirror}},
         JobOutcome::translated,
         RomFit::mirrored,
         &translated,
         "c.gba"},
    };
    // Debian's 7-Zip packs the .7z archives where it runs: natively, not under Wine.
#if defined(_WIN32)
    const Packing packings[] = {Packing::zip};
#else
    const Packing packings[] = {Packing::zip, Packing::solid7z, Packing::notSolid7z, Packing::blocks7z};
#endif
    for (const Case& c : cases) {
        for (Packing packing : packings) {
            const bytes archive = packed(packing, c.files);
            const std::string fileName = packing == Packing::zip ? "rom.zip" : "rom.7z";
            for (Source source : {Source::file, Source::held}) {
                SCOPED_TRACE(std::string(c.name) + ", " + packingName(packing) + ", " + sourceName(source));
                RoadRun run;
                runRoad(patch, fileName, archive, source, false, run);
                const JobReport& report = run.report;
                EXPECT_EQ(report.outcome, c.outcome);
                EXPECT_EQ(report.fit, c.fit);
                EXPECT_EQ(report.entryName.data(), c.entry);
                EXPECT_NE(report.archive, nullptr);
                EXPECT_EQ(report.given.size, archive.size());
                const std::string words = wordReport(report, Voice::window).data();
                if (c.output) {
                    EXPECT_EQ(run.output.output, *c.output);
                    EXPECT_EQ(report.outputSize, c.output->size());
                    EXPECT_EQ(run.output.reservedName, c.entry);
                    EXPECT_FALSE(report.fileKnown);
                    continue;
                }
                EXPECT_EQ(run.output.places, 0);
                // Several entries were refused: no one of them is the ROM the words describe,
                // and the archive's own size is no ROM's.
                EXPECT_FALSE(report.fileKnown);
                EXPECT_EQ(words.find(withCommas(archive.size())), std::string::npos) << words;
                EXPECT_EQ(words.find("CRC-32 not computed"), std::string::npos) << words;
            }
        }
    }
}

// An archive that the job could not take a ROM from because an entry it unpacked was
// damaged (its local header broken here) is told by its own facts, not by those of another
// entry unpacked before.
TEST(ChosenFile, AnEntryThatCouldNotBeUnpackedIsToldByTheArchivesFacts) {
    bytes rom = pattern_bytes(300000, 5);
    rom.resize(1 << 19, 0xFF);
    const bytes patch = make_patch(rom, translationOf(rom));
    // Both as long as a partial mirror, so that their bytes are unpacked to tell them.
    const bytes first = pattern_bytes(rom.size() + rom.size() / 2, 93);
    const bytes second = pattern_bytes(rom.size() + rom.size() / 2, 94);
    zip_made zip = make_zip({zip_file("a.gba", first, 0), zip_file("b.gba", second, 0)});
    zip.bytes[zip.local[1]] ^= 0x10;
    for (Source source : {Source::file, Source::held}) {
        SCOPED_TRACE(sourceName(source));
        RoadRun run;
        runRoad(patch, "rom.zip", zip.bytes, source, false, run);
        EXPECT_EQ(run.report.outcome, JobOutcome::damagedArchive);
        ASSERT_TRUE(run.report.fileKnown);
        EXPECT_EQ(run.report.file.kind, FileKind::archive);
        EXPECT_EQ(run.report.file.whole.size, zip.bytes.size());
        EXPECT_TRUE(run.report.file.whole.crc_known);
        EXPECT_EQ(run.report.file.whole.crc32, zip_crc(zip.bytes));
    }
}
