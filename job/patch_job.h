#pragma once

#include <cstdint>

#include "archive/archive.h"
#include "job/file_facts.h"
#include "job/job_progress.h"
#include "job/known_copies.h"
#include "patch/ups.h"

// What a patch job found. Every front end words it in its own way; the values are the
// page's too, which hands them to its script.
enum class JobOutcome : uint32_t {
    translated = 0,          // the output is the patched image
    original = 1,            // the ROM was already patched: the output is the original image
    wrongRom = 2,            // a ROM that is not an image the patch records
    wrongArchiveRom = 3,     // an archive whose ROM entries are none of the patch's images
    damagedPatch = 4,        // the patch is damaged
    noRom = 5,               // an archive without a ROM entry
    severalRoms = 6,         // an archive with more than one ROM entry that is one of the images
    damagedArchive = 7,      // an archive cut short or failing its checks
    unsupportedArchive = 8,  // an archive this reader does not read
    unreadable = 9,          // the ROM or the archive could not be read
    outOfMemory = 10,        // a block the job needed could not be had
    unusableEntryName = 11,  // the archive's ROM has a name that cannot be a file name here
    nameTaken = 12,          // the file the archive's ROM would become exists already
    unwritable = 13,         // a file could not be written (the report's step says which)
    encryptedArchive = 14,   // an archive whose ROM entry or whose headers are protected by a password
    splitArchive = 15,       // one part of an archive split into several
    romTooDeep = 16,         // an archive whose ROM lies after more data than the reader decodes to reach it
    emptyArchive = 17,       // an archive that holds no file at all (folders at most)
    cancelled = 18,          // the player stopped the job before its output was placed: nothing written
};

// True for the outcomes that come with an output image.
bool jobHasOutput(JobOutcome outcome);

// How the player's ROM file stands to the image the patch records. Cartridge tools cut
// the padding at the end of a ROM (0xFF bytes, in some games 0x00) to save space on a
// flash cart; dumpers read more than the game (the image repeated, or padding after it).
enum class RomFit : uint32_t {
    exact,     // the image itself
    trimmed,   // the image with padding cut from its end; the output is the full image
    padded,    // the image followed by 0xFF or 0x00 bytes only, which were left out
    mirrored,  // the image followed by copies of itself, which were left out
};

// What reading an archive or its ROM entry found, as the job's outcome.
JobOutcome archiveOutcome(core::archive_result result);

// The patch job itself, wherever the files come from and wherever its output goes: the
// patch, what it records, the ROM it is given (as it is, or from an archive), the
// engine with its three checksums and the outcome. It reads no file and writes none:
// front ends hand the bytes in and take the output away. The job holds the patch, then
// the ROM, then the ROM and the output until the front end releases the ROM.
//
// Each step returns true to go on; false ends the job with outcome() telling why.
class PatchJob {
public:
    PatchJob();
    ~PatchJob();
    PatchJob(const PatchJob&) = delete;
    PatchJob& operator=(const PatchJob&) = delete;

    // Takes the patch: length bytes in a block from new[], owned by the job from here
    // (any earlier patch and ROM go). False when it is damaged (damagedPatch): the job
    // then refuses every ROM.
    bool takePatch(uint8_t* block, uint32_t length);
    bool patchWhole() const { return whole; }
    // What the patch records about its two images; meaningful once takePatch has read it.
    const patch::ups_summary& recorded() const { return summary; }

    // Begins taking a ROM file of length bytes, given in order through romRoom and
    // romFilled (front ends hand them in through a RomIntake). A file of either recorded size may be that
    // image; a shorter one a trimmed copy, a longer one an over-dumped copy (RomFit). False when the patch is
    // damaged, for an empty file or one no file here can be (wrongRom, before a byte is
    // read), or without memory. The job takes a block of the file's length, at most the
    // larger recorded size, and more only for a file whose first part is the image.
    bool beginRom(uint64_t length);
    // Where the ROM's next bytes go, with room for *length of them; null when no more
    // are wanted: all of them are in, or the job has refused the ROM (a longer file
    // whose first part is no image is refused when that part is in, outcome() says so).
    uint8_t* romRoom(uint32_t* length);
    // The first length bytes of the last room hold the ROM's next bytes.
    void romFilled(uint32_t length);

    // Chooses the archive's ROM entry by what the patch records: the one entry that the
    // central directory shows to be an image (findArchiveRom), before anything is
    // unpacked; when none is, the one ROM entry that is a trimmed or over-dumped copy of
    // an image, as its recorded size and CRC-32 show, unpacked once to confirm it by its
    // bytes; entries the records cannot tell (a mirror whose last repeat is partial) are
    // unpacked too, each only as far as an image until its first part is one, and data
    // that several records point at only once. *index receives it.
    // Entries that record the same size and CRC-32 are copies of one ROM, and the first
    // is taken. False with emptyArchive (no entry but folders), noRom, severalRoms or
    // wrongArchiveRom; with the archive's failure when an entry that might be the ROM
    // could not be unpacked; or damagedPatch.
    bool chooseArchiveRom(core::archive& zip, uint32_t* index);
    // Takes that entry as the ROM. False with the archive's failure (archiveOutcome),
    // or wrongRom when it is none of the images after all.
    bool takeArchiveRom(core::archive& zip, uint32_t index);

    // Applies the patch to the ROM taken: true with translated or original and the
    // output; false with wrongRom, damagedPatch or outOfMemory, the ROM gone, or with
    // unreadable when fewer bytes came than the ROM was begun with. Without a ROM (the
    // job refused it on the way) false with that refusal.
    bool apply();
    // The ROM's bytes as they came (the player's file, a backup's content), held from
    // the last byte given until releaseRom or the next ROM; null when none is.
    const uint8_t* romBytes() const;
    uint32_t romBytesLength() const { return romLength; }
    void releaseRom();

    // Ends the job for a reason of the front end's own (the ROM could not be read, a
    // name it cannot use): the ROM goes, outcome() is why. Returns false.
    bool refuse(JobOutcome why);

    // The GBA ROM the patch is for, where the front end knows it (the page, from the
    // release): a refused GBA ROM is then compared with it. Copied.
    void expect(const ExpectedRom& rom);
    // The expected ROM given, or read with the known copies; null without one.
    const ExpectedRom* expectedRom() const { return expectedKnown ? &expected : nullptr; }

    // Takes the file of the known copies that lies beside the patch (job/known_copies.h):
    // length bytes in a block from new[] or null, owned by the job from here. Once read,
    // its expected ROM is expected (expect), and apply turns a ROM that is none of the
    // patch's images but has a copy's size and CRC-32 into the original by that copy's
    // bridge, once, before patching it. A damaged file leaves no copy known
    // (copiesDamaged); the patch's own images patch as ever.
    CopiesRead takeKnownCopies(uint8_t* block, uint32_t length);
    // True when the file of the known copies was damaged, or the bridge of the copy the
    // ROM matched did not make the original: a refused ROM may have been one of them.
    bool copiesDamaged() const { return copiesFailed; }
    // The known copies taken (none before takeKnownCopies).
    const KnownCopies& knownCopies() const { return copyList; }
    // The known copy that the last apply turned into the original; null when it did not.
    const KnownCopy* bridgedCopy() const { return bridged; }
    // What the last file refused as a wrong ROM is (an archive's entry, for an archive),
    // told from the bytes the job held of it when it refused it, before they went, with
    // its CRC-32 when it had all of them; null when no file was refused so since the last
    // beginRom, takePatch, chooseArchiveRom or refuse. A file refused before a byte of it
    // was read (one no image can be) has facts of its size only, until the front end
    // gives its first bytes.
    const FileFacts* refusedFile() const { return refusedKnown ? &refused : nullptr; }
    // Tells the facts of a file the job did not read (refused unread, or an archive it
    // could not take a ROM from) from its first length bytes, read by the front end,
    // and, when crcKnown, its CRC-32.
    void recogniseStart(const uint8_t* bytes, uint32_t length, uint64_t size, bool crcKnown = false,
                        uint32_t crc = 0);

    // Reports the job's progress to progress (not owned; null for none) and stops it
    // when progress asks: the ROM's intake stops at its next room, with cancelled.
    void follow(JobProgress* progress) { watcher = progress; }
    JobProgress* progress() const { return watcher; }
    // True when the job was told to stop: then it ends with cancelled at its next step.
    bool cancelRequested() const { return watcher && watcher->cancelRequested(); }

    JobOutcome outcome() const { return result; }
    // How the ROM stood to the image, once apply has made the output.
    RomFit fit() const { return romFit; }
    // The output image, held until releaseOutput or the next ROM.
    const uint8_t* output() const { return out; }
    uint32_t outputLength() const { return outLength; }
    void releaseOutput();

private:
    bool finish(JobOutcome outcome);
    bool wantsRest();
    bool recogniseCopy();
    bool bridgeCopy();
    void releaseBridged();
    bool takeEntry(core::archive& zip, uint32_t index, core::archive_result* extracted);
    void recogniseHeld();

    uint8_t* patch;  // owned
    uint32_t patchLength;
    bool whole;
    patch::ups_summary summary;

    uint8_t* rom;          // owned: the ROM file's bytes as they came, a trimmed copy's padding after them
    uint32_t romLength;    // the file's bytes
    uint32_t romCapacity;  // the block's bytes: the first part of a longer file, until it is the image
    uint32_t romReceived;
    uint32_t imageLength;  // the recorded size of the image the ROM is taken for
    bool imageIsB;         // the engine found the ROM to be the patched image
    RomFit romFit;
    uint32_t romEntry;  // the archive entry the ROM came from; none is UINT32_MAX
    uint32_t romCrc;    // of the file's bytes as they came, where romCrcKnown
    bool romCrcKnown;

    ExpectedRom expected;
    bool expectedKnown;
    KnownCopies copyList;
    bool copiesFailed;
    bool bridgeTried;          // for the ROM held: a ROM meets at most one bridge
    const KnownCopy* bridged;  // the copy the ROM was, once bridged
    uint8_t* bridgedImage;     // owned: the original made from the ROM, until the output is
    uint32_t bridgedLength;
    FileFacts refused;
    bool refusedKnown;

    uint8_t* out;  // owned
    uint32_t outLength;
    JobOutcome result;
    JobProgress* watcher;  // not owned
};

// The one way a ROM's bytes come into a job, wherever they come from: a file or a block
// poured in (core::pour), an archive entry extracted into it, the page's chunks. The ROM
// of length bytes is begun when the first room is asked for (or begun is), so that an
// archive has checked its entry before the job takes a block for it. It counts the bytes
// into the job's progress as stage, and ends the job as cancelled at the next room once
// the progress asks.
class RomIntake : public core::archive_sink {
public:
    RomIntake(PatchJob& job, uint64_t length, JobStage stage) : job(&job), length(length), stage(stage) {}
    // At most progressSlice bytes at a time, so that the progress moves and a cancel is
    // seen while a long file comes in.
    uint8_t* room(uint32_t* count) override;
    void filled(uint32_t count) override;
    bool passing(uint64_t done, uint64_t ahead) override;
    // Begins the ROM if it is not begun; false when the job refused it (outcome() says why).
    bool begun();

    static constexpr uint32_t progressSlice = 1u << 20;

private:
    bool stopped();

    PatchJob* job;  // not owned
    uint64_t length;
    JobStage stage;
    uint64_t before = 0;  // the archive's bytes decoded ahead of the entry's own
    uint64_t taken = 0;
    bool started = false;
    bool accepted = false;
    bool announced = false;  // the stage begun in the progress
};

// Pours source's bytes into the job as the ROM: true when all of them went in, false
// with the job's refusal (unreadable when the source failed).
bool takeRom(PatchJob& job, core::archive_source& source);
