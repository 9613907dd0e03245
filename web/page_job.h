#pragma once

#include <cstdint>

#include "core/string.h"
#include "job/patch_job.h"

// The web page's side of the patch job (job/patch_job.h): the patch that the page
// carries, one file the player chose (a ROM, or a .zip archive holding it) handed in
// through blocks of the module's memory, the output handed back for the download, and
// the page's words for every outcome. Nothing is written anywhere. The job holds the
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
    // What the patch records about the two images; meaningful after describePatch.
    const patch::ups_summary& summary() const { return job.recorded(); }

    // Begins a job on a chosen file of length bytes named fileName (UTF-8, the name
    // alone; a name ending in ".zip", in any case, is an archive). Returns a zero-filled
    // block for the file's bytes, owned by the job, that the caller fills before run; or
    // null when the job ends here, with its outcome and message set: a file that no
    // image of the patch can be (wrongRom, without reading it), an archive of 2 GiB or
    // more (unsupportedArchive), a damaged patch, or no memory. An archive's block is
    // larger than the archive when an image is (see runArchive). Any earlier output goes.
    uint8_t* begin(const char* fileName, uint64_t length);
    // Runs the job on the filled block and releases it. The output, when the outcome has
    // one, stays until releaseOutput or the next begin.
    JobOutcome run();
    // Ends a begun job whose file could not be read, releasing its block.
    JobOutcome unreadable();

    JobOutcome outcome() const { return job.outcome(); }
    // The outcome for the player, UTF-8, lines separated by "\n".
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

    PatchJob job;
    uint8_t* patch;  // the patch's block until describePatch hands it to the job
    uint32_t patchLength;

    uint8_t* archive;  // owned: the chosen archive's bytes
    uint32_t archiveLength;
    bool chosenArchive;
    core::string chosenName;

    core::string text;
    core::string name;
};
