#include "job/file_job.h"

#include <cstring>
#include <memory>

#include "core/file.h"
#include "core/file_name.h"
#include "core/memory.h"
#include "job/archive_rom.h"
#include "job/chosen_file.h"
#include "job/patch_job.h"

namespace {

const char backupSuffix[] = ".original";

// The output on a disk: the chosen file is read through a reader of this placement's
// own, closed before anything is written. A ROM file is replaced by the output, its
// backup first when one is asked for; an archive's ROM becomes a new file beside the
// archive, under the entry's own file name, never replacing anything.
class DiskOutput : public JobOutput {
public:
    DiskOutput(const char* romPath, const char* backupPath) : romPath(romPath), backupPath(backupPath) {}

    bool open() { return reader->open(romPath); }
    core::archive_source& source() { return readerSource; }

    Placement reserve(const JobReport& report) override {
        if (!report.archive) {
            // What an earlier job on this ROM, killed while it wrote, left beside it goes first.
            core::remove_leftover_temporaries(romPath);
            if (backupPath[0]) core::remove_leftover_temporaries(backupPath);
            target.assign(romPath);
            return Placement::placed;
        }
        // A name that would lead out of the archive's folder, or that Windows reads as
        // something else, is never written.
        const char* name = core::entry_file_name(report.entryName.data());
        if (!name) return Placement::unusableName;
        target.assign(romPath);
        target[static_cast<uint32_t>(core::file_name_part(romPath) - romPath)] = 0;
        target.append(name);
        // What an earlier job on this archive, killed while it wrote, left beside it goes.
        core::remove_leftover_temporaries(target.data());
        return core::path_taken(target.data()) ? Placement::nameTaken : Placement::placed;
    }

    void fileRead(PatchJob&) override { reader.reset(); }

    Placement place(PatchJob& job, const JobReport& report, core::string* where,
                    core::write_failure* why) override {
        if (report.archive) {
            job.releaseRom();
            // Made only under a name nothing has, also if something took it since reserve.
            switch (core::write_new_file(target.data(), job.output(), job.outputLength(), why)) {
            case core::create_result::created: break;
            case core::create_result::name_taken: return Placement::nameTaken;
            default: return Placement::outputFailed;
            }
        } else {
            // Nothing is written before the job is known to succeed: a refused job leaves the
            // ROM and an older backup (perhaps the only clean copy) exactly as they were. A
            // ROM that does not open for writing is never replaced.
            *why = core::write_refusal(romPath);
            if (*why != core::write_failure::none) return Placement::outputFailed;
            // Both files are replaced together, each in one step, once both new contents are
            // safely on the disk: a disk or a folder that refuses either leaves both as they
            // were. The backup is the ROM as it was before this run, and an older one stays
            // until the ROM is replaced.
            const core::staged_file backup = {backupPath, job.romBytes(), job.romBytesLength(), romPath};
            const core::staged_file rom = {romPath, job.output(), job.outputLength()};
            const core::staged_file both[] = {backup, rom};
            core::staged_result placed =
                backupPath[0] ? core::rewrite_files(both, 2) : core::rewrite_files(&rom, 1);
            if (!placed.written) {
                *why = placed.why;
                return backupPath[0] && placed.failed == 0 ? Placement::backupFailed
                                                           : Placement::outputFailed;
            }
            job.releaseRom();
        }
        *where = target;
        return Placement::placed;
    }

private:
    const char* romPath;
    const char* backupPath;
    std::unique_ptr<core::file_reader> reader{new core::file_reader};
    core::archive_file readerSource{*reader};
    core::string target;
};

}  // namespace

bool patchFiles(const char* patchPath, const char* romPath, const char* backupPath, JobReport& report,
                JobProgress* progress) {
    PatchJob job;
    uint32_t patchLength = 0;
    uint8_t* patch = core::read_whole_file(patchPath, &patchLength);
    if (!patch) {
        if (progress) progress->finish();
        return refuseBeforeRoad(job, JobOutcome::unreadable, JobStep::readPatch, report);
    }
    job.takePatch(patch, patchLength);
    readKnownCopies(job, knownCopiesPathOf(patchPath).data());
    DiskOutput output(romPath, backupPath);
    ChosenFile file;
    file.source = job.patchWhole() && output.open() ? &output.source() : nullptr;
    file.name = romPath;
    file.progress = progress;
    return patchChosenFile(job, file, output, report);
}

core::string knownCopiesPathOf(const char* patchPath) {
    core::string path(patchPath);
    const char* name = core::file_name_part(path.data());
    const char* dot = strrchr(name, '.');
    if (dot && dot != name) path[static_cast<uint32_t>(dot - path.data())] = 0;
    return path.append(".copies");
}

CopiesRead readKnownCopies(PatchJob& job, const char* path) {
    // Something there that does not open as a file, or is too large to be the release's
    // file, is told as damaged, unread.
    core::file_reader reader;
    if (!reader.open(path)) return job.takeKnownCopies(nullptr, core::path_taken(path) ? 1 : 0);
    if (reader.size() == 0) return job.takeKnownCopies(nullptr, 0);
    if (reader.size() > knownCopiesLargest) return job.takeKnownCopies(nullptr, 1);
    uint32_t length = static_cast<uint32_t>(reader.size());
    uint8_t* block = core::allocate(length);
    if (block && !reader.read(0, block, length)) {
        delete[] block;
        block = nullptr;
    }
    return job.takeKnownCopies(block, length);
}

core::string backupPathOf(const char* romPath) {
    core::string backup;
    if (isArchiveName(romPath)) return backup;
    return backup.assign(romPath).append(backupSuffix);
}

bool romPathPatchable(const char* romPath, const char* patchPath) {
    return romPath[0] && core::file_exists(romPath) && strcmp(romPath, patchPath) != 0;
}
