// The catalogue of every text the players read, and the wording of a job's report in
// each voice.

#include "job/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "tests/support/fixed_texts.h"

namespace {

// A report of outcome, for a patch whose original is 100,000 bytes ("98KB").
JobReport reportOf(JobOutcome outcome, JobStep step = JobStep::none) {
    JobReport report;
    report.outcome = outcome;
    report.failedStep = step;
    report.original = {100000, 0x11111111};
    report.patched = {105000, 0x22222222};
    report.outputSize = jobHasOutput(outcome) ? 105000 : 0;
    return report;
}

std::string worded(const JobReport& report, Voice voice) {
    return wordReport(report, voice).data();
}

}  // namespace

// The texts whose every byte is fixed, as the program has always shown them.
TEST(Messages, TheFixedTextsOfTheWindow) {
    const std::pair<JobReport, std::string> fixed[] = {
        {reportOf(JobOutcome::translated), fixed_text::success},
        {reportOf(JobOutcome::original), fixed_text::success},
        {reportOf(JobOutcome::unwritable, JobStep::writeOutput), fixed_text::romWrite},
        {reportOf(JobOutcome::damagedPatch, JobStep::readPatch), fixed_text::corrupted},
        {reportOf(JobOutcome::wrongRom, JobStep::patch), sized(fixed_text::wrongRom, "98KB")},
        {reportOf(JobOutcome::unwritable, JobStep::writeBackup), fixed_text::backupWrite},
    };
    for (const auto& [report, text] : fixed) {
        SCOPED_TRACE(text);
        EXPECT_EQ(worded(report, Voice::window), text);
    }
    EXPECT_STREQ(wordPatchMissing(Voice::window).data(), fixed_text::patchMissing);
}

TEST(Messages, TheConsoleHasNoButtonToPress) {
    EXPECT_EQ(worded(reportOf(JobOutcome::translated), Voice::console), "Boing! Patching successful!");
    JobReport archive = reportOf(JobOutcome::translated);
    uint32_t kinds = 0;
    archive.archive = &core::archive_kinds(&kinds)[0];
    archive.entryFileName = "rom.gba";
    archive.fit = RomFit::padded;
    EXPECT_EQ(worded(archive, Voice::console),
              "Boing! Patching successful!\nThe padding at the end of your ROM was left out.\n"
              "The patched ROM was saved beside the .zip file as\nrom.gba\nThe .zip file was not changed.");
    // Its refusals are the window's.
    for (JobOutcome outcome : {JobOutcome::wrongRom, JobOutcome::noRom, JobOutcome::unusableEntryName}) {
        JobReport refused = reportOf(outcome);
        EXPECT_EQ(worded(refused, Voice::console), worded(refused, Voice::window));
    }
}

TEST(Messages, ARefusalSaysNothingOfACopyRecognisedOnTheWay) {
    for (Voice voice : {Voice::window, Voice::console, Voice::page}) {
        SCOPED_TRACE(voiceName(voice));
        for (RomFit fit : {RomFit::trimmed, RomFit::padded, RomFit::mirrored}) {
            JobReport plain = reportOf(JobOutcome::severalRoms), copy = plain;
            copy.fit = fit;
            EXPECT_EQ(worded(copy, voice), worded(plain, voice));
        }
    }
}

TEST(Messages, EveryOutcomeHasWordsInEveryVoiceWithEveryPlaceholderFilled) {
    const JobOutcome outcomes[] = {
        JobOutcome::translated,      JobOutcome::original,       JobOutcome::wrongRom,
        JobOutcome::wrongArchiveRom, JobOutcome::damagedPatch,   JobOutcome::noRom,
        JobOutcome::severalRoms,     JobOutcome::damagedArchive, JobOutcome::unsupportedArchive,
        JobOutcome::unreadable,      JobOutcome::outOfMemory,    JobOutcome::unusableEntryName,
        JobOutcome::nameTaken,       JobOutcome::unwritable,     JobOutcome::encryptedArchive,
        JobOutcome::splitArchive,
    };
    uint32_t kinds = 0;
    for (Voice voice : {Voice::window, Voice::console, Voice::page}) {
        for (JobOutcome outcome : outcomes) {
            for (RomFit fit : {RomFit::exact, RomFit::trimmed}) {
                SCOPED_TRACE(std::string(voiceName(voice)) + " " + std::to_string(static_cast<int>(outcome)));
                JobReport report = reportOf(outcome, JobStep::readRom);
                report.fit = fit;
                report.archive = &core::archive_kinds(&kinds)[0];
                report.entryFileName = "rom.gba";
                report.written = "rom.gba";
                std::string text = worded(report, voice);
                EXPECT_FALSE(text.empty());
                EXPECT_EQ(text.find('{'), std::string::npos) << text;
                EXPECT_EQ(text.find("press OK") != std::string::npos,
                          voice == Voice::window && jobHasOutput(outcome));
            }
        }
    }
}

TEST(Messages, PlaceholdersAreFilledOnceFromTheFacts) {
    JobReport taken = reportOf(JobOutcome::nameTaken, JobStep::writeOutput);
    uint32_t kinds = 0;
    taken.archive = &core::archive_kinds(&kinds)[0];
    // A name that looks like a placeholder stays as it is.
    taken.entryFileName = "{kind} {file}.gba";
    EXPECT_EQ(worded(taken, Voice::window),
              "Error: a file named\n{kind} {file}.gba\nalready exists beside the .zip file.\n"
              "Nothing was written. Move or rename that file\nand run this program again.");
    // The trimmed copy's size is the output's, the wrong ROM's the original's.
    JobReport trimmed = reportOf(JobOutcome::translated);
    trimmed.fit = RomFit::trimmed;
    trimmed.outputSize = 32 << 20;
    EXPECT_EQ(worded(trimmed, Voice::window),
              "Boing! Patching successful!\nYour trimmed ROM is now full size again (32MB).\nPlease press OK "
              "to exit.");
    EXPECT_STREQ(say("console.patchWritten", Voice::console, {{"{file}", "a.ups"}, {"{bytes}", "12"}}).data(),
                 "Patch written: a.ups (12 bytes).");
    EXPECT_STREQ(say("no such key", Voice::window).data(), "");
}

TEST(Messages, AVoiceWithoutItsOwnTextSpeaksTheWindows) {
    EXPECT_STREQ(catalogueText("success", Voice::page), catalogueText("success", Voice::window));
    EXPECT_STRNE(catalogueText("wrongRom.next", Voice::page), catalogueText("wrongRom.next", Voice::window));
    EXPECT_EQ(catalogueText("unreadableRom.next", Voice::window), nullptr);
    EXPECT_NE(catalogueText("unreadableRom.next", Voice::page), nullptr);
}

TEST(Messages, EveryKeyOnceInEachVoice) {
    uint32_t count = 0;
    const CatalogueText* texts = catalogue(&count);
    std::set<std::pair<std::string, Voice>> seen;
    for (uint32_t i = 0; i < count; i++) {
        SCOPED_TRACE(texts[i].key);
        EXPECT_TRUE(seen.insert({texts[i].key, texts[i].voice}).second);
        EXPECT_NE(texts[i].text[0], 0);
        // zarvona-ups's own texts are its, and only its.
        EXPECT_EQ(std::string(texts[i].key).rfind("console.", 0) == 0, texts[i].voice == Voice::console);
    }
}

namespace {

// A wrong ROM's report with the facts of the file given: 1,000 bytes with the CRC-32
// 0xDEADBEEF unless said otherwise.
JobReport refusedFile(FileKind kind, JobOutcome outcome = JobOutcome::wrongRom) {
    JobReport report = reportOf(outcome, JobStep::patch);
    report.fileKnown = true;
    report.file.kind = kind;
    report.file.size = 1000;
    report.file.crcKnown = true;
    report.file.crc = 0xDEADBEEF;
    return report;
}

void setRom(FileFacts& facts, const char* title, const char* code, GameRegion region, uint32_t revision) {
    strcpy(facts.rom.title, title);
    strcpy(facts.rom.gameCode, code);
    facts.rom.region = region;
    facts.rom.revision = revision;
}

}  // namespace

// Each kind's words, once: the window's lines after its message, then the page's.
TEST(Messages, WhatTheRefusedFileIs) {
    const std::string yours =
        "Your file: 1,000 bytes, CRC-32 DEADBEEF.\nNeeded: 100,000 bytes, CRC-32 11111111.";
    JobReport gba = refusedFile(FileKind::gbaRom);
    setRom(gba.file, "ZARVONA", "AZVE", GameRegion::usa, 1);
    JobReport badHeader = gba;
    badHeader.file.rom.check = HeaderCheck::fails;
    JobReport ds = refusedFile(FileKind::dsRom);
    setRom(ds.file, "ZARVONA DS", "AZDE", GameRegion::usa, 0);
    JobReport gbc = refusedFile(FileKind::gbRom);
    gbc.file.rom.gbColour = GbColour::only;
    JobReport nes = refusedFile(FileKind::nesRom);
    JobReport patch = refusedFile(FileKind::patch);
    patch.file.patch = PatchFormat::ips;
    JobReport rar = refusedFile(FileKind::archive);
    rar.file.archive = ArchiveFormat::rar5;
    JobReport blank = refusedFile(FileKind::blank);
    blank.file.fill = 0xFF;
    blank.file.fillWhole = true;
    JobReport blankStart = blank;
    blankStart.file.fillWhole = false;
    blankStart.file.crcKnown = false;
    blankStart.file.size = uint64_t{3} << 30;
    JobReport entry = refusedFile(FileKind::snesRom, JobOutcome::wrongArchiveRom);
    setRom(entry.file, "ZARVONA SNES", "", GameRegion::japan, 0);
    JobReport unknown = refusedFile(FileKind::unknown);
    struct Case {
        const char* what;
        JobReport report;
        std::string window;
    } cases[] = {
        {"a GBA ROM", gba, "Your file is the GBA game ZARVONA (AZVE),\nfor the USA, revision 1.\n" + yours},
        {"a GBA ROM failing its header's check", badHeader,
         "Your file is the GBA game ZARVONA (AZVE),\nfor the USA, revision 1.\n"
         "Its header's checksum is wrong: a damaged copy.\n" +
             yours},
        {"a DS ROM", ds,
         "Your file is the Nintendo DS game\nZARVONA DS, not a Game Boy Advance ROM.\n" + yours},
        {"a Game Boy Color ROM without a title", gbc,
         "Your file is a ROM for the Game Boy Color,\nnot a Game Boy Advance ROM.\n" + yours},
        {"an NES ROM", nes, "Your file is a ROM for the NES,\nnot a Game Boy Advance ROM.\n" + yours},
        {"an IPS patch", patch, "Your file is a patch (IPS), not a ROM.\n" + yours},
        {"a .rar archive", rar,
         "Your file is a .rar archive: the ROM must\nbe unpacked from it first.\n" + yours},
        {"a web page", refusedFile(FileKind::webPage),
         "Your file is a web page, not a ROM: the\ndownload went wrong.\n" + yours},
        {"text", refusedFile(FileKind::text), "Your file is text, not a ROM.\n" + yours},
        {"a save", refusedFile(FileKind::save),
         "Your file has a save file's size and no ROM\nheader: it may be a save, not the ROM.\n" + yours},
        {"a blank file", blank, "Your file holds nothing but 0xFF bytes:\na blank or failed dump.\n" + yours},
        {"a file seen in part", blankStart,
         "Your file begins with nothing but 0xFF bytes.\nYour file: 3,221,225,472 bytes (CRC-32 not "
         "computed).\n"
         "Needed: 100,000 bytes, CRC-32 11111111."},
        {"an empty file", refusedFile(FileKind::empty), "Your file is empty.\n" + yours},
        {"a file of no kind", unknown, yours},
        {"the ROM in an archive", entry,
         "The ROM in it is the Super Nintendo game\nZARVONA SNES, not a Game Boy Advance ROM.\n"
         "The ROM in it: 1,000 bytes, CRC-32 DEADBEEF.\nNeeded: 100,000 bytes, CRC-32 11111111."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wordFileFacts(c.report, Voice::window).data(), c.window);
        // The window and the console say them after the refusal's own words, unchanged.
        const std::string refusal = worded(reportOf(c.report.outcome, JobStep::patch), Voice::window);
        EXPECT_EQ(worded(c.report, Voice::window), refusal + "\n" + c.window);
        EXPECT_EQ(worded(c.report, Voice::console), worded(c.report, Voice::window));
    }
    // No facts, no lines.
    EXPECT_STREQ(wordFileFacts(reportOf(JobOutcome::wrongRom), Voice::window).data(), "");
}

// The page compares a GBA ROM with the expected one, which it knows from the release.
TEST(Messages, ThePageSaysHowAGbaRomStandsToTheExpectedOne) {
    ExpectedRom expected;
    memcpy(expected.header, "ZARVONA\0\0\0\0\0AZVJ01\x96\0\0\0\0\0\0\0\0\0\0\0\0\0", 32);
    expected.size = 100000;
    JobReport gba = refusedFile(FileKind::gbaRom);
    setRom(gba.file, "ZARVONA", "AZVE", GameRegion::usa, 1);
    const std::string start =
        "Your file is the Game Boy Advance game ZARVONA (AZVE), for the USA, revision 1.\n";
    const std::string end =
        "Your file: 1,000 bytes, CRC-32 DEADBEEF.\nThe ROM this patch needs: 100,000 bytes, CRC-32 11111111.";
    const std::pair<RomComparison, std::string> cases[] = {
        {RomComparison::none, ""},
        {RomComparison::otherGame, "That is another game: this patch needs ZARVONA (AZVJ).\n"},
        {RomComparison::otherRegion,
         "That is this game for another region: this patch needs the one for Japan (AZVJ).\n"},
        {RomComparison::otherRevision,
         "That is this game in another revision: this patch needs revision 0.\n"},
        {RomComparison::otherSize,
         "That is this game, but not of the original's size: a copy cut or padded by a tool.\n"},
        {RomComparison::otherBytes,
         "That is this game with the right header and size, but other bytes: a modified copy (an intro "
         "added, a "
         "tool's changes) or a bad dump.\n"},
    };
    for (const auto& [comparison, line] : cases) {
        SCOPED_TRACE(line);
        gba.file.comparison = comparison;
        EXPECT_EQ(wordFileFacts(gba, Voice::page, &expected).data(), start + line + end);
        EXPECT_EQ(worded(gba, Voice::page),
                  worded(reportOf(JobOutcome::wrongRom, JobStep::patch), Voice::page) + "\n" +
                      wordFileFacts(gba, Voice::page).data());
    }
    EXPECT_STREQ(wordExpectedRom(expected, Voice::page).data(),
                 "Its header names ZARVONA (AZVJ), for Japan, revision 0.");
    JobReport page = refusedFile(FileKind::webPage);
    EXPECT_EQ(
        wordFileFacts(page, Voice::page).data(),
        "Your file is a web page, not a ROM: the download went wrong (a phone or a site saved a page in its "
        "place).\n" +
            end);
}

// An archive of a kind the job does not read is named by the ending its files have.
TEST(Messages, AnArchiveNoReaderReadsIsNamedByItsEnding) {
    const struct {
        ArchiveFormat format;
        const char* ending;
    } cases[] = {
        {ArchiveFormat::rar4, ".rar"},  {ArchiveFormat::rar5, ".rar"}, {ArchiveFormat::tar, ".tar"},
        {ArchiveFormat::bzip2, ".bz2"}, {ArchiveFormat::xz, ".xz"},    {ArchiveFormat::zstd, ".zst"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        JobReport report = refusedFile(FileKind::archive);
        report.file.archive = c.format;
        for (Voice voice : {Voice::window, Voice::console, Voice::page}) {
            const std::string words = wordFileFacts(report, voice).data();
            EXPECT_NE(words.find(std::string("a ") + c.ending + " archive"), std::string::npos) << words;
        }
    }
}
