#include "web/page_job.h"

#include <cstring>

#include "core/file.h"
#include "core/memory.h"
#include "job/chosen_file.h"
#include "job/messages.h"

namespace {

// The chosen file as the page holds it: its first bytes in a block, the rest not (yet)
// given. Reads past what came, or once the file could not be read, fail.
class HeldFile : public core::archive_source {
public:
    HeldFile(const uint8_t* bytes, uint32_t received, uint64_t length, bool failed)
        : bytes(bytes), received(failed ? 0 : received), length(length) {}
    uint64_t size() const override { return length; }
    bool read(uint64_t offset, uint8_t* destination, uint32_t count) override {
        if (offset > received || count > received - offset) return false;
        if (count) memcpy(destination, bytes + offset, count);
        return true;
    }

private:
    const uint8_t* bytes;  // not owned
    uint32_t received;
    uint64_t length;
};

// The page's output is the download the script offers: placing it is leaving it in the
// job; the file's block goes as soon as the ROM is out of it.
class DownloadOutput : public JobOutput {
public:
    explicit DownloadOutput(uint8_t*& file) : file(file) {}
    // The browser saves the download in its own folder, under a name it makes safe.
    Placement reserve(const JobReport&) override { return Placement::placed; }
    void fileRead(PatchJob&) override {
        delete[] file;
        file = nullptr;
    }
    Placement place(PatchJob& job, const JobReport&, core::string*, core::write_failure*) override {
        job.releaseRom();
        return Placement::placed;
    }

private:
    uint8_t*& file;  // the page's block of the chosen file
};

}  // namespace

PageJob::PageJob()
    : patch(nullptr),
      patchLength(0),
      file(nullptr),
      fileReceived(0),
      fileFailed(false),
      running(false),
      chosenLength(0),
      progress(nullptr),
      copies(nullptr),
      copiesLength(0) {}

PageJob::~PageJob() {
    delete[] patch;
    delete[] copies;
    releaseFile();
}

uint8_t* PageJob::patchBlock(uint32_t length) {
    delete[] patch;
    patchLength = 0;
    job.takePatch(nullptr, 0);
    patch = core::allocate_zeroed(length);
    if (patch) {
        patchLength = length;
    } else {
        refuseBeforeRoad(job, JobOutcome::outOfMemory, JobStep::readPatch, report);
        finish();
    }
    return patch;
}

bool PageJob::describePatch() {
    bool whole = job.takePatch(patch, patchLength);
    patch = nullptr;
    patchLength = 0;
    if (!whole) {
        refuseBeforeRoad(job, JobOutcome::damagedPatch, JobStep::readPatch, report);
        finish();
    }
    return whole;
}

uint8_t* PageJob::copiesBlock(uint32_t length) {
    delete[] copies;
    copies = core::allocate_zeroed(length);
    copiesLength = length;
    return copies;
}

CopiesRead PageJob::takeCopies() {
    CopiesRead read = job.takeKnownCopies(copies, copiesLength);
    copies = nullptr;
    copiesLength = 0;
    const ExpectedRom* expected = job.expectedRom();
    expectedText = expected ? wordExpectedRom(*expected, Voice::page) : "";
    return read;
}

bool PageJob::begin(const char* fileName, uint64_t length, JobProgress* watcher) {
    releaseFile();
    progress = watcher;
    job.releaseOutput();
    chosenName = fileName;
    chosenLength = length;
    fileFailed = false;
    running = true;
    // Without bytes to give, or without a patch, the job ends here.
    if (length == 0 || length > core::largest_file_size || !job.patchWhole()) {
        runOnFile();
        return false;
    }
    // The module's memory only grows, and the file's block is released before the output
    // is made: made as large as the larger image, it leaves a gap the output fits in, so
    // that the memory holds two images at most, never three.
    uint32_t block = static_cast<uint32_t>(length);
    uint32_t larger = summary().a.size > summary().b.size ? summary().a.size : summary().b.size;
    if (larger <= core::largest_file_size && larger > block) block = larger;
    // The file fills the block's first part and nothing reads the rest.
    file = core::allocate(block);
    if (!file) {
        running = false;
        refuseBeforeRoad(job, JobOutcome::outOfMemory, JobStep::readRom, report);
        finish();
        return false;
    }
    fileReceived = 0;
    // The browser's reading of the file is the page's reading of the ROM: on a slow disk
    // or a large file, most of the job.
    if (progress) progress->begin(JobStage::reading, length);
    return true;
}

uint8_t* PageJob::room(uint32_t* length) {
    if (!file || fileReceived == chosenLength) return nullptr;
    *length = static_cast<uint32_t>(chosenLength) - fileReceived;
    return file + fileReceived;
}

void PageJob::filled(uint32_t length) {
    if (!file) return;
    uint32_t left = static_cast<uint32_t>(chosenLength) - fileReceived;
    fileReceived += length <= left ? length : left;
    if (progress) progress->advance(fileReceived);
}

JobOutcome PageJob::run() {
    return running ? runOnFile() : outcome();
}

JobOutcome PageJob::unreadable() {
    fileFailed = true;
    return run();
}

JobOutcome PageJob::runOnFile() {
    running = false;
    HeldFile held(file, fileReceived, chosenLength, fileFailed || fileReceived != chosenLength);
    ChosenFile chosen;
    chosen.source = &held;
    chosen.name = chosenName.data();
    chosen.held = true;
    chosen.progress = progress;
    DownloadOutput download(file);
    patchChosenFile(job, chosen, download, report);
    progress = nullptr;
    releaseFile();
    return finish();
}

JobOutcome PageJob::finish() {
    text = wordReport(report, Voice::page, job.expectedRom());
    return outcome();
}

void PageJob::releaseFile() {
    delete[] file;
    file = nullptr;
    fileReceived = 0;
}
