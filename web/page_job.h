#pragma once

#include <cstdint>

#include "archive/archive.h"
#include "core/string.h"
#include "job/job_report.h"
#include "job/patch_job.h"

// The web page's side of the patch job (job/patch_job.h): the patch that the page
// carries, one file the player chose (a ROM, or an archive holding it) handed in
// through blocks of the module's memory, the output handed back for the download, the
// job's report and the page's words for it (job/messages.h). Nothing is written anywhere. The job holds the
// patch, the chosen file and the output at most once each: the file's bytes go as soon
// as the output is made (an archive's as soon as its ROM is out).
class PageJob {
public:
    PageJob();
    ~PageJob();
    PageJob(const PageJob&) = delete;
    PageJob& operator=(const PageJob&) = delete;

    // A zero-filled block of length bytes for the patch, owned by the job from here on
    // (any earlier patch goes); null when the memory cannot be had, with the outcome
    // outOfMemory and its message set.
    uint8_t* patchBlock(uint32_t length);
    // Reads what the patch in that block records. False when it is damaged, with the
    // message set (damagedPatch); the job then refuses every file.
    bool describePatch();
    // The GBA ROM the patch is for, as the release carries it (expectedRomText): a refused
    // GBA ROM is then compared with it. False, with nothing changed, for another text.
    bool expectRom(const char* text);
    // What the expected ROM's header says, in the page's words; empty without one.
    const char* expectedWords() const { return expectedText.data(); }
    // That ROM; null without one.
    const ExpectedRom* expectedRom() const { return expectedKnown ? &expected : nullptr; }
    // What the patch records about the two images; meaningful after describePatch.
    const patch::ups_summary& summary() const { return job.recorded(); }

    // Begins a job on a chosen file of length bytes named fileName (UTF-8, the name
    // alone; a name ending as a kind of core::archive_kinds does, in any case, is an
    // archive), whose bytes the caller
    // then gives in order through room and filled, as long as room has room, before run.
    // False when the job ends here, with its outcome and message set: an empty file or
    // one of 2 GiB or more, which no image of the patch can be (wrongRom, without reading
    // it), an archive of 2 GiB or more (unsupportedArchive), a damaged patch, or no
    // memory. Any earlier output goes.
    bool begin(const char* fileName, uint64_t length);
    // Where the file's next bytes go, a block of the job's own, with room for *length of
    // them; null when no more are wanted: all are in, or the job has already decided
    // (a file longer than the images whose first part is none of them), which run tells.
    // An archive's block is larger than the archive when an image is (see runArchive).
    uint8_t* room(uint32_t* length);
    // The first length bytes of the last room hold the file's next bytes.
    void filled(uint32_t length);
    // Runs the job on the file given and releases it. The output, when the outcome has
    // one, stays until releaseOutput or the next begin.
    JobOutcome run();
    // Ends a begun job whose file could not be read, releasing its block.
    JobOutcome unreadable();

    JobOutcome outcome() const { return job.outcome(); }
    // What the last job did, once run (or begin) has ended it.
    const JobReport& lastReport() const { return report; }
    // The report for the player, in the page's words: UTF-8, lines separated by "\n".
    const char* message() const { return text.data(); }
    // The name to save the output under: the ROM's own name (for an archive, the name of
    // the ROM inside it, without its folders); empty when there is no output.
    const char* downloadName() const { return name.data(); }
    const uint8_t* output() const { return job.output(); }
    uint32_t outputLength() const { return job.outputLength(); }
    void releaseOutput() { job.releaseOutput(); }

private:
    JobOutcome finish();
    JobOutcome runArchive();
    void releaseArchive();
    void recogniseArchive();

    PatchJob job;
    uint8_t* patch;  // the patch's block until describePatch hands it to the job
    uint32_t patchLength;

    RomIntake intake;  // a chosen ROM's bytes into the job

    uint8_t* archive;  // owned: the chosen archive's bytes
    uint32_t archiveLength;
    uint32_t archiveReceived;
    const core::archive_kind* chosenKind;  // null for a ROM
    uint64_t chosenLength;
    core::string chosenName;
    core::string entryName;

    ExpectedRom expected;
    bool expectedKnown;
    core::string expectedText;

    JobReport report;
    core::string text;
    core::string name;
};
