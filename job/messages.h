#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/string.h"
#include "job/file_facts.h"
#include "job/job_progress.h"
#include "job/job_report.h"

// Every text that players and the team read from the patcher, zarvona-ups and the web
// page, in one catalogue, and the wording of a job's report in it. Texts are UTF-8
// paragraphs with "\n" between them, and no line break inside one: each front end wraps
// them to its own width. Keys beginning "ui." are the windows' own words (titles,
// labels, buttons), the rest the messages they show.

// Who speaks: the program's message window, zarvona-ups on a console, the web page.
enum class Voice : uint32_t { window, console, page };

// "window", "console" or "page".
const char* voiceName(Voice voice);

// One text of the catalogue. A text may hold placeholders, filled when it is said:
// {file} a file's name or path, {kind} an archive kind's ending (".zip"), {original_size}
// the original image's size and {output_size} the output's (as romSizeText gives them),
// {bytes} a number of bytes, {error} the browser's words for an error, {title} the
// window's title, {copy} a known copy's label.
struct CatalogueText {
    const char* key;
    Voice voice;
    const char* text;
};

// The catalogue's texts, in the order the players' README explains them; *count
// receives their number. Keys beginning "script." are the page script's own, which it
// words itself when it cannot reach the module; "console." ones are zarvona-ups's.
const CatalogueText* catalogue(uint32_t* count);

// The text of key in voice; a voice without a text of its own for the key speaks the
// window's. Null when neither has one.
const char* catalogueText(const char* key, Voice voice);

// A placeholder's value for say: name with its braces, "{file}".
struct Fill {
    const char* name;
    const char* value;
};

// The text of key in voice (catalogueText) with its placeholders filled; empty when
// there is none.
core::string say(const char* key, Voice voice, std::initializer_list<Fill> fills = {});

// What a job's report means for the player, in voice: a headline, what was done with
// the ROM (trimmed, padding left out, an archive's ROM saved beside it, a translated ROM
// turned back into the original), where the output is and what to do next; in the console's and the page's
// voice, after a refusal that another file could mend, what the file given is (wordFileFacts). expected, when
// not null, is the ROM the patch is for, which a GBA ROM's facts are compared with.
core::string wordReport(const JobReport& report, Voice voice, const ExpectedRom* expected = nullptr);

// What the refused file of the report is, in voice (report.fileKnown; empty otherwise):
// its kind and what its header says, how a GBA ROM stands to the expected one (where the
// job compared them), then its size and CRC-32 (or that it was not read whole) and the
// size and CRC-32 of the original image that the patch needs: a paragraph each. The
// window adds them after its message.
core::string wordFileFacts(const JobReport& report, Voice voice, const ExpectedRom* expected = nullptr);

// The market a header names, as the messages say it ("Japan", "the USA"); a fixed text.
const char* gameRegionName(GameRegion region);

// What the expected ROM's header says, in voice: its title, game code, region and revision.
core::string wordExpectedRom(const ExpectedRom& expected, Voice voice);

// The endings of the archive kinds the job reads (core::archive_kinds), in the list's
// order, joined in voice's words: ".zip, .7z or .gz".
core::string wordArchiveEndings(Voice voice);

// That the patch file beside the program is missing, as the program starts.
core::string wordPatchMissing(Voice voice);

// What a running job is doing at stage, in voice ("Unpacking the ROM..."): what a
// progress bar is named and a progress line begins with. Empty before the job has begun
// taking the file and once it has finished.
core::string wordStage(JobStage stage, Voice voice);
