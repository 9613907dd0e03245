#include "app/patcher.h"

#include <chrono>
#include <cstdlib>

#include "artwork/artwork.h"
#include "core/file.h"
#include "core/file_name.h"
#include "core/string.h"
#include "job/archive_rom.h"
#include "job/file_job.h"
#include "job/messages.h"

namespace {

const char patchName[] = "zarvona.ups";

// The tests' way to make any job long without a file of hundreds of MiB: with
// ZARVONA_SLOW_SOURCE set to a number of milliseconds, the job's thread pauses that long
// for every MiB of the chosen file it takes in. Players never set it.
class SlowedProgress final : public JobProgress {
public:
    explicit SlowedProgress(uint32_t milliseconds) : perMiB(milliseconds) {}

protected:
    void moved() override {
        JobStage now = stage();
        if (now != JobStage::reading && now != JobStage::unpacking) return;
        if (now != lastStage) taken = 0;
        lastStage = now;
        uint64_t done = bytesDone();
        if (done <= taken) return;
        std::this_thread::sleep_for(std::chrono::microseconds((done - taken) * perMiB * 1000 >> 20));
        taken = done;
    }

private:
    uint64_t perMiB;
    JobStage lastStage = JobStage::starting;
    uint64_t taken = 0;
};

JobProgress* newProgress() {
    const char* asked = getenv("ZARVONA_SLOW_SOURCE");
    long milliseconds = asked ? strtol(asked, nullptr, 10) : 0;
    if (milliseconds > 0 && milliseconds <= 60000)
        return new SlowedProgress(static_cast<uint32_t>(milliseconds));
    return new JobProgress;
}

}  // namespace

bool anotherRomMayMend(const JobReport& report) {
    if (reportSucceeded(report)) return false;
    switch (report.outcome) {
    // A ROM name Windows cannot take: the ROM unpacked with another program mends it.
    case JobOutcome::unusableEntryName:
    // The file beside the archive may be its ROM, unpacked already.
    case JobOutcome::nameTaken: return true;
    case JobOutcome::unreadable: return report.failedStep != JobStep::readPatch;
    // The refusals whose report tells what the given file is, the job's own list.
    default: return reportNamesFile(report.outcome);
    }
}

Patcher::Patcher() : quit(false) {
    iconSuccess = decodeArtwork(iconSuccessText, iconSize, iconSize, ArtworkLayout::bgra);
    iconFailure = decodeArtwork(iconFailureText, iconSize, iconSize, ArtworkLayout::bgra);
    banner = decodeArtwork(bannerText, bannerWidth, bannerHeight, ArtworkLayout::bgrBottomUp);
}

Patcher::~Patcher() {
    // A job still running finishes its writing first.
    if (worker.joinable()) worker.join();
    delete[] iconSuccess;
    delete[] iconFailure;
    delete[] banner;
}

void Patcher::resolvePaths(int argc, const char* const* argv) {
    patchPath = core::full_path(argc > 0 && argv[0] ? argv[0] : "");
    // A program path that cannot be made absolute leaves no patch path rather than
    // one in some other directory.
    if (patchPath.length() > 0) {
        // For "C:\tools\patcher.exe" the name part starts at index 9; the zero written there
        // leaves "C:\tools\", to which the patch name is appended.
        uint32_t end = static_cast<uint32_t>(core::file_name_part(patchPath.data()) - patchPath.data());
        if (end > 0) patchPath[end] = 0;
        patchPath.append(patchName);
    }
    romPath = argc > 1 && argv[1] ? core::full_path(argv[1]) : core::string("");
}

bool Patcher::romPathValid() const {
    return romPathPatchable(romPath.data(), patchPath.data());
}

bool Patcher::romIsArchive() const {
    return isArchiveName(romPath.data());
}

void Patcher::chooseBackup(bool backup) {
    backupPath = backup ? backupPathOf(romPath.data()) : core::string("");
}

bool Patcher::applyPatch(core::string& message) {
    bool patched = patchFiles(patchPath.data(), romPath.data(), backupPath.data(), report);
    return takeReport(patched, message);
}

bool Patcher::startPatch() {
    if (patchRunning()) return false;
    jobPatch = patchPath;
    jobRom = romPath;
    jobBackup = backupPath;
    watched.reset(newProgress());
    ended.store(false, std::memory_order_relaxed);
    worker = std::thread([this] {
        jobPatched = patchFiles(jobPatch.data(), jobRom.data(), jobBackup.data(), jobReport, watched.get());
        ended.store(true, std::memory_order_release);
    });
    return true;
}

bool Patcher::finishPatch(core::string& message) {
    worker.join();
    report = jobReport;
    return takeReport(jobPatched, message);
}

bool Patcher::takeReport(bool patched, core::string& message) {
    writtenPath = report.placedAt;
    message = wordReport(report, Voice::window);
    return patched;
}
