#include "job/patch_job.h"

#include <cstring>
#include <new>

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
    if (result == core::archive_result::too_deep) return JobOutcome::romTooDeep;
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
    const uint32_t sizes[] = {static_cast<uint32_t>(summary.a.size), static_cast<uint32_t>(summary.b.size)},
                   crcs[] = {summary.a.crc32, summary.b.crc32};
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

// The data positions (core::archive_entry::data_at) of the entries unpacked in vain, so
// that no data is unpacked twice however the records pointing at it are ordered: an
// open-addressing set that doubles when half full, as many records as the archive has.
class TriedData {
public:
    TriedData() = default;
    TriedData(const TriedData&) = delete;
    TriedData& operator=(const TriedData&) = delete;
    ~TriedData() { delete[] slots; }

    bool holds(uint64_t at) const {
        if (at == empty) return emptyHeld;
        if (count == 0) return false;
        for (uint32_t i = first(at);; i = (i + 1) & (capacity - 1)) {
            if (slots[i] == at) return true;
            if (slots[i] == empty) return false;
        }
    }

    // False when the memory for one more could not be had.
    bool add(uint64_t at) {
        if (at == empty) return emptyHeld = true;
        if (holds(at)) return true;
        if (2 * (count + 1) > capacity && !grow()) return false;
        place(at);
        return true;
    }

private:
    static constexpr uint64_t empty = UINT64_MAX;

    uint32_t first(uint64_t at) const {
        return static_cast<uint32_t>((at * 0x9E3779B97F4A7C15u) >> 32) & (capacity - 1);
    }

    void place(uint64_t at) {
        uint32_t i = first(at);
        while (slots[i] != empty) i = (i + 1) & (capacity - 1);
        slots[i] = at;
        count++;
    }

    bool grow() {
        if (capacity >= (1u << 30)) return false;
        uint32_t larger = capacity ? 2 * capacity : 64;
        uint64_t* block = new (std::nothrow) uint64_t[larger];
        if (!block) return false;
        for (uint32_t i = 0; i < larger; i++) block[i] = empty;
        uint64_t* old = slots;
        uint32_t oldCapacity = capacity;
        slots = block;
        capacity = larger;
        count = 0;
        for (uint32_t i = 0; i < oldCapacity; i++) {
            if (old[i] != empty) place(old[i]);
        }
        delete[] old;
        return true;
    }

    uint64_t* slots = nullptr;  // owned; empty marks a free slot
    uint32_t capacity = 0;      // a power of two, or 0
    uint32_t count = 0;
    bool emptyHeld = false;  // the one position a slot cannot hold
};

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
      copiesFailed(false),
      bridgeTried(false),
      bridged(nullptr),
      bridgedImage(nullptr),
      bridgedLength(0),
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
    bridged = nullptr;
    patch = block;
    patchLength = block ? length : 0;
    // A patch whose own checksum fails is damaged whatever ROM it meets: it is refused
    // before the ROM is read, rather than blamed on the ROM when it spoils the output.
    // So is one that declares an image no file can hold.
    whole = block && patch::ups().describe(patch, patchLength, &summary) == patch::ups_result::success &&
            summary.a.size <= core::largest_file_size && summary.b.size <= core::largest_file_size;
    return whole || finish(JobOutcome::damagedPatch);
}

bool PatchJob::beginRom(uint64_t length) {
    releaseRom();
    releaseOutput();
    refusedKnown = false;
    bridged = nullptr;
    if (!whole) return finish(JobOutcome::damagedPatch);
    uint32_t larger = summary.a.size > summary.b.size ? summary.a.size : summary.b.size;
    // An empty file is no copy of anything, only an empty image; a file no file here can
    // be is not the ROM.
    bool empty = length == 0 && summary.a.size != 0 && summary.b.size != 0;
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
    uint32_t sizes[] = {static_cast<uint32_t>(summary.a.size), static_cast<uint32_t>(summary.b.size)},
             crcs[] = {summary.a.crc32, summary.b.crc32};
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
    bool files = false;
    for (uint32_t i = 0; i < zip.count() && !files; i++) files = !zip.entry(i).folder;
    if (!files) return finish(JobOutcome::emptyArchive);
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
    TriedData tried;
    core::archive_result failure = core::archive_result::ok;
    finish(JobOutcome::wrongArchiveRom);
    const RecordedFit passes[] = {RecordedFit::copy, RecordedFit::bytesTell};
    for (RecordedFit wanted : passes) {
        for (uint32_t i = 0; i < zip.count() && copies < 2; i++) {
            const core::archive_entry& entry = zip.entry(i);
            if (!isRomEntryName(entry.name) || judgeRecorded(entry, summary) != wanted) continue;
            // The same data, or the same record, under another name: the copy again.
            if (copy != noEntry && (entry.data_at == zip.entry(copy).data_at ||
                                    sameRecord(entry.recorded, zip.entry(copy).recorded)))
                continue;
            if (tried.holds(entry.data_at)) continue;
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
                if (!tried.add(entry.data_at)) return refuse(JobOutcome::outOfMemory);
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
    // The one ROM entry that the archive records as a known copy, by its size and CRC-32,
    // is the ROM: apply bridges it.
    uint32_t known = noEntry, knownEntries = 0;
    for (uint32_t i = 0; i < zip.count() && copyList.count() > 0; i++) {
        const core::archive_entry& entry = zip.entry(i);
        if (!isRomEntryName(entry.name) || !entry.recorded.size_known || !entry.recorded.crc_known) continue;
        for (uint32_t c = 0; c < copyList.count(); c++) {
            const KnownCopy& copy = copyList.copy(c);
            if (copy.size == entry.recorded.size && copy.crc == entry.recorded.crc32) {
                if (knownEntries++ == 0) known = i;
                break;
            }
        }
    }
    if (knownEntries == 1) {
        *index = known;
        return true;
    }
    if (knownEntries > 1) return finish(JobOutcome::severalRoms);
    // An entry that might have been the ROM could not be unpacked: that is what to say,
    // with the facts of the archive, as for any archive the job could not take a ROM from;
    // those of the last entry unpacked are no file the player chose.
    if (failure != core::archive_result::ok) {
        refusedKnown = false;
        return finish(archiveOutcome(failure));
    }
    // Only the one ROM entry is told: with several, the last one unpacked is no more the
    // ROM than the others. When none was unpacked, the archive's records tell it.
    uint32_t roms = 0, only = 0;
    for (uint32_t i = 0; i < zip.count(); i++) {
        if (isRomEntryName(zip.entry(i).name) && roms++ == 0) only = i;
    }
    const core::archive_entry& entry = zip.entry(only);
    if (roms != 1) {
        refusedKnown = false;
    } else if (!refusedKnown && entry.recorded.size_known) {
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
    const uint32_t sizes[] = {static_cast<uint32_t>(summary.a.size), static_cast<uint32_t>(summary.b.size)},
                   crcs[] = {summary.a.crc32, summary.b.crc32};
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

// Whether the ROM is a known copy by its size and CRC-32, and its bridge makes the
// original of it: then bridgedImage holds that original. False, having done nothing
// beyond the ROM's CRC-32, when it is no known copy or was tried already; false with
// copiesFailed when its bridge is damaged or makes something else, and with outOfMemory
// when the block for the original could not be had.
bool PatchJob::bridgeCopy() {
    if (bridgeTried || copyList.count() == 0) return false;
    bridgeTried = true;
    const KnownCopy* match = nullptr;
    for (uint32_t i = 0; i < copyList.count() && !match; i++) {
        const KnownCopy& copy = copyList.copy(i);
        if (copy.size != romLength) continue;
        if (!romCrcKnown) romCrc = patch::crc32(rom, romLength);
        romCrcKnown = true;
        if (copy.crc == romCrc) match = &copy;
    }
    if (!match) return false;
    // The bridge must lead from this copy to the patch's original, as its records say,
    // before a block is taken; the engine's three checksums then prove every byte.
    patch::ups_summary bridge;
    patch::ups engine;
    bool leads = engine.describe(match->bridge, match->bridgeLength, &bridge) == patch::ups_result::success &&
                 bridge.a.size == match->size && bridge.a.crc32 == match->crc &&
                 bridge.b.size == summary.a.size && bridge.b.crc32 == summary.a.crc32;
    uint8_t* block = nullptr;
    uint32_t length = 0;
    patch::ups_image given = patch::ups_image::b;
    patch::ups_result made =
        leads ? engine.apply(match->bridge, match->bridgeLength, rom, romLength, &block, &length, &given)
              : patch::ups_result::patch_invalid;
    if (made == patch::ups_result::out_of_memory) return finish(JobOutcome::outOfMemory);
    if (made != patch::ups_result::success || given != patch::ups_image::a) {
        delete[] block;
        copiesFailed = true;
        return false;
    }
    bridgedImage = block;
    bridgedLength = length;
    bridged = match;
    return true;
}

void PatchJob::releaseBridged() {
    delete[] bridgedImage;
    bridgedImage = nullptr;
    bridgedLength = 0;
}

CopiesRead PatchJob::takeKnownCopies(uint8_t* block, uint32_t length) {
    CopiesRead read = copyList.take(block, length);
    copiesFailed = read == CopiesRead::damaged;
    if (read == CopiesRead::read) expect(copyList.expected());
    return read;
}

bool PatchJob::apply() {
    // Without a ROM the job has refused it already, and says why.
    if (!rom) return false;
    if (romReceived != romLength) return refuse(JobOutcome::unreadable);
    // A file of a recorded size is tried as that image first, and the engine's own
    // checksums say whether it is: that costs nothing beyond the patch's work.
    bool exactSize = romLength == summary.a.size || romLength == summary.b.size;
    bool recognised = romFit != RomFit::exact;  // a copy recognised while an archive's ROM was chosen
    if (!recognised && exactSize) {
        imageLength = romLength;
        recognised = true;
    }
    for (;;) {
        // A known copy is tried before a trimmed or over-dumped one: its size and CRC-32
        // say it is that copy, whatever its length.
        if (!recognised && !bridgeCopy()) {
            if (result == JobOutcome::outOfMemory) return refuse(JobOutcome::outOfMemory);
            if (!recogniseCopy()) return false;
        }
        recognised = true;
        uint8_t* block = nullptr;
        uint32_t length = 0;
        patch::ups_image given = patch::ups_image::a;
        const uint8_t* input = bridgedImage ? bridgedImage : rom;
        uint32_t inputLength = bridgedImage ? bridgedLength : imageLength;
        patch::ups_result applied =
            patch::ups().apply(patch, patchLength, input, inputLength, &block, &length, &given);
        // The original made from a known copy has served: the ROM and the output stay.
        releaseBridged();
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
            if (romFit == RomFit::exact && !bridged) {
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
    refused =
        recogniseFile({bytes, length, {size, crc, true, crcKnown}}, expectedKnown ? &expected : nullptr);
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
    bridgeTried = false;
    releaseBridged();
}
