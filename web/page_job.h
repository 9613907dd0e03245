#pragma once

#include <cstdint>

#include "archive/archive.h"
#include "core/string.h"
#include "job/job_progress.h"
#include "job/job_report.h"
#include "job/patch_job.h"

// The web page's side of the patch job (job/chosen_file.h): the patch that the page
// carries, one file the player chose (a ROM, or an archive holding it) handed in
// through a block of the module's memory, the output handed back for the download, the
// job's report and the page's words for it (job/messages.h). Nothing is written
// anywhere. The job holds the patch, the chosen file and the output at most once each:
// the file's bytes go as soon as its ROM is in the job, before the output is made.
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
    // A zero-filled block of length bytes for the file of the known copies that the page
    // carries (job/known_copies.h), held by the job until takeCopies; null when the memory
    // cannot be had, which takeCopies then treats as a damaged file.
    uint8_t* copiesBlock(uint32_t length);
    // Hands that block to the job: the copies it lists are bridged to the original, and a
    // refused GBA ROM is compared with the expected ROM it carries. A page without the
    // file (no block asked for, or one of no bytes) is none; a damaged file lists no copy
    // and the patch's own images still patch.
    CopiesRead takeCopies();
    // What the expected ROM's header says, in the page's words; empty without one.
    const char* expectedWords() const { return expectedText.data(); }
    // That ROM; null without one.
    const ExpectedRom* expectedRom() const { return job.expectedRom(); }
    // What the patch records about the two images; meaningful after describePatch.
    const patch::ups_summary& summary() const { return job.recorded(); }

    // Begins a job on a chosen file of length bytes named fileName (UTF-8, the name
    // alone), whose bytes the caller then gives in order through room and filled, as long
    // as room has room, before run. False when the job ends here, with its outcome and
    // message set: a file without bytes to give (an empty one, or one of 2 GiB or more,
    // which the page does not hold), a damaged patch, or no memory for the file. Any
    // earlier output goes. progress, when not null, is told how far this job comes from
    // the first byte given to its end (job/job_progress.h); it is the caller's, fresh for
    // each job, and must live until run or unreadable has returned.
    bool begin(const char* fileName, uint64_t length, JobProgress* progress = nullptr);
    // Where the file's next bytes go, a block of the job's own, with room for *length of
    // them; null when all are in. The block is larger than the file when an image is, so
    // that the output fits where the file was.
    uint8_t* room(uint32_t* length);
    // The first length bytes of the last room hold the file's next bytes.
    void filled(uint32_t length);
    // Runs the job on the file given (job/chosen_file.h) and releases the file. The
    // output, when the outcome has one, stays until releaseOutput or the next begin. A
    // job that has ended already stays as it ended.
    JobOutcome run();
    // Ends a begun job whose file could not be read: the job runs on the bytes that came,
    // as a file that could not be read whole.
    JobOutcome unreadable();

    JobOutcome outcome() const { return job.outcome(); }
    // What the last job did, once run (or begin) has ended it.
    const JobReport& lastReport() const { return report; }
    // The report for the player, in the page's words: UTF-8, lines separated by "\n".
    const char* message() const { return text.data(); }
    // The name to save the output under: the ROM's own name (for an archive, the name of
    // the ROM inside it, without its folders); empty when there is no output.
    const char* downloadName() const { return output() ? report.outputName.data() : ""; }
    const uint8_t* output() const { return job.output(); }
    uint32_t outputLength() const { return job.outputLength(); }
    void releaseOutput() { job.releaseOutput(); }

private:
    JobOutcome runOnFile();
    JobOutcome finish();
    void releaseFile();

    PatchJob job;
    uint8_t* patch;  // the patch's block until describePatch hands it to the job
    uint32_t patchLength;

    uint8_t* file;  // owned: the chosen file's bytes, from new[]
    uint32_t fileReceived;
    bool fileFailed;  // the file could not be read whole
    bool running;     // begun and not yet run
    uint64_t chosenLength;
    core::string chosenName;
    JobProgress* progress;  // the caller's, for the job begun

    uint8_t* copies;  // the known copies' block until takeCopies hands it to the job
    uint32_t copiesLength;
    core::string expectedText;

    JobReport report;
    core::string text;
};
