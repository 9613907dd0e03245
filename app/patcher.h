#pragma once

#include <cstdint>

#include "core/string.h"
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
};
