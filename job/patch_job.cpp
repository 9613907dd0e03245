#include "job/patch_job.h"

#include <cstring>

#include "core/file.h"
#include "core/memory.h"
#include "job/archive_rom.h"
#include "patch/crc32.h"

bool jobHasOutput(JobOutcome outcome) {
    return outcome == JobOutcome::translated || outcome == JobOutcome::original;
}

JobOutcome archiveOutcome(core::archive_result result) {
    if (result == core::archive_result::out_of_memory) return JobOutcome::outOfMemory;
    if (result == core::archive_result::unreadable) return JobOutcome::unreadable;
    if (result == core::archive_result::encrypted) return JobOutcome::encryptedArchive;
    if (result == core::archive_result::split) return JobOutcome::splitArchive;
    return core::archive_unsupported(result) ? JobOutcome::unsupportedArchive : JobOutcome::damagedArchive;
}

uint8_t* RomIntake::room(uint32_t* count) {
    if (!begun() || stopped()) return nullptr;
    uint8_t* at = job->romRoom(count);
    if (at && *count > progressSlice) *count = progressSlice;
    return at;
}

void RomIntake::filled(uint32_t count) {
    job->romFilled(count);
    taken += count;
    if (JobProgress* progress = job->progress()) progress->advance(before + taken);
}

bool RomIntake::passing(uint64_t done, uint64_t ahead) {
    if (stopped()) return false;
    JobProgress* progress = job->progress();
    if (!progress) return true;
    if (!announced) progress->begin(stage, ahead + length);
    announced = true;
    before = ahead;
    progress->advance(done);
    return true;
}

bool RomIntake::begun() {
    if (!started) {
        started = true;
        accepted = job->beginRom(length);
        JobProgress* progress = job->progress();
        if (progress && !announced) progress->begin(stage, length);
        announced = true;
    }
    return accepted;
}

bool RomIntake::stopped() {
    return job->cancelRequested() && !job->refuse(JobOutcome::cancelled);
}

bool takeRom(PatchJob& job, core::archive_source& source) {
    RomIntake intake(job, source.size(), JobStage::reading);
    if (!intake.begun()) return false;
    if (!core::pour(source, intake)) return job.refuse(JobOutcome::unreadable);
    // Without the whole file the job has refused it on the way, and says why.
    return job.romBytes() != nullptr;
}

namespace {

constexpr uint32_t noEntry = UINT32_MAX;

// True when every one of the length bytes at data is byte.
bool allBytes(const uint8_t* data, uint32_t length, uint8_t byte) {
    return length == 0 || (data[0] == byte && memcmp(data, data + 1, length - 1) == 0);
}

// The padding that trimming tools cut from a ROM's end, and that dumpers append.
const uint8_t paddings[] = {0xFF, 0x00};

// What an archive's records say of an entry as a copy of an image, before its bytes.
enum class RecordedFit {
    none,       // by its size and CRC-32 it is no trimmed, padded or mirrored copy of either
    copy,       // its CRC-32 is that of such a copy: its bytes are to confirm it
    bytesTell,  // longer than an image but no whole number of repeats: a mirror whose last
                // repeat is partial, which only its bytes can tell
};

// Judges an entry of neither image by its recorded size and CRC-32 alone: the image's
// recorded CRC-32 run on over the padding, or repeated, must give the entry's, and the
// entry's run on over the cut padding the image's. Logarithmic in the sizes. An entry
// whose size or CRC-32 the records leave where the reader does not look (a zip64 field,
// AES encryption) is left to its bytes: unpacking it says what the reader makes of it.
RecordedFit judgeRecorded(const core::archive_entry& entry, const patch::ups_summary& summary) {
    // An entry larger than any file here is no copy a player has: its bytes are never read.
    const core::size_crc& recorded = entry.recorded;
    if (recorded.size_known && recorded.size > core::largest_file_size) return RecordedFit::none;
    if (!recorded.size_known || !recorded.crc_known) return RecordedFit::bytesTell;
    const uint32_t length = static_cast<uint32_t>(recorded.size), crc = recorded.crc32;
    const uint32_t sizes[] = {summary.size_a, summary.size_b},
                   crcs[] = {summary.checksum_a, summary.checksum_b};
    RecordedFit fit = RecordedFit::none;
    for (int image = 0; image < 2 && length > 0; image++) {
        uint32_t size = sizes[image];
        if (size == 0 || size == length) continue;
        for (uint8_t pad : paddings) {
            bool trimmed = size > length && patch::crc32_repeat(pad, size - length, crc) == crcs[image];
            bool padded = size < length && patch::crc32_repeat(pad, length - size, crcs[image]) == crc;
            if (trimmed || padded) return RecordedFit::copy;
        }
        if (size < length && length % size == 0 &&
            patch::crc32_repeat_block(crcs[image], size, length / size, 0) == crc) {
            return RecordedFit::copy;
        }
        if (size < length && length % size != 0) fit = RecordedFit::bytesTell;
    }
    return fit;
}

}  // namespace

PatchJob::PatchJob()
    : patch(nullptr),
      patchLength(0),
      whole(false),
      rom(nullptr),
      romLength(0),
      romCapacity(0),
      romReceived(0),
      imageLength(0),
      imageIsB(false),
      romFit(RomFit::exact),
      romEntry(noEntry),
      romCrc(0),
      romCrcKnown(false),
      expectedKnown(false),
      refusedKnown(false),
      out(nullptr),
      outLength(0),
      result(JobOutcome::damagedPatch),
      watcher(nullptr) {}

PatchJob::~PatchJob() {
    delete[] patch;
    releaseRom();
    releaseOutput();
}

bool PatchJob::takePatch(uint8_t* block, uint32_t length) {
    delete[] patch;
    releaseRom();
    releaseOutput();
    refusedKnown = false;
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
    refusedKnown = false;
    if (!whole) return finish(JobOutcome::damagedPatch);
    uint32_t larger = summary.size_a > summary.size_b ? summary.size_a : summary.size_b;
    // An empty file is no copy of anything, only an empty image; a file no file here can
    // be is not the ROM.
    bool empty = length == 0 && summary.size_a != 0 && summary.size_b != 0;
    if (empty || length > core::largest_file_size || (length > 0 && larger == 0)) {
        // Unread: its size is all the job knows of it, until the front end gives its start
        // (an empty file's CRC-32 is 0).
        recogniseStart(nullptr, 0, length, length == 0, 0);
        return finish(JobOutcome::wrongRom);
    }
    // A file longer than both images is read up to the larger one first: only when that
    // part is an image does the rest come in, so that a huge file costs an image's block.
    uint32_t size = static_cast<uint32_t>(length);
    uint32_t first = size < larger ? size : larger;
    // Nothing reads the block before the file has filled it (romBytes, apply).
    rom = core::allocate(first);
    if (!rom) return finish(JobOutcome::outOfMemory);
    romLength = size;
    romCapacity = first;
    romReceived = 0;
    romFit = RomFit::exact;
    imageIsB = false;
    // Until every byte has come, the ROM is one that could not be read.
    finish(JobOutcome::unreadable);
    return true;
}

uint8_t* PatchJob::romRoom(uint32_t* length) {
    if (!rom || romReceived == romLength) return nullptr;
    if (romReceived == romCapacity && !wantsRest()) return nullptr;
    *length = romCapacity - romReceived;
    return rom + romReceived;
}

void PatchJob::romFilled(uint32_t length) {
    romReceived += length <= romCapacity - romReceived ? length : romCapacity - romReceived;
}

// The first part of a file longer than both images is in. The rest is wanted only when
// that part begins with an image: then the block grows to hold the whole file, which a
// backup may need.
bool PatchJob::wantsRest() {
    bool begins = false;
    uint32_t sizes[] = {summary.size_a, summary.size_b}, crcs[] = {summary.checksum_a, summary.checksum_b};
    for (int image = 0; image < 2 && !begins; image++) {
        begins = sizes[image] > 0 && patch::crc32(rom, sizes[image]) == crcs[image];
    }
    if (!begins) return refuse(JobOutcome::wrongRom);
    uint8_t* block = core::allocate(romLength);
    if (!block) return refuse(JobOutcome::outOfMemory);
    memcpy(block, rom, romCapacity);
    delete[] rom;
    rom = block;
    romCapacity = romLength;
    return true;
}

bool PatchJob::chooseArchiveRom(core::archive& zip, uint32_t* index) {
    refusedKnown = false;
    if (!whole) return finish(JobOutcome::damagedPatch);
    switch (findArchiveRom(zip, summary, index)) {
    case ArchiveRom::found: return true;
    case ArchiveRom::none: return finish(JobOutcome::noRom);
    case ArchiveRom::several: return finish(JobOutcome::severalRoms);
    case ArchiveRom::wrong: break;
    }
    // No entry is an image as it is: a trimmed or over-dumped copy may be. What the
    // archive records of each ROM entry says whether it is one; only such an entry is
    // unpacked, to confirm it by its bytes, and only those that the records cannot tell
    // (partial mirrors) besides, each at most as far as an image until its first part is
    // one. Records that point at data already unpacked are not unpacked again.
    uint32_t copies = 0, copy = noEntry;
    uint32_t triedAt = noEntry;  // where the last entry unpacked in vain begins
    core::archive_result failure = core::archive_result::ok;
    finish(JobOutcome::wrongArchiveRom);
    const RecordedFit passes[] = {RecordedFit::copy, RecordedFit::bytesTell};
    for (RecordedFit wanted : passes) {
        for (uint32_t i = 0; i < zip.count() && copies < 2; i++) {
            const core::archive_entry& entry = zip.entry(i);
            if (!isRomEntryName(entry.name) || judgeRecorded(entry, summary) != wanted) continue;
            if (copy != noEntry && entry.data_at == zip.entry(copy).data_at) {
                copies++;
                continue;
            }
            if (entry.data_at == triedAt) continue;
            core::archive_result extracted = core::archive_result::ok;
            bool taken = takeEntry(zip, i, &extracted);
            if (!taken && extracted != core::archive_result::ok &&
                extracted != core::archive_result::declined) {
                failure = extracted;
            }
            bool recognised = taken && recogniseCopy();
            if (result == JobOutcome::outOfMemory) return refuse(JobOutcome::outOfMemory);
            if (result == JobOutcome::cancelled) return false;
            if (!recognised) {
                triedAt = entry.data_at;
                continue;
            }
            // The first copy is kept while later entries are looked at; a second one makes
            // several ROMs, whatever else the archive holds.
            if (++copies == 1) copy = i;
        }
    }
    if (copies == 1) {
        // Another entry was unpacked after the copy: the copy is unpacked again.
        if (romEntry != copy && !(takeEntry(zip, copy, nullptr) && recogniseCopy())) return false;
        *index = copy;
        return true;
    }
    releaseRom();
    if (copies > 1) return finish(JobOutcome::severalRoms);
    // An entry that might have been the ROM could not be unpacked: that is what to say.
    if (failure != core::archive_result::ok) return finish(archiveOutcome(failure));
    // No entry was unpacked: the one ROM entry is told by what the archive records of it.
    if (!refusedKnown) {
        uint32_t roms = 0, only = 0;
        for (uint32_t i = 0; i < zip.count(); i++) {
            if (isRomEntryName(zip.entry(i).name) && roms++ == 0) only = i;
        }
        const core::archive_entry& entry = zip.entry(only);
        if (roms == 1 && entry.recorded.size_known)
            recogniseStart(nullptr, 0, entry.recorded.size, entry.recorded.crc_known, entry.recorded.crc32);
    }
    return finish(JobOutcome::wrongArchiveRom);
}

bool PatchJob::takeArchiveRom(core::archive& zip, uint32_t index) {
    // The copy that chooseArchiveRom recognised is held already.
    if (rom && romEntry == index && romReceived == romLength) return true;
    core::archive_result extracted = core::archive_result::ok;
    if (takeEntry(zip, index, &extracted)) return true;
    // The job declined the bytes and has said why.
    if (extracted == core::archive_result::declined || extracted == core::archive_result::ok) return false;
    return refuse(archiveOutcome(extracted));
}

// Unpacks the entry as the ROM. False, with the ROM released, when it was not taken
// whole; *extracted (when not null) receives what the archive said.
bool PatchJob::takeEntry(core::archive& zip, uint32_t index, core::archive_result* extracted) {
    RomIntake sink(*this, zip.entry(index).recorded.size, JobStage::unpacking);
    core::archive_result got = zip.extract(index, sink);
    if (extracted) *extracted = got;
    // An entry of no bytes asks the sink for no room.
    bool taken = got == core::archive_result::ok && sink.begun() && romReceived == romLength;
    if (!taken) {
        releaseRom();
        return false;
    }
    romEntry = index;
    return true;
}

// Whether the ROM, of neither recorded size or of one whose image it was not, is a
// trimmed or over-dumped copy of an image; if so its block becomes that image. False,
// with wrongRom or outOfMemory, when it is none.
bool PatchJob::recogniseCopy() {
    const uint32_t sizes[] = {summary.size_a, summary.size_b},
                   crcs[] = {summary.checksum_a, summary.checksum_b};
    uint32_t fileCrc = 0;
    bool fileCrcKnown = false;
    for (int image = 0; image < 2; image++) {
        uint32_t size = sizes[image];
        if (size == romLength || size == 0) continue;
        if (size > romLength) {
            // Trimmed: the CRC-32 runs on over the padding the tool cut, never built twice.
            if (!fileCrcKnown) fileCrc = patch::crc32(rom, romLength);
            fileCrcKnown = true;
            romCrc = fileCrc;
            romCrcKnown = true;
            for (uint8_t pad : paddings) {
                if (patch::crc32_repeat(pad, size - romLength, fileCrc) != crcs[image]) continue;
                uint8_t* block = core::allocate(size);
                if (!block) return refuse(JobOutcome::outOfMemory);
                memcpy(block, rom, romLength);
                memset(block + romLength, pad, size - romLength);
                delete[] rom;
                rom = block;
                romCapacity = size;
                imageLength = size;
                romFit = RomFit::trimmed;
                return true;
            }
        } else if (patch::crc32(rom, size) == crcs[image]) {
            // Over-dumped: the image, then padding only, or the image again and again.
            const uint8_t* tail = rom + size;
            uint32_t tailLength = romLength - size;
            bool padded = allBytes(tail, tailLength, paddings[0]) || allBytes(tail, tailLength, paddings[1]);
            if (padded || memcmp(tail, rom, tailLength) == 0) {
                imageLength = size;
                romFit = padded ? RomFit::padded : RomFit::mirrored;
                return true;
            }
        }
    }
    return refuse(JobOutcome::wrongRom);
}

bool PatchJob::apply() {
    // Without a ROM the job has refused it already, and says why.
    if (!rom) return false;
    if (romReceived != romLength) return refuse(JobOutcome::unreadable);
    // A file of a recorded size is tried as that image first, and the engine's own
    // checksums say whether it is: that costs nothing beyond the patch's work.
    bool exactSize = romLength == summary.size_a || romLength == summary.size_b;
    bool recognised = romFit != RomFit::exact;  // a copy recognised while an archive's ROM was chosen
    if (!recognised && exactSize) {
        imageLength = romLength;
        recognised = true;
    }
    for (;;) {
        if (!recognised && !recogniseCopy()) return false;
        recognised = true;
        uint8_t* block = nullptr;
        uint32_t length = 0;
        patch::ups_image given = patch::ups_image::a;
        patch::ups_result applied =
            patch::ups().apply(patch, patchLength, rom, imageLength, &block, &length, &given);
        switch (applied) {
        case patch::ups_result::success: break;
        case patch::ups_result::patch_invalid:
        case patch::ups_result::patch_checksum_mismatch:
        // The input was the image the patch records: the hunks do not make the other.
        case patch::ups_result::output_checksum_mismatch:
            delete[] block;
            return refuse(JobOutcome::damagedPatch);
        case patch::ups_result::out_of_memory: return refuse(JobOutcome::outOfMemory);
        case patch::ups_result::input_size_mismatch:
        case patch::ups_result::input_checksum_mismatch:
            delete[] block;
            // Of a recorded size but not that image: it may still be a copy of the other.
            if (romFit == RomFit::exact) {
                recognised = false;
                continue;
            }
            return refuse(JobOutcome::wrongRom);
        }
        out = block;
        outLength = length;
        // The engine turns the patched image back into the original: the front ends tell
        // the player which of the two the output is, as the engine found the input to be.
        imageIsB = given == patch::ups_image::b;
        break;
    }
    finish(imageIsB ? JobOutcome::original : JobOutcome::translated);
    return true;
}

const uint8_t* PatchJob::romBytes() const {
    return rom && romReceived == romLength ? rom : nullptr;
}

bool PatchJob::refuse(JobOutcome why) {
    // A refusal of the front end's own says nothing of the file until it tells it.
    refusedKnown = false;
    if (why == JobOutcome::wrongRom && rom) recogniseHeld();
    releaseRom();
    return finish(why);
}

void PatchJob::expect(const ExpectedRom& rom) {
    expected = rom;
    expectedKnown = true;
}

void PatchJob::recogniseStart(const uint8_t* bytes, uint32_t length, uint64_t size, bool crcKnown,
                              uint32_t crc) {
    refused = recogniseFile({bytes, length, size, crcKnown, crc}, expectedKnown ? &expected : nullptr);
    refusedKnown = true;
}

// The ROM's bytes are there still: what they are is told before they go. Their CRC-32
// is one pass more over a file read whole, unless a copy's search has made it already.
void PatchJob::recogniseHeld() {
    bool whole = romReceived == romLength;
    if (whole && !romCrcKnown) romCrc = patch::crc32(rom, romLength);
    recogniseStart(rom, romReceived, romLength, whole, whole ? romCrc : 0);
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
    romCapacity = 0;
    romReceived = 0;
    imageLength = 0;
    romEntry = noEntry;
    romCrcKnown = false;
}
