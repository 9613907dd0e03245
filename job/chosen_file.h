#pragma once

#include <cstdint>

#include "archive/archive.h"
#include "core/string.h"
#include "job/job_progress.h"
#include "job/job_report.h"
#include "job/patch_job.h"

// The one road from the file a player chose to the output placed: every front end hands
// the job its file and a way to place the output, and nothing else. The road tells the
// kind of the file, opens an archive, chooses and takes its ROM, reads a ROM through the
// job's intake, tells what a refused file is, applies the patch and fills the report.

// The file the player chose.
struct ChosenFile {
    // Its bytes, the caller's, read only during patchChosenFile; null when the file could
    // not be opened.
    core::archive_source* source = nullptr;
    // Its name (UTF-8), alone or with its folders: its ending says whether it is an
    // archive, and of which kind.
    const char* name = "";
    // True when its bytes are in memory, so that reading them all once more is cheap: an
    // archive the job could not take a ROM from is then told with its CRC-32. A block
    // holds at most core::largest_file_size bytes: a longer held file has none of them
    // there, and is refused unread (an archive as one this reader does not read).
    bool held = false;
    // Where the job reports how far it is and is asked to stop (job/job_progress.h); not
    // owned, null for none. Finished whenever patchChosenFile returns.
    JobProgress* progress = nullptr;
};

// What placing the output, or making ready to, found.
enum class Placement : uint32_t {
    placed,        // done: the road goes on
    unusableName,  // the archive entry's name cannot be a file's name here
    nameTaken,     // a file of the output's name exists where it would go
    backupFailed,  // the backup of the ROM could not be written
    outputFailed,  // the output could not be written
};

// Where a front end puts the output: a file beside the ROM or the archive, a download,
// nowhere. The road calls each step at most once per job, in this order.
class JobOutput {
public:
    virtual ~JobOutput() = default;
    // The output's name is known (report.outputName, and report.entryName for an archive's
    // ROM): called before a byte of an archive's entry is unpacked, and before a ROM file
    // is read. Anything but placed ends the job, nothing having been written.
    virtual Placement reserve(const JobReport& report) = 0;
    // The ROM is in the job (job.romBytes()) and the chosen file is read: its source is
    // no longer read from, and may go.
    virtual void fileRead(PatchJob& job) = 0;
    // Places the output (job.output(), with job.romBytes() the ROM as it came, which may
    // be released once no longer needed). *where receives the path the output went to,
    // when it went to one; for backupFailed or outputFailed, *why receives why that file
    // could not be written, as the system said (it stays none where no system call said).
    virtual Placement place(PatchJob& job, const JobReport& report, core::string* where,
                            core::write_failure* why) = 0;
};

// Runs job, which has been given the patch (PatchJob::takePatch, perhaps a damaged one),
// on file, placing its output through output. report receives everything the job found
// (job/job_report.h). True only when the output was made and placed. A cancel asked
// through file.progress ends the job with cancelled at the next safe point before
// output.place, nothing placed; once place has been called the job is not stopped.
bool patchChosenFile(PatchJob& job, const ChosenFile& file, JobOutput& output, JobReport& report);

// What the chosen file is (job/file_facts.h), told as the road tells a file it refuses:
// from its first bytes read through its source and, when it is at most 256 MiB long, its
// CRC-32, read a part at a time; a GBA ROM compared with expected when that is not null.
// For a front end that describes a file without patching it (zarvona-ups info).
// file.source must not be null; a source that cannot be read gives the facts of its size.
FileFacts tellChosenFile(const ChosenFile& file, const ExpectedRom* expected);

// Ends a job before the road for a reason of the front end's own (the patch could not be
// read, no memory for the chosen file) at step: report receives what the job holds.
// Returns false.
bool refuseBeforeRoad(PatchJob& job, JobOutcome why, JobStep step, JobReport& report);
