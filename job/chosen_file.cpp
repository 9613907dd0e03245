#include "job/chosen_file.h"

#include <memory>

#include "core/file.h"
#include "core/file_name.h"
#include "core/memory.h"
#include "core/string.h"
#include "job/archive_rom.h"
#include "patch/crc32.h"

namespace {

// How much of a file the job did not read is read to tell what it is, when it is not
// held: every kind but a Super Nintendo ROM is told by its first 512 bytes, and no such
// ROM is refused unread (none is near 2 GiB) or is an archive the job could not open.
// On the stack: no block.
constexpr uint32_t unreadStart = 512;

// A refused file of at most this many bytes is read once more for its CRC-32, which the
// player compares with a list of good dumps, a part of at most crcPart bytes at a time:
// bounded work for any file a player picks by mistake.
constexpr uint64_t crcLimit = uint64_t{256} << 20;
constexpr uint32_t crcPart = 64 << 10;

// Ends the report at step with the job's outcome. Returns false.
bool stopped(const PatchJob& job, JobStep step, JobReport& report) {
    reportJob(job, report);
    report.failedStep = step;
    return false;
}

// Ends the job at step for a reason of the road's own. Returns false.
bool refused(PatchJob& job, JobOutcome why, JobStep step, JobReport& report) {
    job.refuse(why);
    return stopped(job, step, report);
}

// The CRC-32 of every byte of source, read through block (of length bytes) a part at a
// time; false when a part could not be read.
bool crcOf(core::archive_source& source, uint8_t* block, uint32_t length, uint32_t* crc) {
    uint32_t sum = 0;
    for (uint64_t at = 0, size = source.size(); at < size;) {
        uint32_t part = size - at < length ? static_cast<uint32_t>(size - at) : length;
        if (!source.read(at, block, part)) return false;
        sum = patch::crc32(block, part, sum);
        at += part;
    }
    *crc = sum;
    return true;
}

// Tells job what the chosen file is when it refused it without all its bytes (unread, read
// in part, or an archive it could not take a ROM from), from its first bytes read through
// its source: as many as recognition uses when it is held, its first 64 KiB when it is
// at most crcLimit long, its first 512 bytes otherwise (or without the block for more);
// and its CRC-32, read a part at a time, when it is at most crcLimit long. By its size
// alone when none can be read.
void recogniseChosen(PatchJob& job, const ChosenFile& file) {
    core::archive_source& source = *file.source;
    const uint64_t size = source.size();
    const bool crcWanted = size <= crcLimit;
    const uint32_t blockLength = file.held ? fileFactsWanted : crcWanted ? crcPart : 0;
    std::unique_ptr<uint8_t[]> block(blockLength ? core::allocate(blockLength) : nullptr);
    uint8_t stack[unreadStart];
    uint8_t* start = block ? block.get() : stack;
    const uint32_t wanted = block ? blockLength : unreadStart;
    uint32_t length = size < wanted ? static_cast<uint32_t>(size) : wanted;
    if (!source.read(0, start, length)) {
        job.recogniseStart(nullptr, 0, size);
        return;
    }
    uint32_t crc = 0;
    bool crcKnown = block && crcWanted && crcOf(source, block.get(), crcPart, &crc);
    // The CRC-32's pass has gone over the block: the start is read again.
    if (crcKnown && size > crcPart && !source.read(0, start, length)) crcKnown = false;
    job.recogniseStart(start, length, size, crcKnown, crc);
}

// Whether the job ended without the file's facts: then its own are told, but for an
// archive whose several ROM entries are all wrong, where the archive's are no ROM's.
bool stoppedTellingFile(PatchJob& job, const ChosenFile& file, JobStep step, JobReport& report) {
    if (!job.refusedFile() && job.outcome() != JobOutcome::wrongArchiveRom) recogniseChosen(job, file);
    return stopped(job, step, report);
}

// The job's outcome for what a placement found.
JobOutcome placementOutcome(Placement result) {
    switch (result) {
    case Placement::unusableName: return JobOutcome::unusableEntryName;
    case Placement::nameTaken: return JobOutcome::nameTaken;
    default: return JobOutcome::unwritable;
    }
}

// The output's name is reserved, or the job ends before a byte of the ROM is taken: an
// entry's name that cannot be a file's here is the archive's fault, found in choosing.
bool reserved(PatchJob& job, JobOutput& output, JobReport& report) {
    Placement result = output.reserve(report);
    if (result == Placement::placed) return true;
    JobOutcome why = placementOutcome(result);
    return refused(job, why, why == JobOutcome::unusableEntryName ? JobStep::chooseRom : JobStep::writeOutput,
                   report);
}

// The ROM file itself: read through the job's intake as far as the job wants it.
bool takeRomFile(PatchJob& job, const ChosenFile& file, JobOutput& output, JobReport& report) {
    report.outputName = core::file_name_part(file.name);
    if (!reserved(job, output, report)) return false;
    if (takeRom(job, *file.source)) return true;
    // A file refused before a byte was read, or one that could not be read whole.
    const FileFacts* facts = job.refusedFile();
    if (job.outcome() == JobOutcome::unreadable) job.recogniseStart(nullptr, 0, file.source->size());
    // One unread, or read in part (longer than the images), is read again for its CRC-32.
    const uint64_t size = file.source->size();
    if (job.outcome() == JobOutcome::wrongRom && facts && size > 0 &&
        (facts->looked == 0 || (!facts->whole.crc_known && size <= crcLimit))) {
        recogniseChosen(job, file);
    }
    return stopped(job, JobStep::readRom, report);
}

// Only the archive's directory is read before its ROM entry is known by the sizes and
// checksums the patch records; then only that entry's data (when no entry is an image as
// it is, the records tell which entry is a copy, and only that one is unpacked). The
// archive's reader goes before the patch is applied: the job holds the patch and the ROM,
// then the ROM and the output.
bool takeArchiveRom(PatchJob& job, const ChosenFile& file, const core::archive_kind& kind, JobOutput& output,
                    JobReport& report) {
    report.archive = &kind;
    if (file.held && file.source->size() > core::largest_file_size)
        return refused(job, JobOutcome::unsupportedArchive, JobStep::readRom, report);
    std::unique_ptr<core::archive> archive(kind.make());
    if (!archive) return refused(job, JobOutcome::outOfMemory, JobStep::readRom, report);
    core::archive_result opened = core::open_archive(*archive, *file.source, kind, file.name);
    if (opened != core::archive_result::ok) {
        job.refuse(archiveOutcome(opened));
        recogniseChosen(job, file);
        return stopped(job, JobStep::readRom, report);
    }
    uint32_t index = 0;
    if (!job.chooseArchiveRom(*archive, &index))
        return stoppedTellingFile(job, file, JobStep::chooseRom, report);
    report.entryName = archive->entry(index).name;
    report.outputName = core::file_name_part(report.entryName.data());
    if (!reserved(job, output, report)) return false;
    if (!job.takeArchiveRom(*archive, index))
        return stoppedTellingFile(job, file, JobStep::chooseRom, report);
    return true;
}

// The kind of archive the chosen file is, or null for a ROM: the one its name ends as.
// A file named as a ROM is one, whatever its bytes (a refused one is told that it is an
// archive under a ROM's name); a file named as neither is one by its first bytes.
const core::archive_kind* chosenKind(const ChosenFile& file) {
    if (const core::archive_kind* named = core::archive_kind_named(file.name)) return named;
    if (isRomFileName(file.name)) return nullptr;
    uint8_t start[core::longest_archive_signature];
    uint64_t size = file.source->size();
    uint32_t length = size < sizeof start ? static_cast<uint32_t>(size) : sizeof start;
    return file.source->read(0, start, length) ? core::archive_kind_of(start, length) : nullptr;
}

// Whenever the road ends, its progress is whole.
struct ProgressEnd {
    JobProgress* progress;
    ~ProgressEnd() {
        if (progress) progress->finish();
    }
};

// True when the player asked the job to stop: it ends here as cancelled.
bool cancelledAt(PatchJob& job, JobStep step, JobReport& report) {
    if (!job.cancelRequested()) return false;
    refused(job, JobOutcome::cancelled, step, report);
    return true;
}

}  // namespace

bool patchChosenFile(PatchJob& job, const ChosenFile& file, JobOutput& output, JobReport& report) {
    report = JobReport();
    job.follow(file.progress);
    ProgressEnd end{file.progress};
    if (!job.patchWhole()) return refused(job, JobOutcome::damagedPatch, JobStep::readPatch, report);
    if (!file.source) {
        report.archive = core::archive_kind_named(file.name);
        return refused(job, JobOutcome::unreadable, JobStep::readRom, report);
    }
    report.given.size = file.source->size();
    report.given.size_known = true;
    if (cancelledAt(job, JobStep::readRom, report)) return false;
    const core::archive_kind* kind = chosenKind(file);
    bool taken =
        kind ? takeArchiveRom(job, file, *kind, output, report) : takeRomFile(job, file, output, report);
    if (!taken) return false;
    output.fileRead(job);
    if (cancelledAt(job, JobStep::patch, report)) return false;
    if (file.progress) file.progress->begin(JobStage::patching, 0);
    if (!job.apply()) return stopped(job, JobStep::patch, report);
    // The last moment to stop: from here the output is placed whole.
    if (cancelledAt(job, JobStep::patch, report)) {
        job.releaseOutput();
        return false;
    }
    if (file.progress) file.progress->begin(JobStage::writing, 0);
    if (!kind && job.fit() == RomFit::exact) {
        // The engine has checked the ROM against the image it is.
        bool wasOriginal = job.outcome() == JobOutcome::translated;
        report.given.crc32 = job.bridgedCopy() ? job.bridgedCopy()->crc
                             : wasOriginal     ? job.recorded().a.crc32
                                               : job.recorded().b.crc32;
        report.given.crc_known = true;
    }
    reportJob(job, report);
    core::string where;
    core::write_failure why = core::write_failure::none;
    Placement result = output.place(job, report, &where, &why);
    if (result == Placement::placed) {
        report.placedAt = where;
        return true;
    }
    // The output was made: the report keeps its facts and says where it could not go.
    report.outcome = placementOutcome(result);
    report.failedStep = result == Placement::backupFailed ? JobStep::writeBackup : JobStep::writeOutput;
    report.writeFailure = why;
    return false;
}

FileFacts tellChosenFile(const ChosenFile& file, const ExpectedRom* expected) {
    PatchJob job;
    if (expected) job.expect(*expected);
    recogniseChosen(job, file);
    return *job.refusedFile();
}

bool refuseBeforeRoad(PatchJob& job, JobOutcome why, JobStep step, JobReport& report) {
    report = JobReport();
    return refused(job, why, step, report);
}
