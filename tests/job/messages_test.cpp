// The catalogue of every text the players read, and the wording of a job's report in
// each voice.

#include "job/messages.h"

#include <gtest/gtest.h>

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
