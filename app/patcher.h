#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/string.h"
#include "job/job_progress.h"
#include "job/job_report.h"

// True when choosing a different file could mend what the job refused: another ROM,
// another archive or the ROM unpacked from one. False when it made its output, and for
// what no other file mends (the patch, the memory, a file that could not be written).
bool anotherRomMayMend(const JobReport& report);

// The application-wide record: the quit flag, the three paths, the decoded artwork and
// the patch job on the files they name. Paths are zero-terminated UTF-8; an empty text
// means none.
class Patcher {
public:
    // Decodes the artwork: the success icon, the failure icon, then the banner.
    Patcher();
    ~Patcher();
    Patcher(const Patcher&) = delete;
    Patcher& operator=(const Patcher&) = delete;

    // Sets patchPath to "zarvona.ups" in the directory that argument 0 names, made
    // absolute against the current directory, and romPath to the absolute form of
    // argument 1 when there is one. A path that cannot be made absolute stays empty.
    void resolvePaths(int argc, const char* const* argv);

    // True when romPath is not empty, opens for reading and is not the patch file.
    bool romPathValid() const;

    // True when romPath names an archive (its name ends as one of core::archive_kinds).
    bool romIsArchive() const;

    // With backup, backupPath becomes romPath followed by ".original"; otherwise, and
    // for an archive, which is the backup itself, empty.
    void chooseBackup(bool backup);

    // Applies the patch file to the ROM file (patchFiles, job/file_job.h, which tells
    // what is written when): report holds what happened, message receives it in the
    // window's words (job/messages.h). True only when the ROM file, or the new file
    // beside an archive, now holds the patched image.
    bool applyPatch(core::string& message);

    // The same job on a thread of its own, so that the windows keep answering: it runs on
    // copies of the three paths as they are now and a report of its own, which nothing
    // else touches until finishPatch has joined the thread; progress() is the one datum
    // both threads use while it runs (atomics). False when a job runs already.
    bool startPatch();
    // True from startPatch until finishPatch.
    bool patchRunning() const { return worker.joinable(); }
    // True once the running job's thread has done all it does: finishPatch then waits for
    // nothing.
    bool patchEnded() const { return ended.load(std::memory_order_acquire); }
    // How far the running (or last) job is; cancel() on it stops the job before it writes.
    JobProgress& progress() { return *watched; }
    // Waits for the job's thread to end, then takes its report as applyPatch does.
    bool finishPatch(core::string& message);

    bool quit;
    core::string patchPath;
    core::string romPath;
    core::string backupPath;
    // The file the last job wrote (the ROM file, or the new file beside an archive);
    // empty when it wrote none.
    core::string writtenPath;
    // What the last job did.
    JobReport report;
    // The pictures in the pixel-buffer layout (blue, green, red, alpha; rows top down),
    // owned here: 32 x 32 icons for success and failure, the 400 x 100 banner. Null only
    // when the memory for one could not be had.
    uint8_t* iconSuccess;
    uint8_t* iconFailure;
    uint8_t* banner;

private:
    bool takeReport(bool patched, core::string& message);

    std::unique_ptr<JobProgress> watched{new JobProgress};
    std::thread worker;
    std::atomic<bool> ended{false};
    // The running job's own: written by its thread only, read after the join.
    core::string jobPatch, jobRom, jobBackup;
    JobReport jobReport;
    bool jobPatched = false;
};
