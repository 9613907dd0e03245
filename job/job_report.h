#pragma once

#include <cstdint>

#include "archive/archive.h"
#include "core/file.h"
#include "core/size_crc.h"
#include "core/string.h"
#include "job/file_facts.h"
#include "job/patch_job.h"

// Where a job stopped, when it did not succeed.
enum class JobStep : uint32_t {
    none,         // it did not stop: the output was made (and written, on files)
    readPatch,    // reading the patch file
    readRom,      // reading the file the player gave (a ROM or an archive)
    chooseRom,    // finding the ROM in an archive, or taking it out
    patch,        // applying the patch to the ROM
    writeBackup,  // writing the backup of the ROM
    writeOutput,  // writing the patched ROM (over the ROM, or beside the archive)
};

// What one patch job did, as facts for a front end to word (job/messages.h): nothing
// here is prose. Texts are UTF-8.
struct JobReport {
    JobOutcome outcome = JobOutcome::damagedPatch;
    JobStep failedStep = JobStep::none;
    RomFit fit = RomFit::exact;
    // The two images as the patch records them; unknown (and zero) when the patch could
    // not be read.
    core::size_crc original, patched;
    // The file the player gave (the archive itself, for one): its size in bytes, known
    // once the job had the file, and its CRC-32 where the job had it without a pass of its
    // own (the engine checked a ROM file against the image it is).
    core::size_crc given;
    // The kind of archive the ROM came in (core::archive_kinds); null for a ROM file.
    const core::archive_kind* archive = nullptr;
    // The ROM's entry in the archive, its name there; empty for a ROM file or when none
    // was chosen.
    core::string entryName;
    // The output's file name, without folders: the ROM file's own, or the archive entry's
    // name without its folders; set once the ROM is chosen, whether or not an output was
    // then made (a refusal of that name says it).
    core::string outputName;
    // Where the front end put the output: the path of the file written; empty when it
    // wrote none, or handed the output on without a path (the page's download).
    core::string placedAt;
    // Why the file of the failed step (writeBackup, writeOutput) could not be written,
    // as the system said; none for any other outcome.
    core::write_failure writeFailure = core::write_failure::none;
    // The output's size in bytes, when there is one.
    uint32_t outputSize = 0;
    // What the refused file is (job/file_facts.h), where a different file could mend the
    // refusal: the ROM file for a wrong ROM, the archive's ROM entry for a wrong ROM in an
    // archive (its recorded size and CRC-32 alone when it was not unpacked), the archive
    // itself when no ROM could be taken from it, the file that could not be read.
    // file.whole.crc_known says whether file.whole.crc32 is the CRC-32 of the whole file.
    bool fileKnown = false;
    FileFacts file;
    // The label of the known copy (job/known_copies.h) that the ROM was and that was
    // turned into the original before it was patched; empty when it was none, and for
    // every outcome without an output.
    core::string knownCopy;
    // True when the file of the known copies beside the patch was damaged, or the bridge
    // of the copy the ROM matched did not make the original.
    bool copiesDamaged = false;
    // The ROM the patch is for, where the job was told it (PatchJob::expect) or read it
    // with the known copies.
    bool expectedKnown = false;
    ExpectedRom expected;
};

// True when the job made its output (and, on files, wrote it).
bool reportSucceeded(const JobReport& report);

// True for the refusals that another file could mend, whose report tells what the file
// given is: a wrong ROM (also in an archive), an archive without a ROM, with several, or
// that could not be opened (damaged, unsupported, protected by a password, one part of a
// split one), a file that could not be read.
bool reportNamesFile(JobOutcome outcome);

// Fills the facts the job holds: its outcome, the fit, the images the patch records, the
// output's size and what a refused file is. The road (job/chosen_file.h) adds the rest.
void reportJob(const PatchJob& job, JobReport& report);
