#include "job/patch_job.h"

#include "core/file.h"
#include "core/memory.h"
#include "job/archive_rom.h"
#include "patch/crc32.h"

bool jobHasOutput(JobOutcome outcome) {
    return outcome == JobOutcome::translated || outcome == JobOutcome::original;
}

JobOutcome archiveOutcome(core::zip_result result) {
    if (result == core::zip_result::out_of_memory) return JobOutcome::outOfMemory;
    if (result == core::zip_result::unreadable) return JobOutcome::unreadable;
    return core::zip_unsupported(result) ? JobOutcome::unsupportedArchive : JobOutcome::damagedArchive;
}

namespace {

// Hands an archive entry's bytes to the job as the ROM's, beginning the ROM only when
// the archive has checked the entry and its first bytes come.
class RomSink : public core::zip_sink {
public:
    RomSink(PatchJob& job, uint32_t length) : job(job), length(length) {}
    uint8_t* room(uint32_t* count) override {
        if (!begun()) return nullptr;
        return job.romRoom(count);
    }
    void filled(uint32_t count) override { job.romFilled(count); }
    // False when the job refused the ROM.
    bool begun() {
        if (!started) {
            started = true;
            accepted = job.beginRom(length);
        }
        return accepted;
    }

private:
    PatchJob& job;
    uint32_t length;
    bool started = false;
    bool accepted = false;
};

}  // namespace

PatchJob::PatchJob()
    : patch(nullptr),
      patchLength(0),
      whole(false),
      rom(nullptr),
      romLength(0),
      romReceived(0),
      out(nullptr),
      outLength(0),
      result(JobOutcome::damagedPatch) {}

PatchJob::~PatchJob() {
    delete[] patch;
    releaseRom();
    releaseOutput();
}

bool PatchJob::takePatch(uint8_t* block, uint32_t length) {
    delete[] patch;
    releaseRom();
    releaseOutput();
    patch = block;
    patchLength = block ? length : 0;
    // A patch whose own checksum fails is damaged whatever ROM it meets: it is refused
    // before the ROM is read, rather than blamed on the ROM when it spoils the output.
    // So is one that declares an image no file can hold.
    whole = block && patch::ups().describe(patch, patchLength, &summary) == patch::ups_result::success &&
            summary.size_a <= core::largest_file_size && summary.size_b <= core::largest_file_size;
    return whole || finish(JobOutcome::damagedPatch);
}

bool PatchJob::beginRom(uint64_t length) {
    releaseRom();
    releaseOutput();
    if (!whole) return finish(JobOutcome::damagedPatch);
    // A ROM of neither recorded size is refused as the engine would refuse it, without
    // reading a file that may be far larger than any ROM.
    if (length != summary.size_a && length != summary.size_b) return finish(JobOutcome::wrongRom);
    uint32_t size = static_cast<uint32_t>(length);
    rom = core::allocate_zeroed(size);
    if (!rom) return finish(JobOutcome::outOfMemory);
    romLength = size;
    romReceived = 0;
    return true;
}

uint8_t* PatchJob::romRoom(uint32_t* length) {
    if (!rom || romReceived == romLength) return nullptr;
    *length = romLength - romReceived;
    return rom + romReceived;
}

void PatchJob::romFilled(uint32_t length) {
    romReceived += length <= romLength - romReceived ? length : romLength - romReceived;
}

bool PatchJob::chooseArchiveRom(const core::zip_archive& zip, uint32_t* index) {
    if (!whole) return finish(JobOutcome::damagedPatch);
    switch (findArchiveRom(zip, summary, index)) {
    case ArchiveRom::found: return true;
    case ArchiveRom::none: return finish(JobOutcome::noRom);
    case ArchiveRom::several: return finish(JobOutcome::severalRoms);
    case ArchiveRom::wrong: break;
    }
    return finish(JobOutcome::wrongArchiveRom);
}

bool PatchJob::takeArchiveRom(const core::zip_archive& zip, uint32_t index) {
    RomSink sink(*this, zip.entry(index).size);
    core::zip_result extracted = zip.extract(index, sink);
    // An entry of no bytes asks the sink for no room.
    if (extracted == core::zip_result::ok) return sink.begun();
    // The job declined the bytes and has said why.
    if (extracted == core::zip_result::declined) return false;
    return refuse(archiveOutcome(extracted));
}

bool PatchJob::apply() {
    if (!rom || romReceived != romLength) return refuse(JobOutcome::unreadable);
    uint8_t* block = nullptr;
    uint32_t length = 0;
    patch::ups_result applied = patch::ups().apply(patch, patchLength, rom, romLength, &block, &length);
    switch (applied) {
    case patch::ups_result::success: break;
    case patch::ups_result::patch_invalid:
    case patch::ups_result::patch_checksum_mismatch: delete[] block; return refuse(JobOutcome::damagedPatch);
    case patch::ups_result::out_of_memory: return refuse(JobOutcome::outOfMemory);
    default: delete[] block; return refuse(JobOutcome::wrongRom);
    }
    out = block;
    outLength = length;
    // The engine turns the patched image back into the original: the front ends tell
    // the player which of the two the output is.
    bool original = summary.size_a != summary.size_b ? length == summary.size_a
                                                     : summary.checksum_a != summary.checksum_b &&
                                                           patch::crc32(block, length) == summary.checksum_a;
    finish(original ? JobOutcome::original : JobOutcome::translated);
    return true;
}

const uint8_t* PatchJob::romBytes() const {
    return rom && romReceived == romLength ? rom : nullptr;
}

bool PatchJob::refuse(JobOutcome why) {
    releaseRom();
    return finish(why);
}

uint8_t* PatchJob::takeOutput() {
    uint8_t* taken = out;
    out = nullptr;
    outLength = 0;
    return taken;
}

void PatchJob::releaseOutput() {
    delete[] out;
    out = nullptr;
    outLength = 0;
}

bool PatchJob::finish(JobOutcome outcome) {
    result = outcome;
    return false;
}

void PatchJob::releaseRom() {
    delete[] rom;
    rom = nullptr;
    romLength = 0;
    romReceived = 0;
}
