#include "web/page_job.h"

#include <memory>

#include "core/file.h"
#include "core/file_name.h"
#include "core/memory.h"
#include "job/archive_rom.h"
#include "job/messages.h"
#include "patch/crc32.h"

PageJob::PageJob()
    : patch(nullptr),
      patchLength(0),
      intake(job, 0),
      archive(nullptr),
      archiveLength(0),
      archiveReceived(0),
      chosenKind(nullptr),
      chosenLength(0),
      expectedKnown(false) {}

PageJob::~PageJob() {
    delete[] patch;
    releaseArchive();
}

uint8_t* PageJob::patchBlock(uint32_t length) {
    delete[] patch;
    patchLength = 0;
    job.takePatch(nullptr, 0);
    patch = core::allocate_zeroed(length);
    if (patch) {
        patchLength = length;
    } else {
        job.refuse(JobOutcome::outOfMemory);
        finish();
    }
    return patch;
}

bool PageJob::describePatch() {
    bool whole = job.takePatch(patch, patchLength);
    patch = nullptr;
    patchLength = 0;
    if (!whole) finish();
    return whole;
}

bool PageJob::expectRom(const char* text) {
    if (!parseExpectedRom(text, &expected)) return false;
    expectedKnown = true;
    job.expect(expected);
    expectedText = wordExpectedRom(expected, Voice::page);
    return true;
}

bool PageJob::begin(const char* fileName, uint64_t length) {
    releaseArchive();
    job.releaseOutput();
    entryName = "";
    chosenName = fileName;
    chosenKind = core::archive_kind_named(fileName);
    chosenLength = length;
    if (!chosenKind) {
        intake = RomIntake(job, length);
        if (intake.begun()) return true;
        finish();
        return false;
    }
    if (!job.patchWhole()) {
        job.refuse(JobOutcome::damagedPatch);
        finish();
        return false;
    }
    if (length > core::largest_file_size) {
        job.refuse(JobOutcome::unsupportedArchive);
        finish();
        return false;
    }
    // The module's memory only grows, and an archive's block is released before the
    // output is made: made as large as the larger image, it leaves a gap the output fits
    // in, so that the memory holds two images at most, never three.
    uint32_t block = static_cast<uint32_t>(length);
    uint32_t larger = summary().size_a > summary().size_b ? summary().size_a : summary().size_b;
    if (larger <= core::largest_file_size && larger > block) block = larger;
    // The file fills the block's first part and nothing reads the rest.
    archive = core::allocate(block ? block : 1);
    if (!archive) {
        job.refuse(JobOutcome::outOfMemory);
        finish();
        return false;
    }
    archiveLength = static_cast<uint32_t>(length);
    archiveReceived = 0;
    return true;
}

uint8_t* PageJob::room(uint32_t* length) {
    if (!chosenKind) return intake.room(length);
    if (!archive || archiveReceived == archiveLength) return nullptr;
    *length = archiveLength - archiveReceived;
    return archive + archiveReceived;
}

void PageJob::filled(uint32_t length) {
    if (!chosenKind) {
        intake.filled(length);
    } else if (archive) {
        archiveReceived +=
            length <= archiveLength - archiveReceived ? length : archiveLength - archiveReceived;
    }
}

JobOutcome PageJob::run() {
    if (chosenKind) return runArchive();
    name = chosenName;
    job.apply();
    job.releaseRom();
    return finish();
}

JobOutcome PageJob::unreadable() {
    releaseArchive();
    job.refuse(JobOutcome::unreadable);
    job.recogniseStart(nullptr, 0, chosenLength);
    return finish();
}

// The archive's central directory tells which entry is the ROM before anything is
// unpacked (when no entry is an image as it is, the ROM entries are unpacked one at a
// time to find the one copy); the ROM comes out whole, and the archive's bytes go before
// the patch is applied: the job holds the archive and the ROM, then the ROM and the output.
JobOutcome PageJob::runArchive() {
    // Without a block, begin has already decided; a file that gave fewer bytes than it
    // said could not be read.
    if (!archive) return outcome();
    if (archiveReceived != archiveLength) return unreadable();
    {
        core::archive_memory source(archive, archiveLength);
        std::unique_ptr<core::archive> contents(chosenKind->make());
        core::archive_result opened =
            contents ? core::open_archive(*contents, source, *chosenKind, chosenName.data())
                     : core::archive_result::out_of_memory;
        uint32_t index = 0;
        if (opened != core::archive_result::ok) {
            job.refuse(archiveOutcome(opened));
            recogniseArchive();
        } else if (!job.chooseArchiveRom(*contents, &index)) {
            // Without a ROM entry's facts, the archive's own.
            if (!job.refusedFile()) recogniseArchive();
        } else {
            // The browser saves the download in its own folder, under a name it makes safe.
            entryName = contents->entry(index).name;
            name = core::file_name_part(entryName.data());
            // An entry it could not take out: the archive's own facts.
            if (!job.takeArchiveRom(*contents, index) && !job.refusedFile()) recogniseArchive();
        }
    }
    bool taken = job.romBytes() != nullptr;
    releaseArchive();
    if (taken) {
        job.apply();
        job.releaseRom();
    }
    return finish();
}

JobOutcome PageJob::finish() {
    if (!jobHasOutput(outcome())) name = "";
    report = JobReport();
    reportJob(job, report);
    report.givenSize = chosenLength;
    report.archive = chosenKind;
    report.entryName = entryName;
    report.entryFileName = core::file_name_part(entryName.data());
    report.written = name;
    text = wordReport(report, Voice::page, expectedKnown ? &expected : nullptr);
    return outcome();
}

// The page holds the whole archive: what it is comes with its CRC-32.
void PageJob::recogniseArchive() {
    job.recogniseStart(archive, archiveLength, archiveLength, true, patch::crc32(archive, archiveLength));
}

void PageJob::releaseArchive() {
    delete[] archive;
    archive = nullptr;
    archiveLength = 0;
    archiveReceived = 0;
}
