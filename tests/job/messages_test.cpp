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
    // The patch's two sides get different sizes and checksums, so a text that quotes the wrong
    // side shows it. 100,000 bytes are 97.66 times 1,024, which the texts give as 98KB.
    JobReport report;
    report.outcome = outcome;
    report.failedStep = step;
    report.original = {100000, 0x11111111, true, true};
    report.patched = {105000, 0x22222222, true, true};
    // An outcome that makes no file reports a size of 0, so the helper can serve successes and
    // refusals alike.
    report.outputSize = jobHasOutput(outcome) ? 105000 : 0;
    return report;
}

std::string worded(const JobReport& report, Voice voice) {
    // The words are copied into a std::string before the returned object goes away at the end of
    // this statement; returning the bare pointer would leave it dangling.
    return wordReport(report, voice).data();
}

}  // namespace

// The texts whose every byte is fixed, as the program has always shown them.
TEST(Messages, TheFixedTextsOfTheWindow) {
    // Each report is paired with the text it must give. The wrong ROM's fixed text has a place for
    // the size, which sized fills with the original's 98KB.
    const std::pair<JobReport, std::string> fixed[] = {
        {reportOf(JobOutcome::translated), fixed_text::success},
        {reportOf(JobOutcome::unwritable, JobStep::writeOutput), fixed_text::romWrite},
        {reportOf(JobOutcome::damagedPatch, JobStep::readPatch), fixed_text::corrupted},
        {reportOf(JobOutcome::wrongRom, JobStep::patch), sized(fixed_text::wrongRom, "98KB")},
        {reportOf(JobOutcome::unwritable, JobStep::writeBackup), fixed_text::backupWrite},
    };
    for (const auto& [report, text] : fixed) {
        SCOPED_TRACE(text);
        // A failed write says more after its fixed headline.
        const std::string said = worded(report, Voice::window);
        if (report.outcome == JobOutcome::unwritable) {
            // One character more than the headline is compared, so the headline must be followed
            // at once by a line feed and can't run on in the same paragraph.
            EXPECT_EQ(said.substr(0, text.size() + 1), text + "\n");
        } else {
            EXPECT_EQ(said, text);
        }
    }
    EXPECT_STREQ(wordPatchMissing(Voice::window).data(), fixed_text::patchMissing);
}

// A failed write names the file that could not be written (for an archive, the name the
// new file would have had), says why where the system said, and that nothing changed;
// the window and the console alike.
TEST(Messages, AFailedWriteSaysWhichFileWhyAndThatNothingChanged) {
    // The first entry of archive_kinds is taken to be the .zip kind, and the expected texts name
    // .zip; another order in that table would fail this test and the others that use entry 0.
    uint32_t kinds = 0;
    const core::archive_kind* zip = &core::archive_kinds(&kinds)[0];
    const struct {
        JobStep step;
        bool archive;
        core::write_failure why;
        std::string said;
    } cases[] = {
        {JobStep::writeOutput, false, core::write_failure::no_space,
         std::string(fixed_text::romWrite) + "\nThe patched ROM could not be saved over rom.gba.\nThe disk "
                                             "is full.\nYour ROM was not changed."},
        {JobStep::writeOutput, false, core::write_failure::read_only,
         std::string(fixed_text::romWrite) +
             "\nThe patched ROM could not be saved over rom.gba.\nThe file or the disk is read-only.\n"
             "Your ROM was not changed."},
        {JobStep::writeBackup, false, core::write_failure::no_permission,
         std::string(fixed_text::backupWrite) +
             "\nThe backup copy rom.gba.original could not be saved.\nYou may not save files in that "
             "folder.\nYour ROM was not changed."},
        // Where the system gave no reason, none is made up.
        {JobStep::writeOutput, false, core::write_failure::other,
         std::string(fixed_text::romWrite) +
             "\nThe patched ROM could not be saved over rom.gba.\nYour ROM was not changed."},
        {JobStep::writeOutput, true, core::write_failure::no_permission,
         std::string(fixed_text::romWrite) +
             "\nThe patched ROM could not be saved as rom.gba beside the .zip file.\nYou may not save files "
             "in that folder.\nNothing was saved, and the .zip file was not changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        JobReport report = reportOf(JobOutcome::unwritable, c.step);
        // The report carries only the ROM's own name. In the backup case the expected text says
        // rom.gba.original, so the wording adds the ending itself.
        report.outputName = "rom.gba";
        report.writeFailure = c.why;
        // Setting the archive changes more than the name: the expected text then says "saved as"
        // in place of "saved over", and closes with the .zip file being unchanged in place of the
        // ROM.
        if (c.archive) report.archive = zip;
        EXPECT_EQ(worded(report, Voice::window), c.said);
        EXPECT_EQ(worded(report, Voice::console), c.said);
    }
}

// A text is paragraphs: one line feed between two of them, none at either end, no
// other line break, and no sentence broken across two of them (each ends as a sentence
// does, or with a placeholder, or with a colon before a file name of its own).
TEST(Messages, TextsHoldParagraphsNotLineBreaks) {
    uint32_t count = 0;
    const CatalogueText* texts = catalogue(&count);
    // An empty catalogue would let the loop pass without checking a single text, so the test stops
    // here instead.
    ASSERT_GT(count, 0u);
    for (uint32_t i = 0; i < count; i++) {
        // Copies of both strings, so that the searches below can use std::string; the key goes
        // into the trace to name the failing text.
        const std::string text = texts[i].text, key = texts[i].key;
        SCOPED_TRACE(key + " (" + voiceName(texts[i].voice) + "): " + text);
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_EQ(text.find("\n\n"), std::string::npos);
        EXPECT_NE(text.front(), '\n');
        EXPECT_NE(text.back(), '\n');
        // The console's info lines line their values up in columns.
        if (texts[i].voice != Voice::console) {
            EXPECT_EQ(text.find("  "), std::string::npos);
        }
        // Visits each line feed in turn by searching on from the character after the last one
        // found. In a text that keeps the rules above, a line feed has a neighbour on both sides,
        // which the checks read as text[at - 1] and text[at + 1].
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            const char before = text[at - 1];
            // A closing brace is allowed because a placeholder may stand last in a paragraph, and
            // its value isn't known here. A comma or a letter before the line feed means a
            // sentence was broken in two.
            EXPECT_TRUE(before == '.' || before == '!' || before == '}' || before == ')' || before == ':')
                << "a paragraph ends in \"" << text.substr(at > 20 ? at - 20 : 0, 21) << "\"";
            // A space here would show up as an indent at the start of the next paragraph.
            EXPECT_NE(text[at + 1], ' ');
        }
    }
}

// The windows' titles, labels and buttons are the catalogue's, in the window's voice.
TEST(Messages, TheWindowsWordsAreTheCatalogues) {
    // In Windows dialogs an & marks the next letter as the control's access key. The marked
    // letters here are R, B, K, A and C, with no letter used twice; a new label should keep to
    // that.
    const std::pair<const char*, const char*> words[] = {
        {"ui.title", "ZARVONA Fan Translation Patcher"},
        {"ui.romLabel", "ZARVONA &ROM:"},
        {"ui.browse", "&Browse ..."},
        {"ui.backup", "Make a bac&kup copy"},
        {"ui.apply", "&Apply patch!"},
        {"ui.romFiles", "Gameboy Advance ROMs"},
        {"ui.allFiles", "All Files"},
        {"ui.ok", "OK"},
        {"ui.another", "&Choose another ROM..."},
    };
    for (const auto& [key, text] : words) {
        SCOPED_TRACE(key);
        // The texts are compared with their & signs, so moving an access key fails the test just
        // as a changed word does.
        EXPECT_STREQ(catalogueText(key, Voice::window), text);
    }
    // The title is handed in as a value for {title}, so the state of the window is added around
    // any title.
    EXPECT_STREQ(say("ui.title.failed", Voice::window, {{"{title}", "T"}}).data(), "T - failed");
    EXPECT_STREQ(say("ui.title.patched", Voice::window, {{"{title}", "T"}}).data(), "T - patched");
}

// A ROM that was translated already is turned back into the Japanese original: every
// voice says so, and none calls it the translation done.
TEST(Messages, TheSecondRunSaysTheRomIsTheOriginalAgain) {
    uint32_t kinds = 0;
    // The archive flag picks between two texts for the window and the console, because with an
    // archive the result goes to a new file beside it and the chosen file stays as it was. The
    // page has one row, for a bare ROM.
    struct Case {
        Voice voice;
        bool archive;
        std::string said;
    } cases[] = {
        {Voice::window, false,
         "This ROM was already translated.\nThe patch turned it back into the original Japanese ROM: your "
         "ROM file is now the original Japanese ROM again, not the translation.\nIf a backup copy was made, "
         "it holds the translated ROM.\nPlease press OK to exit."},
        {Voice::console, false,
         "This ROM was already translated.\nThe patch turned it back into the original Japanese ROM: the "
         "ROM file is now the original Japanese ROM again, not the translation.\nWith --backup, "
         "ROM.original holds the translated ROM."},
        {Voice::window, true,
         "This ROM was already translated.\nThe patch turned it back into the original Japanese ROM, which "
         "was saved beside the .zip file as \"rom.gba\": that file is the original Japanese ROM, not the "
         "translation.\nThe .zip file was not changed.\nPlease press OK to exit."},
        {Voice::console, true,
         "This ROM was already translated.\nThe patch turned it back into the original Japanese ROM, which "
         "was saved beside the .zip file as \"rom.gba\": that file is the original Japanese ROM, not the "
         "translation.\nThe .zip file was not changed."},
        {Voice::page, false,
         "Boing! Patching successful!\nThis ROM was already translated, so the patch turned it back into "
         "the original Japanese ROM.\nThe download below is that original ROM, not the translation:\n"
         "rom.gba\nThe file you chose was not changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(voiceName(c.voice)) + (c.archive ? " archive" : ""));
        JobReport report = reportOf(JobOutcome::original);
        if (c.archive) report.archive = &core::archive_kinds(&kinds)[0];
        // Given in every case, although the window's and the console's texts for a bare ROM don't
        // name the file.
        report.outputName = "rom.gba";
        EXPECT_EQ(worded(report, c.voice), c.said);
        // The translation's own words are not said of it.
        JobReport translated = report;
        // Only the outcome differs between the two reports, so the words "already translated" must
        // hang on the outcome alone and not on the archive or the output's name.
        translated.outcome = JobOutcome::translated;
        EXPECT_EQ(worded(translated, c.voice).find("already translated"), std::string::npos);
    }
}

TEST(Messages, TheConsoleHasNoButtonToPress) {
    // The window's text for the same outcome goes on with "Please press OK to exit.", which would
    // make no sense in a console.
    EXPECT_EQ(worded(reportOf(JobOutcome::translated), Voice::console), "Boing! Patching successful!");
    JobReport archive = reportOf(JobOutcome::translated);
    uint32_t kinds = 0;
    archive.archive = &core::archive_kinds(&kinds)[0];
    archive.outputName = "rom.gba";
    // A fit other than exact adds its own paragraph to a success, placed before the one that says
    // where the ROM was saved.
    archive.fit = RomFit::padded;
    EXPECT_EQ(
        worded(archive, Voice::console),
        "Boing! Patching successful!\nThe padding at the end of your ROM was left out.\n"
        "The patched ROM was saved beside the .zip file as \"rom.gba\".\nThe .zip file was not changed.");
    // Its refusals are the window's.
    for (JobOutcome outcome : {JobOutcome::wrongRom, JobOutcome::noRom, JobOutcome::unusableEntryName}) {
        // These reports name no archive and carry no facts of the file, so this compares the
        // refusal's bare words only.
        JobReport refused = reportOf(outcome);
        EXPECT_EQ(worded(refused, Voice::console), worded(refused, Voice::window));
    }
}

TEST(Messages, ARefusalSaysNothingOfACopyRecognisedOnTheWay) {
    for (Voice voice : {Voice::window, Voice::console, Voice::page}) {
        SCOPED_TRACE(voiceName(voice));
        for (RomFit fit : {RomFit::trimmed, RomFit::padded, RomFit::mirrored}) {
            // Both reports come from the same call and differ in the fit alone. With several ROMs
            // in the archive none was patched, so a remark on trimming, padding or mirroring would
            // speak of a ROM that the player can't identify.
            JobReport plain = reportOf(JobOutcome::severalRoms), copy = plain;
            copy.fit = fit;
            EXPECT_EQ(worded(copy, voice), worded(plain, voice));
        }
    }
}

TEST(Messages, EveryOutcomeHasWordsInEveryVoiceWithEveryPlaceholderFilled) {
    // The list is kept by hand: an outcome added to JobOutcome is covered by this test only once
    // it is added here as well.
    const JobOutcome outcomes[] = {
        JobOutcome::translated,      JobOutcome::original,       JobOutcome::wrongRom,
        JobOutcome::wrongArchiveRom, JobOutcome::damagedPatch,   JobOutcome::noRom,
        JobOutcome::severalRoms,     JobOutcome::damagedArchive, JobOutcome::unsupportedArchive,
        JobOutcome::unreadable,      JobOutcome::outOfMemory,    JobOutcome::unusableEntryName,
        JobOutcome::nameTaken,       JobOutcome::unwritable,     JobOutcome::encryptedArchive,
        JobOutcome::splitArchive,    JobOutcome::romTooDeep,     JobOutcome::emptyArchive,
        JobOutcome::cancelled,
    };
    uint32_t kinds = 0;
    for (Voice voice : {Voice::window, Voice::console, Voice::page}) {
        for (JobOutcome outcome : outcomes) {
            for (RomFit fit : {RomFit::exact, RomFit::trimmed}) {
                SCOPED_TRACE(std::string(voiceName(voice)) + " " + std::to_string(static_cast<int>(outcome)));
                JobReport report = reportOf(outcome, JobStep::readRom);
                report.fit = fit;
                // Name and archive are filled in for every outcome, even where they don't apply,
                // so that each placeholder a text might use has a value to take.
                report.archive = &core::archive_kinds(&kinds)[0];
                report.outputName = "rom.gba";
                std::string text = worded(report, voice);
                EXPECT_FALSE(text.empty());
                // The output's name has no brace of its own here, so any brace left in the text
                // belongs to a placeholder that was not filled.
                EXPECT_EQ(text.find('{'), std::string::npos) << text;
                // Checks both directions at once: the words must be there in the window after a
                // success, and must be missing in the other voices and after every refusal.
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
    taken.outputName = "{kind} {file}.gba";
    EXPECT_EQ(worded(taken, Voice::window),
              "Error: a file named \"{kind} {file}.gba\" already exists beside the .zip file.\n"
              "Nothing was written. Move or rename that file and run this program again.");
    // The trimmed copy's size is the output's, the wrong ROM's the original's.
    JobReport trimmed = reportOf(JobOutcome::translated);
    trimmed.fit = RomFit::trimmed;
    // 32 << 20 is 33,554,432 bytes, given as 32MB. The original in this report is still 100,000
    // bytes, so a text that took the wrong size would say 98KB.
    trimmed.outputSize = 32 << 20;
    EXPECT_EQ(worded(trimmed, Voice::window),
              "Boing! Patching successful!\nYour trimmed ROM is now full size again (32MB).\nPlease press OK "
              "to exit.");
    EXPECT_STREQ(say("console.patchWritten", Voice::console, {{"{file}", "a.ups"}, {"{bytes}", "12"}}).data(),
                 "Patch written: a.ups (12 bytes).");
    // say gives an empty string for an unknown key, so its result can be used as it is;
    // catalogueText gives null where it finds no text, and its callers must look for that.
    EXPECT_STREQ(say("no such key", Voice::window).data(), "");
}

TEST(Messages, AVoiceWithoutItsOwnTextSpeaksTheWindows) {
    // The page has no "success" text of its own, so the lookup falls back to the window's;
    // "wrongRom.next" shows that a voice's own text goes first.
    EXPECT_STREQ(catalogueText("success", Voice::page), catalogueText("success", Voice::window));
    EXPECT_STRNE(catalogueText("wrongRom.next", Voice::page), catalogueText("wrongRom.next", Voice::window));
    // The fallback runs one way only. A key that just the page has gives the window null and not
    // the page's words.
    EXPECT_EQ(catalogueText("unreadableRom.next", Voice::window), nullptr);
    EXPECT_NE(catalogueText("unreadableRom.next", Voice::page), nullptr);
}

TEST(Messages, EveryKeyOnceInEachVoice) {
    uint32_t count = 0;
    const CatalogueText* texts = catalogue(&count);
    std::set<std::pair<std::string, Voice>> seen;
    for (uint32_t i = 0; i < count; i++) {
        SCOPED_TRACE(texts[i].key);
        // insert reports false in second when the pair is there already. The same key may come
        // back under another voice, but twice in one voice would leave one of the two texts
        // unused.
        EXPECT_TRUE(seen.insert({texts[i].key, texts[i].voice}).second);
        EXPECT_NE(texts[i].text[0], 0);
        // zarvona-ups's own texts are its only; it may also word a shared key its own way.
        if (std::string(texts[i].key).rfind("console.", 0) == 0) {
            EXPECT_EQ(texts[i].voice, Voice::console);
        }
    }
}

namespace {

// A wrong ROM's report with the facts of the file given: 1,000 bytes with the CRC-32
// 0xDEADBEEF unless said otherwise.
JobReport refusedFile(FileKind kind, JobOutcome outcome = JobOutcome::wrongRom) {
    JobReport report = reportOf(outcome, JobStep::patch);
    // Without this flag wordFileFacts gives an empty text, whatever else the report holds, as the
    // end of WhatTheRefusedFileIs shows.
    report.fileKnown = true;
    report.file.kind = kind;
    // Size and checksum both differ from the original's 100,000 and 0x11111111, so the lines for
    // the player's file and for the needed one can't be mixed up unseen.
    report.file.whole.size = 1000;
    report.file.whole.crc_known = true;
    report.file.whole.crc32 = 0xDEADBEEF;
    return report;
}

// Fills in what a header would tell. strcpy writes into the arrays inside rom, so title and code
// must fit there with their closing zero; an empty string leaves the field without a text.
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
    // Taken from the finished gba report, so the header's check is the only difference and must
    // account for the whole extra line.
    JobReport badHeader = gba;
    badHeader.file.rom.check = HeaderCheck::fails;
    // The game code is set here, but the expected line leaves it out: the code in brackets, the
    // region and the revision are told only of a GBA game.
    JobReport ds = refusedFile(FileKind::dsRom);
    setRom(ds.file, "ZARVONA DS", "AZDE", GameRegion::usa, 0);
    // No title is set, so the text can't name a game and falls back to "a ROM for the Game Boy
    // Color".
    JobReport gbc = refusedFile(FileKind::gbRom);
    gbc.file.rom.gbColour = GbColour::only;
    JobReport nes = refusedFile(FileKind::nesRom);
    JobReport patch = refusedFile(FileKind::patch);
    patch.file.patch = PatchFormat::ips;
    JobReport rar = refusedFile(FileKind::archive);
    rar.file.archive = ArchiveFormat::rar5;
    JobReport blank = refusedFile(FileKind::blank);
    blank.file.fill = 0xFF;
    // Tells whether the fill was seen over the whole file. When it is false the text may say only
    // that the file begins with those bytes, not that it holds nothing else.
    blank.file.fillWhole = true;
    JobReport blankStart = blank;
    blankStart.file.fillWhole = false;
    // The checksum field still holds 0xDEADBEEF from refusedFile; with crc_known false the text
    // must say "not computed" and not print it.
    blankStart.file.whole.crc_known = false;
    // The 64-bit type is needed because 3 << 30 is 3,221,225,472, which a 32-bit int can't hold.
    blankStart.file.whole.size = uint64_t{3} << 30;
    // This outcome makes the lines begin with "The ROM in it" in place of "Your file", since the
    // facts are those of the ROM inside the archive.
    JobReport entry = refusedFile(FileKind::snesRom, JobOutcome::wrongArchiveRom);
    setRom(entry.file, "ZARVONA SNES", "", GameRegion::japan, 0);
    JobReport unknown = refusedFile(FileKind::unknown);
    JobReport huge = unknown;
    // 5,368,709,121 needs more than 32 bits. Cut to 32 it would read 1,073,741,825, so this case
    // fails if the size is narrowed anywhere on its way into the text.
    huge.file.whole.size = (uint64_t{5} << 30) + 1;
    huge.file.whole.crc_known = false;
    struct Case {
        const char* what;
        JobReport report;
        std::string window;
    } cases[] = {
        {"a GBA ROM", gba, "Your file is the GBA game ZARVONA (AZVE), for the USA, revision 1.\n" + yours},
        {"a GBA ROM failing its header's check", badHeader,
         "Your file is the GBA game ZARVONA (AZVE), for the USA, revision 1.\n"
         "Its header's checksum is wrong: a damaged copy.\n" +
             yours},
        {"a DS ROM", ds,
         "Your file is the Nintendo DS game ZARVONA DS, not a Game Boy Advance ROM.\n" + yours},
        {"a Game Boy Color ROM without a title", gbc,
         "Your file is a ROM for the Game Boy Color, not a Game Boy Advance ROM.\n" + yours},
        {"an NES ROM", nes, "Your file is a ROM for the NES, not a Game Boy Advance ROM.\n" + yours},
        {"an IPS patch", patch, "Your file is a patch (IPS), not a ROM.\n" + yours},
        {"a .rar archive", rar,
         "Your file is a .rar archive: the ROM must be unpacked from it first.\n" + yours},
        {"a web page", refusedFile(FileKind::webPage),
         "Your file is a web page, not a ROM: the download went wrong.\n" + yours},
        {"text", refusedFile(FileKind::text), "Your file is text, not a ROM.\n" + yours},
        {"a save", refusedFile(FileKind::save),
         "Your file has a save file's size and no ROM header: it may be a save, not the ROM.\n" + yours},
        {"a blank file", blank, "Your file holds nothing but 0xFF bytes: a blank or failed dump.\n" + yours},
        {"a file seen in part", blankStart,
         "Your file begins with nothing but 0xFF bytes.\nYour file: 3,221,225,472 bytes (CRC-32 not "
         "computed).\n"
         "Needed: 100,000 bytes, CRC-32 11111111."},
        {"an empty file", refusedFile(FileKind::empty), "Your file is empty.\n" + yours},
        {"a file of no kind", unknown, yours},
        {"a file past 4 GiB", huge,
         "Your file: 5,368,709,121 bytes (CRC-32 not computed).\nNeeded: 100,000 bytes, CRC-32 11111111."},
        {"a PNG picture", refusedFile(FileKind::png), "Your file is a picture (PNG), not a ROM.\n" + yours},
        {"a JPEG picture", refusedFile(FileKind::jpeg),
         "Your file is a picture (JPEG), not a ROM.\n" + yours},
        {"a PDF document", refusedFile(FileKind::pdf), "Your file is a PDF document, not a ROM.\n" + yours},
        {"a Windows program", refusedFile(FileKind::windowsProgram),
         "Your file is a Windows program, not a ROM.\n" + yours},
        {"a Linux program", refusedFile(FileKind::linuxProgram),
         "Your file is a Linux program, not a ROM.\n" + yours},
        {"the ROM in an archive", entry,
         "The ROM in it is the Super Nintendo game ZARVONA SNES, not a Game Boy Advance ROM.\n"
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

// An archive is told by the kind its name gives: no advice about its name when its bytes
// are that kind; the kind its bytes are, and its own ending back, when they are another
// that the job reads; a ROM's name is told to become the archive's.
TEST(Messages, AnArchiveIsToldByTheNameItHas) {
    const std::string yours =
        "Your file: 1,000 bytes, CRC-32 DEADBEEF.\nNeeded: 100,000 bytes, CRC-32 11111111.";
    // The kinds are looked up by file name, as for a chosen file, and not by their place in the
    // table; "rom.gba.gz" is judged by its last ending.
    const core::archive_kind* zip = core::archive_kind_named("rom.zip");
    const core::archive_kind* sevenZip = core::archive_kind_named("rom.7z");
    const core::archive_kind* gzip = core::archive_kind_named("rom.gba.gz");
    ASSERT_TRUE(zip && sevenZip && gzip);
    // Two things are kept apart: named is the kind that the file's name gives, null for a ROM's
    // name, and is tells what its bytes are. The expected advice depends on whether the two agree
    // and on whether the job reads the second.
    struct Case {
        const char* what;
        JobOutcome outcome;
        const core::archive_kind* named;
        ArchiveFormat is;
        std::string window;
    } cases[] = {
        {"a .zip named .zip without a ROM", JobOutcome::noRom, zip, ArchiveFormat::zip,
         "Error: this .zip file holds no Game Boy Advance ROM (no file ending in .gba).\n"
         "Please choose the .zip file that holds the Japanese ZARVONA ROM, or the ROM itself.\n" +
             yours},
        {"a .7z named .7z, damaged", JobOutcome::damagedArchive, sevenZip, ArchiveFormat::sevenZip,
         "Error: this .7z file is damaged.\n"
         "Please download it again, or unpack the ROM with another program and choose that file.\n" +
             yours},
        {"a .zip named .7z", JobOutcome::damagedArchive, sevenZip, ArchiveFormat::zip,
         "Error: this file is named as a .7z file, but it is another kind of archive.\n"
         "Your file is a .zip archive named as a .7z file: rename it to end in .zip and choose it again.\n" +
             yours},
        {"a .7z named .zip", JobOutcome::unsupportedArchive, zip, ArchiveFormat::sevenZip,
         "Error: this file is named as a .zip file, but it is another kind of archive.\n"
         "Your file is a .7z archive named as a .zip file: rename it to end in .7z and choose it again.\n" +
             yours},
        {"a .gz named .zip", JobOutcome::damagedArchive, zip, ArchiveFormat::gzip,
         "Error: this file is named as a .zip file, but it is another kind of archive.\n"
         "Your file is a .gz archive named as a .zip file: rename it to end in .gz and choose it again.\n" +
             yours},
        {"a .rar named .zip: unpacked first", JobOutcome::damagedArchive, zip, ArchiveFormat::rar4,
         "Error: this .zip file is damaged.\n"
         "Please download it again, or unpack the ROM with another program and choose that file.\n"
         "Your file is a .rar archive: the ROM must be unpacked from it first.\n" +
             yours},
        {"a .zip under a ROM's name", JobOutcome::wrongRom, nullptr, ArchiveFormat::zip,
         "Error: this is not the original ZARVONA ROM file.\n"
         "Please make sure you have the original, unmodified Japanese ZARVONA ROM, and run this program "
         "again.\nThe ZARVONA ROM is 98KB in size.\n"
         "Your file is a .zip archive with a ROM's name: rename it to end in .zip and choose it again.\n" +
             yours},
        {"an empty .7z", JobOutcome::emptyArchive, sevenZip, ArchiveFormat::sevenZip,
         "Error: this .7z file is empty: it holds no files at all.\n"
         "Please choose the .7z file that holds the Japanese ZARVONA ROM, or the ROM itself.\n" +
             yours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobReport report = refusedFile(FileKind::archive, c.outcome);
        report.archive = c.named;
        report.file.archive = c.is;
        // Recognition names an archive of a kind the job reads by that kind.
        const ArchiveFormat read[] = {ArchiveFormat::zip, ArchiveFormat::sevenZip, ArchiveFormat::gzip};
        const core::archive_kind* kinds[] = {zip, sevenZip, gzip};
        // read and kinds run in step, so index k is one format and its kind. A .zip named .7z gets
        // kinds[0] here, from which the text takes "rename it to end in .zip". For rar4 nothing
        // matches, archiveKind stays unset, and the player is told to unpack the file.
        for (int k = 0; k < 3; k++) {
            if (c.is == read[k]) report.file.archiveKind = kinds[k];
        }
        EXPECT_EQ(worded(report, Voice::window), c.window);
    }
}

// The page compares a GBA ROM with the expected one, which it knows from the release.
TEST(Messages, ThePageSaysHowAGbaRomStandsToTheExpectedOne) {
    ExpectedRom expected;
    // The 32 bytes follow the header from 0xA0 on: 12 of title, 4 of game code, "01", 0x96 and 13
    // zeros. The revision is at offset 28, among the zeros, which is why the texts say revision 0.
    memcpy(expected.header, "ZARVONA\0\0\0\0\0AZVJ01\x96\0\0\0\0\0\0\0\0\0\0\0\0\0", 32);
    expected.size = 100000;
    JobReport gba = refusedFile(FileKind::gbaRom);
    // The page writes "Game Boy Advance game" where the window says "GBA game", so the start is
    // spelled out again for this test.
    setRom(gba.file, "ZARVONA", "AZVE", GameRegion::usa, 1);
    const std::string start =
        "Your file is the Game Boy Advance game ZARVONA (AZVE), for the USA, revision 1.\n";
    const std::string end =
        "Your file: 1,000 bytes, CRC-32 DEADBEEF.\nThe ROM this patch needs: 100,000 bytes, CRC-32 11111111.";
    // The comparison is set by hand and not worked out from the two headers, so the same ROM facts
    // serve for every row and only the line in the middle changes. With none there is no such line
    // at all.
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
        // The expected ROM is passed in here because the lines on game, region and revision quote
        // it: ZARVONA, AZVJ, Japan and 0.
        EXPECT_EQ(wordFileFacts(gba, Voice::page, &expected).data(), start + line + end);
        // worded has no expected ROM to pass on, so it is compared with the facts worded without
        // one as well.
        EXPECT_EQ(worded(gba, Voice::page),
                  worded(reportOf(JobOutcome::wrongRom, JobStep::patch), Voice::page) + "\n" +
                      wordFileFacts(gba, Voice::page).data());
    }
    EXPECT_STREQ(wordExpectedRom(expected, Voice::page).data(),
                 "Its header names ZARVONA (AZVJ), for Japan, revision 0.");
    // The page adds a likely reason in brackets, which the window's text for a web page doesn't
    // have.
    JobReport page = refusedFile(FileKind::webPage);
    EXPECT_EQ(
        wordFileFacts(page, Voice::page).data(),
        "Your file is a web page, not a ROM: the download went wrong (a phone or a site saved a page in its "
        "place).\n" +
            end);
}

// An archive of a kind the job does not read is named by the ending its files have.
TEST(Messages, AnArchiveNoReaderReadsIsNamedByItsEnding) {
    // Both .rar formats share one ending, so the player reads the same name for either. The other
    // four have one each.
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
        // archiveKind is left unset, so the ending in the text has to come from the format alone.
        report.file.archive = c.format;
        for (Voice voice : {Voice::window, Voice::console, Voice::page}) {
            const std::string words = wordFileFacts(report, voice).data();
            // Only this fragment is looked for, since the voices may word the rest of the line in
            // their own way.
            EXPECT_NE(words.find(std::string("a ") + c.ending + " archive"), std::string::npos) << words;
        }
    }
}
