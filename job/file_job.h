#pragma once

#include "core/file.h"
#include "job/job_progress.h"
#include "job/job_report.h"
#include "job/known_copies.h"
#include "job/patch_job.h"

// The patch job on files on a disk, as the patcher program and zarvona-ups run it: the
// patch file at patchPath applied to the ROM file at romPath (UTF-8 paths). report
// receives what happened (job/job_report.h; job/messages.h words it), report.placedAt
// the path of the file the job wrote, empty when it wrote none. True only when that file
// holds the patched image. The job's road is job/chosen_file.h; this is its placement on
// a disk.
//
// Nothing is written before the patched image is made, every checksum has matched and
// the ROM file is known to be writable: only then are the backup (at backupPath, when it
// is not empty) and the ROM written, together (core::rewrite_files): both new contents
// are complete and verified on the disk before either replaces its file, each in one
// step, and an older backup is kept until the ROM is replaced. A refused job, and one
// that could not write either file, leaves both exactly as they were; report.writeFailure
// then says why the system refused.
//
// A job killed while it wrote may leave a temporary file beside the ROM, the backup or
// the archive (core::rewrite_file); the next job on the same path removes it first
// (core::remove_leftover_temporaries), and nothing else.
//
// An archive (of a kind core::archive_kinds lists) is never written: the ROM is the one
// entry in it whose name and recorded size and CRC-32 make it the patch's original or
// patched image (or, when none does, the one ROM entry that is a trimmed or over-dumped
// copy of one), and its patched image becomes a new file beside the archive under the
// entry's own file name. Nothing of that name is ever replaced, and on false nothing is
// left of the job. backupPath is not used.
//
// The known copies (job/known_copies.h) are read from knownCopiesPathOf(patchPath) when
// that file is there: a ROM that is one of them is turned into the original first, and
// the backup holds the ROM as it was.
// progress, when not null, follows the job and may stop it (job/chosen_file.h): a job
// cancelled before the writing began has written nothing and changed nothing.
bool patchFiles(const char* patchPath, const char* romPath, const char* backupPath, JobReport& report,
                JobProgress* progress = nullptr);

// The path of the file of the known copies beside the patch at patchPath (UTF-8): the
// patch's path with its ending replaced by ".copies" ("zarvona.ups" gives
// "zarvona.copies").
core::string knownCopiesPathOf(const char* patchPath);

// Gives job the file of the known copies at path: none when there is no file there or
// an empty one; damaged when it cannot be read or is larger than such a file can be
// (nothing of it is read then).
CopiesRead readKnownCopies(PatchJob& job, const char* path);

// The path of the backup of the ROM at romPath (UTF-8): romPath followed by ".original";
// empty for an archive, which is the backup itself.
core::string backupPathOf(const char* romPath);

// True when the file at romPath (UTF-8) may be given to the job with the patch at
// patchPath: the path is not empty, the file opens for reading and it is not the patch.
bool romPathPatchable(const char* romPath, const char* patchPath);
