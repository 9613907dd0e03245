// The patch job on files, as the program and zarvona-ups run it, with the ROM in a .7z
// archive made by Debian's 7-Zip at build time (tests/archive/sevenzip_archive/make_archives,
// into ZARVONA_SEVENZIP_ARCHIVES, beside the files they pack), damaged byte by byte here.

#include "job/file_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "archive/sevenzip_archive.h"
#include "job/messages.h"
#include "job/patch_job.h"
#include "tests/support/patch_maker.h"
#include "tests/support/refusing_files.h"
#include "tests/support/scratch.h"
#include "tests/support/sevenzip_archives.h"
#include "tests/support/zip_maker.h"

using bytes = std::vector<uint8_t>;

namespace {

const std::string romName = "ZARVONA (Japan).gba";
const std::string japanese = "\u30bc\u30eb\u30dc\u30ca (Japan).gba";

// The translation of an image: longer, with bytes changed all through it.
bytes translationOf(const bytes& image) {
    bytes translated = image;
    translated.resize(image.size() + 777, 0x5A);
    for (size_t at = 0x40; at < translated.size(); at += 1021) translated[at] ^= 0x3C;
    return translated;
}

// What the window says for a report of this outcome, as the catalogue has its words.
std::string windowWords(const char* key) {
    return say(key, Voice::window, {{"{kind}", ".7z"}}).data();
}

struct JobRun {
    bool succeeded;
    JobReport report;
    std::vector<std::string> namesAfter;  // the folder's files once the job has run
};

// Writes the patch and the archive into a folder of their own, runs the job on them and
// lists what the folder holds then.
JobRun patchIn(const scratch_directory& dir, const bytes& patch, const std::string& archiveName,
               const bytes& archive) {
    dir.write("zarvona.ups", patch);
    dir.write(archiveName, archive);
    JobRun run;
    run.succeeded =
        patchFiles(dir.path("zarvona.ups").c_str(), dir.path(archiveName).c_str(), "", run.report);
    run.namesAfter = dir.names();
    std::sort(run.namesAfter.begin(), run.namesAfter.end());
    return run;
}

uint8_t* copiedBlock(const bytes& content) {
    uint8_t* block = new uint8_t[content.size()];
    memcpy(block, content.data(), content.size());
    return block;
}

bytes flipped(bytes data, size_t at) {
    data.at(at) ^= 0x01;
    return data;
}

}  // namespace

// Every method and filter and every shape the reader takes, and every archive it cannot
// take the ROM from: each patched exactly beside the archive, or refused with its message
// and nothing written.
TEST(FileJob, ARomInsideA7zArchive) {
    const bytes rom = sevenzip_content(romName), translated = translationOf(rom),
                patch = make_patch(rom, translated);
    const bytes middle = sevenzip_content("many/20 " + romName);
    const bytes unicode = sevenzip_content(japanese);
    // A copy cut of the padding at its end: the patch is for the image with it.
    bytes padded = rom;
    padded.resize(rom.size() + 12345, 0xFF);
    const bytes paddedTranslation = translationOf(padded);
    const bytes lzma2 = sevenzip_archive_file("lzma2.7z");

    struct Case {
        const char* name;
        std::string archiveName;
        bytes archive;
        bytes patch;
        JobOutcome outcome;
        const char* key;      // the refusal's message; null for a success
        std::string written;  // the file written beside the archive
        bytes output;         // and what it holds
    };
    std::vector<Case> cases;
    for (const char* method : {"copy", "lzma", "lzma2", "ppmd", "deflate", "bcj", "bcj2", "arm", "armt",
                               "arm64", "delta", "plain_headers", "not_solid"}) {
        cases.push_back({method, std::string("rom ") + method + ".7z",
                         sevenzip_archive_file(std::string(method) + ".7z"), patch, JobOutcome::translated,
                         nullptr, romName, translated});
    }
    cases.push_back({"solid, the ROM among 40 entries", "many.7z", sevenzip_archive_file("many.7z"),
                     make_patch(middle, translationOf(middle)), JobOutcome::translated, nullptr,
                     "20 " + romName, translationOf(middle)});
    cases.push_back({"a Japanese name", "unicode.7z", sevenzip_archive_file("unicode.7z"),
                     make_patch(unicode, translationOf(unicode)), JobOutcome::translated, nullptr, japanese,
                     translationOf(unicode)});
    cases.push_back({"the translation turned back", "lzma2.7z", lzma2, make_patch(translated, rom),
                     JobOutcome::original, nullptr, romName, translated});
    cases.push_back({"a trimmed copy", "trimmed.7z", lzma2, make_patch(padded, paddedTranslation),
                     JobOutcome::translated, nullptr, romName, paddedTranslation});
    cases.push_back({"the ROM twice, under two names: one ROM, the first taken", "two.7z",
                     sevenzip_archive_file("two.7z"), patch, JobOutcome::translated, nullptr,
                     "ZARVONA (Japan) copy.gba", translated});
    cases.push_back(
        {"no ROM", "none.7z", sevenzip_archive_file("none.7z"), patch, JobOutcome::noRom, "noRom", "", {}});
    cases.push_back({"a wrong ROM",
                     "wrong.7z",
                     lzma2,
                     make_patch(unicode, translationOf(unicode)),
                     JobOutcome::wrongArchiveRom,
                     "wrongArchiveRom",
                     "",
                     {}});
    cases.push_back({"bzip2",
                     "bzip2.7z",
                     sevenzip_archive_file("bzip2.7z"),
                     patch,
                     JobOutcome::unsupportedArchive,
                     "unsupportedArchive",
                     "",
                     {}});
    cases.push_back({"deflate64",
                     "deflate64.7z",
                     sevenzip_archive_file("deflate64.7z"),
                     patch,
                     JobOutcome::unsupportedArchive,
                     "unsupportedArchive",
                     "",
                     {}});
    cases.push_back({"encrypted data",
                     "locked.7z",
                     sevenzip_archive_file("encrypted_data.7z"),
                     patch,
                     JobOutcome::encryptedArchive,
                     "encryptedArchive",
                     "",
                     {}});
    cases.push_back({"encrypted headers",
                     "hidden.7z",
                     sevenzip_archive_file("encrypted_headers.7z"),
                     patch,
                     JobOutcome::encryptedArchive,
                     "encryptedArchive",
                     "",
                     {}});
    cases.push_back({"the first part of a split one",
                     "rom.7z.001",
                     sevenzip_archive_file("split.7z.001"),
                     patch,
                     JobOutcome::splitArchive,
                     "splitArchive",
                     "",
                     {}});
    cases.push_back({"a later part of a split one",
                     "rom.7z.002",
                     sevenzip_archive_file("split.7z.002"),
                     patch,
                     JobOutcome::splitArchive,
                     "splitArchive",
                     "",
                     {}});
    cases.push_back({"truncated",
                     "cut.7z",
                     bytes(lzma2.begin(), lzma2.begin() + lzma2.size() / 2),
                     patch,
                     JobOutcome::damagedArchive,
                     "damagedArchive",
                     "",
                     {}});
    cases.push_back({"a flipped byte in the packed data",
                     "flipped.7z",
                     flipped(lzma2, 32 + 5000),
                     patch,
                     JobOutcome::damagedArchive,
                     "damagedArchive",
                     "",
                     {}});
    cases.push_back({"a damaged start header",
                     "start.7z",
                     flipped(lzma2, 20),
                     patch,
                     JobOutcome::damagedArchive,
                     "damagedArchive",
                     "",
                     {}});
    cases.push_back({"the ROM after 257 MiB of zeros in its solid block",
                     "deep.7z",
                     sevenzip_archive_file("deep.7z"),
                     patch,
                     JobOutcome::romTooDeep,
                     "romTooDeep",
                     "",
                     {}});
    cases.push_back({"3 GiB of zeros named as a ROM",
                     "zeros.7z",
                     sevenzip_archive_file("zeros.7z"),
                     patch,
                     JobOutcome::wrongArchiveRom,
                     "wrongArchiveRom",
                     "",
                     {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_directory dir;
        JobRun run = patchIn(dir, c.patch, c.archiveName, c.archive);
        EXPECT_EQ(run.report.outcome, c.outcome);
        ASSERT_NE(run.report.archive, nullptr);
        EXPECT_STREQ(run.report.archive->ending, ".7z");
        std::vector<std::string> expected = {c.archiveName, "zarvona.ups"};
        if (!c.key) {
            EXPECT_TRUE(run.succeeded);
            EXPECT_EQ(run.report.outputName.data(), c.written);
            EXPECT_EQ(run.report.placedAt.data(), dir.path(c.written));
            EXPECT_TRUE(dir.read(c.written) == c.output);
            expected.push_back(c.written);
        } else {
            EXPECT_FALSE(run.succeeded);
            std::string message = wordReport(run.report, Voice::window).data();
            EXPECT_EQ(message.substr(0, windowWords(c.key).size()), windowWords(c.key)) << message;
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(run.namesAfter, expected);
        // The archive itself is never changed.
        EXPECT_TRUE(dir.read(c.archiveName) == c.archive);
    }
}

TEST(FileJob, TheRomFromA7zArchiveIsWrittenOnlyUnderANameNothingHas) {
    const bytes rom = sevenzip_content(romName), patch = make_patch(rom, translationOf(rom));
    scratch_directory dir;
    const bytes mine = {'m', 'i', 'n', 'e'};
    dir.write(romName, mine);
    JobRun run = patchIn(dir, patch, "rom.7z", sevenzip_archive_file("lzma2.7z"));
    EXPECT_FALSE(run.succeeded);
    EXPECT_EQ(run.report.outcome, JobOutcome::nameTaken);
    EXPECT_TRUE(dir.read(romName) == mine);
    EXPECT_EQ(run.namesAfter.size(), 3u);
}

// The job's choice is made from the sizes and CRC-32s the headers record: an entry that
// claims 3 GiB is no copy of the image, and not a byte of it is decoded.
TEST(FileJob, A7zBombIsAnsweredFromItsRecordedSizes) {
    const bytes rom = sevenzip_content(romName), patch = make_patch(rom, translationOf(rom));
    const bytes zeros = sevenzip_archive_file("zeros.7z");
    PatchJob job;
    ASSERT_TRUE(job.takePatch(copiedBlock(patch), static_cast<uint32_t>(patch.size())));
    core::archive_memory source(zeros.data(), zeros.size());
    core::sevenzip_reader archive;
    ASSERT_EQ(archive.open(source, "zeros.7z"), core::archive_result::ok);
    uint32_t index = 0;
    EXPECT_FALSE(job.chooseArchiveRom(archive, &index));
    EXPECT_EQ(job.outcome(), JobOutcome::wrongArchiveRom);
    EXPECT_EQ(archive.bytes_decoded(), 0u);
    EXPECT_EQ(job.romBytes(), nullptr);
}

// A solid block of 200 MiB with the ROM last is decoded as a stream into the ROM's own
// block: beyond the job's images (the ROM, the output, the patch) it takes the decoder's
// dictionary of 64 MiB and a few buffers.
TEST(FileJob, ARomAtTheEndOfALargeSolidBlockTakesTheDictionaryAndNoMore) {
    const std::string name = "big " + romName;
    const bytes rom = sevenzip_content(name), translated = translationOf(rom),
                patch = make_patch(rom, translated);
    scratch_directory dir;
    dir.write("zarvona.ups", patch);
    dir.write("big.7z", sevenzip_archive_file("big.7z"));
    JobReport report;
#if ZARVONA_MEASURES_MEMORY
    memory_peak peak;
    peak.start();
#endif
    bool succeeded = patchFiles(dir.path("zarvona.ups").c_str(), dir.path("big.7z").c_str(), "", report);
#if ZARVONA_MEASURES_MEMORY
    const size_t highest = peak.stop();
    const size_t images = rom.size() + translated.size() + patch.size();
    printf("peak memory of the job: %zu bytes, %zu beyond its images\n", highest, highest - images);
    EXPECT_GE(highest, core::largest_sevenzip_memory);
    EXPECT_LE(highest, images + core::largest_sevenzip_memory);
#endif
    ASSERT_TRUE(succeeded);
    EXPECT_EQ(report.outputName.data(), std::string("zz ") + romName);
    EXPECT_TRUE(dir.read("zz " + romName) == translated);
}

// A patch whose input is the player's ROM and whose output is not the image it records
// (a checksum that no output of that size has, as large as a file may be): the patch is
// damaged, not the ROM, and is refused without a block of that size or a byte written.
TEST(FileJob, AnOutputThatIsNotTheRecordedImageIsADamagedPatch) {
    const bytes rom = pattern_bytes(1u << 20, 7);
    const uint32_t romCrc = zip_crc(rom), largest = 0x7FFFFFFFu;
    struct {
        const char* name;
        bytes patch;
    } cases[] = {
        {"the ROM is image A", header_only_patch(rom.size(), largest, romCrc, romCrc ^ 0x55)},
        {"the ROM is image B", header_only_patch(largest, rom.size(), romCrc ^ 0x55, romCrc)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_directory dir;
        dir.write("zarvona.ups", c.patch);
        dir.write(romName, rom);
        const std::string romPath = dir.path(romName);
        JobReport report;
        EXPECT_FALSE(patchFiles(dir.path("zarvona.ups").c_str(), romPath.c_str(),
                                backupPathOf(romPath.c_str()).data(), report));
        EXPECT_EQ(report.outcome, JobOutcome::damagedPatch);
        EXPECT_EQ(report.failedStep, JobStep::patch);
        EXPECT_FALSE(report.fileKnown);
        const std::string words = wordReport(report, Voice::window).data();
        EXPECT_NE(words.find(windowWords("damagedPatch")), std::string::npos) << words;
        EXPECT_EQ(words.find(windowWords("wrongRom")), std::string::npos) << words;
        EXPECT_TRUE(dir.read(romName) == rom);
        EXPECT_EQ(dir.names(), (std::vector<std::string>{romName, "zarvona.ups"}));
    }
}

// A disk with room for the new backup only: the job writes neither, the ROM and the older
// backup stay byte for byte, and the report says the disk is full.
TEST(FileJob, ADiskWithRoomForTheBackupOnlyReplacesNothing) {
    tiny_disk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    const bytes rom = pattern_bytes(90 * 1024, 9), older = pattern_bytes(50 * 1024, 4);
    const bytes patch = make_patch(rom, translationOf(rom));
    const std::string romPath = disk.path("rom.gba"), backup = disk.path("rom.gba.original");
    for (const auto& [path, content] :
         {std::pair{disk.path("zarvona.ups"), patch}, {romPath, rom}, {backup, older}}) {
        core::file out;
        ASSERT_TRUE(out.open(path.c_str(), core::file_mode::write));
        out.write(content.data(), static_cast<uint32_t>(content.size()));
        ASSERT_TRUE(out.close());
    }
    JobReport report;
    EXPECT_FALSE(patchFiles(disk.path("zarvona.ups").c_str(), romPath.c_str(), backup.c_str(), report));
    EXPECT_EQ(report.outcome, JobOutcome::unwritable);
    EXPECT_EQ(report.failedStep, JobStep::writeOutput);
    EXPECT_EQ(report.writeFailure, core::write_failure::no_space);
    uint32_t length = 0;
    std::unique_ptr<uint8_t[]> romAfter(core::read_whole_file(romPath.c_str(), &length));
    ASSERT_TRUE(romAfter);
    EXPECT_TRUE(bytes(romAfter.get(), romAfter.get() + length) == rom);
    std::unique_ptr<uint8_t[]> backupAfter(core::read_whole_file(backup.c_str(), &length));
    ASSERT_TRUE(backupAfter);
    EXPECT_TRUE(bytes(backupAfter.get(), backupAfter.get() + length) == older);
    const std::string words = wordReport(report, Voice::console).data();
    EXPECT_NE(words.find("The disk is full."), std::string::npos) << words;
    EXPECT_NE(words.find("Your ROM was not changed."), std::string::npos) << words;
}

namespace {

// Watches a job on its own thread: keeps every share it showed, and asks the job to stop
// at its cancelAt-th move (never, for 0), noting the stage it was in then.
class CancellingProgress : public JobProgress {
public:
    explicit CancellingProgress(uint32_t cancelAt) : cancelAt(cancelAt) {}
    std::vector<uint32_t> shares;
    JobStage cancelledIn = JobStage::starting;

protected:
    void moved() override {
        shares.push_back(share());
        if (++moves == cancelAt) {
            cancelledIn = stage();
            cancel();
        }
    }

private:
    uint32_t cancelAt;
    uint32_t moves = 0;
};

// A folder's every file and its bytes.
std::vector<std::pair<std::string, bytes>> contentsOf(const scratch_directory& dir) {
    std::vector<std::pair<std::string, bytes>> all;
    for (const std::string& name : dir.names()) all.emplace_back(name, dir.read(name));
    std::sort(all.begin(), all.end());
    return all;
}

struct CancelCase {
    const char* what;
    std::string chosen;                                // the file the player chose
    std::vector<std::pair<std::string, bytes>> files;  // the folder before the job, the patch aside
    std::string written;                               // the ROM written, under this name
    std::string backup;                                // and its backup, when one is asked for
};

}  // namespace

// A cancel at each move the job makes, one run apiece, until a run ends before the next
// move is reached: a job stopped before its writing began leaves the folder exactly as it
// was, one stopped after has finished; the share never falls and ends whole.
TEST(FileJob, ACancelAtAnyMomentLeavesTheFilesAsTheyWereOrAsTheFinishedJobLeavesThem) {
    const bytes rom = pattern_bytes(3 * RomIntake::progressSlice + 4321, 17), translated = translationOf(rom),
                patch = make_patch(rom, translated);
    const bytes olderBackup = pattern_bytes(5000, 3);
    const bytes manyRom = sevenzip_content("many/20 " + romName), manyPatch = make_patch(manyRom, translated);
    const std::vector<uint8_t> zip = make_zip({zip_file(romName, rom)}).bytes;
    struct Run {
        CancelCase c;
        const bytes* patch;
        const bytes* output;
    };
    const Run runs[] = {
        {{"a ROM file with an older backup",
          romName,
          {{romName, rom}, {romName + ".original", olderBackup}},
          romName,
          romName + ".original"},
         &patch,
         &translated},
        {{"a .zip", "rom.zip", {{"rom.zip", zip}}, romName, ""}, &patch, &translated},
        {{"a solid .7z", "many.7z", {{"many.7z", sevenzip_archive_file("many.7z")}}, "20 " + romName, ""},
         &manyPatch,
         &translated},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.c.what);
        std::set<JobStage> cancelledIn;
        bool finished = false;
        for (uint32_t at = 1; !finished && at < 200; at++) {
            SCOPED_TRACE("cancelled at move " + std::to_string(at));
            scratch_directory dir;
            for (const auto& file : run.c.files) dir.write(file.first, file.second);
            const auto before = contentsOf(dir);
            dir.write("zarvona.ups", *run.patch);
            CancellingProgress progress(at);
            JobReport report;
            const std::string backup = run.c.backup.empty() ? "" : dir.path(run.c.backup);
            bool succeeded = patchFiles(dir.path("zarvona.ups").c_str(), dir.path(run.c.chosen).c_str(),
                                        backup.c_str(), report, &progress);
            std::remove(dir.path("zarvona.ups").c_str());
            ASSERT_FALSE(progress.shares.empty());
            EXPECT_TRUE(std::is_sorted(progress.shares.begin(), progress.shares.end()));
            EXPECT_EQ(progress.shares.back(), JobProgress::shareWhole);
            EXPECT_EQ(progress.stage(), JobStage::finished);
            finished = progress.shares.size() < at;
            if (!finished) cancelledIn.insert(progress.cancelledIn);
            if (report.outcome == JobOutcome::cancelled) {
                EXPECT_FALSE(succeeded);
                EXPECT_TRUE(contentsOf(dir) == before);
                continue;
            }
            // Stopped no sooner than the writing: then finished, as it would be anyway.
            ASSERT_TRUE(succeeded) << static_cast<int>(report.outcome);
            EXPECT_TRUE(finished || progress.cancelledIn == JobStage::writing ||
                        progress.cancelledIn == JobStage::finished);
            EXPECT_TRUE(dir.read(run.c.written) == *run.output);
            if (!run.c.backup.empty()) {
                EXPECT_TRUE(dir.read(run.c.backup) == rom);
            }
            EXPECT_EQ(dir.names().size(), run.c.files.size() + (run.c.chosen == run.c.written ? 0 : 1));
        }
        EXPECT_TRUE(finished);
        // Every stage was reached and a cancel asked in it.
        const JobStage taking = run.c.chosen == romName ? JobStage::reading : JobStage::unpacking;
        for (JobStage stage : {taking, JobStage::patching, JobStage::writing})
            EXPECT_EQ(cancelledIn.count(stage), 1u) << static_cast<int>(stage);
    }
}

// A ROM after 199 MiB of other files in one solid block: the share rises while the data
// before it is decoded, and a cancel then stops the decoding, with nothing written.
TEST(FileJob, TheDataBeforeARomInASolidBlockMovesTheProgressAndIsCancelled) {
    const bytes rom = sevenzip_content("big " + romName), patch = make_patch(rom, translationOf(rom));
    scratch_directory dir;
    dir.write("zarvona.ups", patch);
    dir.write("big.7z", sevenzip_archive_file("big.7z"));
    // 64 KiB a move: about 6 MiB into the 199.
    CancellingProgress progress(100);
    JobReport report;
    EXPECT_FALSE(
        patchFiles(dir.path("zarvona.ups").c_str(), dir.path("big.7z").c_str(), "", report, &progress));
    EXPECT_EQ(report.outcome, JobOutcome::cancelled);
    EXPECT_EQ(progress.cancelledIn, JobStage::unpacking);
    ASSERT_GE(progress.shares.size(), 100u);
    EXPECT_GT(progress.shares[98], progress.shares[1]);
    EXPECT_LT(progress.shares[98], JobProgress::shareWhole / 10);
    EXPECT_EQ(progress.shares.size(), 101u);  // the end, and no move after the cancel
    std::vector<std::string> names = dir.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"big.7z", "zarvona.ups"}));
}

// Cancels from another thread at moments chosen at random: each job ends cancelled with
// the folder as it was, or finished; the next job leaves no temporary file either way.
TEST(FileJob, RandomCancelsFromAnotherThreadLoseNothing) {
    const bytes rom = pattern_bytes(6 * RomIntake::progressSlice, 23), translated = translationOf(rom),
                patch = make_patch(rom, translated);
    std::mt19937 random(41);
    int cancelled = 0, done = 0;
    for (int i = 0; i < 12; i++) {
        scratch_directory dir;
        dir.write("zarvona.ups", patch);
        dir.write(romName, rom);
        JobProgress progress;
        JobReport report;
        const uint32_t wait = random() % 25000;
        std::thread canceller([&progress, wait] {
            std::this_thread::sleep_for(std::chrono::microseconds(wait));
            progress.cancel();
        });
        bool succeeded = patchFiles(dir.path("zarvona.ups").c_str(), dir.path(romName).c_str(),
                                    dir.path(romName + ".original").c_str(), report, &progress);
        canceller.join();
        std::vector<std::string> names = dir.names();
        std::sort(names.begin(), names.end());
        if (report.outcome == JobOutcome::cancelled) {
            cancelled++;
            EXPECT_EQ(names, (std::vector<std::string>{romName, "zarvona.ups"}));
            EXPECT_TRUE(dir.read(romName) == rom);
        } else {
            done++;
            ASSERT_TRUE(succeeded);
            EXPECT_TRUE(dir.read(romName) == translated);
            EXPECT_TRUE(dir.read(romName + ".original") == rom);
        }
        // The next job, on the file as the last left it, sees no leftover beside it.
        JobReport again;
        patchFiles(dir.path("zarvona.ups").c_str(), dir.path(romName).c_str(), "", again);
        names = dir.names();
        EXPECT_LE(names.size(), 3u);
        for (const std::string& name : names) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
    printf("%d jobs cancelled, %d finished\n", cancelled, done);
}

// What a job killed while it wrote left beside the backup, or beside an archive under the
// name of the file it was making, goes with the next job on that file; a neighbour's
// leftover, of another name or of a name one byte shorter, stays.
TEST(FileJob, LeftoversOfAKilledJobGoAndANeighboursStay) {
    const bytes rom = pattern_bytes(1 << 16, 7);
    const bytes translated = translationOf(rom);
    const bytes patch = make_patch(rom, translated);
    const bytes zipped = make_zip({zip_file("ROM.gba", rom)}).bytes;
    const std::string hex = ".zarvona-0123abcd.tmp";
    struct Case {
        const char* name;
        std::string file;  // the ROM or the archive chosen
        const bytes& content;
        std::string backup;  // none for an archive
        std::string written;
        std::vector<std::string> gone, staying;
    } cases[] = {
        {"beside the backup",
         "rom.gba",
         rom,
         "rom.original",
         "rom.gba",
         {"rom.original" + hex},
         {"rom.origina" + hex, "rom.originax" + hex, "rom.gbx" + hex, "rom.gb" + hex}},
        {"beside an archive",
         "ROM.zip",
         zipped,
         "",
         "ROM.gba",
         {"ROM.gba" + hex},
         {"ROM.gbx" + hex, "ROM.gb" + hex, "ROM.zip" + hex.substr(0, hex.size() - 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_directory dir;
        dir.write("zarvona.ups", patch);
        dir.write(c.file, c.content);
        for (const std::string& name : c.gone) dir.write(name, pattern_bytes(40, 1));
        for (const std::string& name : c.staying) dir.write(name, pattern_bytes(30, 2));
        JobReport report;
        const std::string backup = c.backup.empty() ? "" : dir.path(c.backup);
        EXPECT_TRUE(
            patchFiles(dir.path("zarvona.ups").c_str(), dir.path(c.file).c_str(), backup.c_str(), report))
            << wordReport(report, Voice::window).data();
        EXPECT_EQ(dir.read(c.written), translated);
        for (const std::string& name : c.gone) EXPECT_FALSE(dir.exists(name)) << name;
        for (const std::string& name : c.staying) EXPECT_EQ(dir.read(name), pattern_bytes(30, 2)) << name;
    }
}
