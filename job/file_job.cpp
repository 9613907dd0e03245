#include "job/file_job.h"

#include <cstring>
#include <memory>

#include "core/file.h"
#include "core/file_name.h"
#include "job/archive_rom.h"
#include "job/patch_job.h"

namespace {

const char backupSuffix[] = ".original";

// Ends the report at step with the job's outcome. Returns false.
bool stopped(const PatchJob& job, JobStep step, JobReport& report) {
    reportJob(job, report);
    report.failedStep = step;
    return false;
}

// Ends the job at step for a reason of this front end's own. Returns false.
bool refused(PatchJob& job, JobOutcome why, JobStep step, JobReport& report) {
    job.refuse(why);
    return stopped(job, step, report);
}

// The length of the folder part of a path, its last separator included; 0 when it
// has none.
uint32_t folderLength(const char* path) {
    return static_cast<uint32_t>(core::file_name_part(path) - path);
}

// How much of a file the job did not read is read to tell what it is: every kind but a
// Super Nintendo ROM is told by its first 512 bytes, and no such ROM is refused unread
// (none is near 2 GiB) or is an archive the job could not open. On the stack: no block.
constexpr uint32_t unreadStart = 512;

// Reads the ROM file into the job, as far as the job wants it. False with the job's
// refusal.
bool readRom(PatchJob& job, const char* romPath, JobReport& report) {
    core::file_reader file;
    if (!file.open(romPath)) return job.refuse(JobOutcome::unreadable);
    report.givenSize = file.size();
    core::archive_file source(file);
    if (takeRom(job, source)) return true;
    // A file refused before a byte was read, or one that could not be read whole.
    const FileFacts* facts = job.refusedFile();
    if (job.outcome() == JobOutcome::unreadable) job.recogniseStart(nullptr, 0, file.size());
    if (job.outcome() == JobOutcome::wrongRom && facts && facts->looked == 0 && file.size() > 0) {
        recogniseUnread(job, file);
    }
    return false;
}

// Ends the report with a file that could not be written at step, and why. Returns false.
bool unwritable(JobStep step, core::write_failure why, JobReport& report) {
    report.outcome = JobOutcome::unwritable;
    report.failedStep = step;
    report.writeFailure = why;
    return false;
}

// Only the archive's directory is read before its ROM entry is known by the sizes and
// checksums the patch records; then only that entry's data. When no entry is an image
// as it is, the records tell which entry is a copy, and only that one is unpacked. The
// job holds the patch and the ROM, then the ROM and the output.
bool patchArchive(PatchJob& job, const char* archivePath, JobReport& report) {
    core::string target;
    report.archive = core::archive_kind_named(archivePath);
    {
        core::file_reader file;
        if (!file.open(archivePath)) return refused(job, JobOutcome::unreadable, JobStep::readRom, report);
        report.givenSize = file.size();
        core::archive_file source(file);
        std::unique_ptr<core::archive> archive(report.archive->make());
        if (!archive) return refused(job, JobOutcome::outOfMemory, JobStep::readRom, report);
        core::archive_result opened = core::open_archive(*archive, source, *report.archive, archivePath);
        if (opened != core::archive_result::ok) {
            job.refuse(archiveOutcome(opened));
            recogniseUnread(job, file);
            return stopped(job, JobStep::readRom, report);
        }
        uint32_t index = 0;
        if (!job.chooseArchiveRom(*archive, &index)) {
            // Without a ROM entry's facts, the archive's own.
            if (!job.refusedFile()) recogniseUnread(job, file);
            return stopped(job, JobStep::chooseRom, report);
        }
        report.entryName = archive->entry(index).name;
        // A name that would lead out of the archive's folder, or that Windows reads as
        // something else, is never written.
        const char* name = core::entry_file_name(report.entryName.data());
        if (!name) return refused(job, JobOutcome::unusableEntryName, JobStep::chooseRom, report);
        report.entryFileName = name;
        target.assign(archivePath);
        target[folderLength(target.data())] = 0;
        target.append(report.entryFileName);
        // What an earlier job on this archive, killed while it wrote, left beside it goes.
        core::remove_leftover_temporaries(target.data());
        if (core::path_taken(target.data())) {
            return refused(job, JobOutcome::nameTaken, JobStep::writeOutput, report);
        }
        if (!job.takeArchiveRom(*archive, index)) {
            if (!job.refusedFile()) recogniseUnread(job, file);
            return stopped(job, JobStep::chooseRom, report);
        }
    }
    if (!job.apply()) return stopped(job, JobStep::patch, report);
    job.releaseRom();
    reportJob(job, report);

    // Made only under a name nothing has, also if something took it since the test above.
    core::write_failure why = core::write_failure::none;
    switch (core::write_new_file(target.data(), job.output(), job.outputLength(), &why)) {
    case core::create_result::created: report.written = target; return true;
    case core::create_result::name_taken: report.outcome = JobOutcome::nameTaken; break;
    default: return unwritable(JobStep::writeOutput, why, report);
    }
    report.failedStep = JobStep::writeOutput;
    return false;
}

}  // namespace

void recogniseUnread(PatchJob& job, core::file_reader& file) {
    uint8_t start[unreadStart];
    uint32_t length = file.size() < unreadStart ? static_cast<uint32_t>(file.size()) : unreadStart;
    if (!file.read(0, start, length)) length = 0;
    job.recogniseStart(start, length, file.size());
}

bool patchFiles(const char* patchPath, const char* romPath, const char* backupPath, JobReport& report) {
    report = JobReport();
    PatchJob job;
    uint32_t patchLength = 0;
    uint8_t* patch = core::read_whole_file(patchPath, &patchLength);
    if (!patch) return refused(job, JobOutcome::unreadable, JobStep::readPatch, report);
    if (!job.takePatch(patch, patchLength)) return stopped(job, JobStep::readPatch, report);
    if (isArchiveName(romPath)) return patchArchive(job, romPath, report);
    // What an earlier job on this ROM, killed while it wrote, left beside it goes first.
    core::remove_leftover_temporaries(romPath);
    if (backupPath[0]) core::remove_leftover_temporaries(backupPath);

    // Nothing is written before the job is known to succeed: a refused job leaves the ROM
    // and an older backup (perhaps the only clean copy) exactly as they were.
    if (!readRom(job, romPath, report)) return stopped(job, JobStep::readRom, report);
    if (!job.apply()) return stopped(job, JobStep::patch, report);
    if (job.fit() == RomFit::exact) {
        // The engine has checked the ROM against the image it is.
        bool wasOriginal = job.outcome() == JobOutcome::translated;
        report.givenCrc32 = wasOriginal ? job.recorded().checksum_a : job.recorded().checksum_b;
        report.givenCrcKnown = true;
    }
    reportJob(job, report);
    // A ROM that does not open for writing is never replaced.
    core::write_failure refusal = core::write_refusal(romPath);
    if (refusal != core::write_failure::none) return unwritable(JobStep::writeOutput, refusal, report);
    // Both files are replaced together, each in one step, once both new contents are
    // safely on the disk: a disk or a folder that refuses either leaves both as they
    // were. The backup is the ROM as it was before this run, and an older one stays
    // until the ROM is replaced.
    const core::staged_file backup = {backupPath, job.romBytes(), job.romBytesLength(), romPath};
    const core::staged_file rom = {romPath, job.output(), job.outputLength()};
    const core::staged_file both[] = {backup, rom};
    core::staged_result placed = backupPath[0] ? core::rewrite_files(both, 2) : core::rewrite_files(&rom, 1);
    if (!placed.written) {
        bool backupFailed = backupPath[0] && placed.failed == 0;
        return unwritable(backupFailed ? JobStep::writeBackup : JobStep::writeOutput, placed.why, report);
    }
    job.releaseRom();
    report.written = romPath;
    return true;
}

core::string backupPathOf(const char* romPath) {
    core::string backup;
    if (isArchiveName(romPath)) return backup;
    return backup.assign(romPath).append(backupSuffix);
}

bool romPathPatchable(const char* romPath, const char* patchPath) {
    return romPath[0] && core::file_exists(romPath) && strcmp(romPath, patchPath) != 0;
}
