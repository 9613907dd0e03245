#include "job/patch_job.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "archive/zip_archive.h"
#include "job/chosen_file.h"
#include "patch/crc32.h"
#include "tests/support/patch_maker.h"
#include "tests/support/scratch.h"
#include "tests/support/zip_maker.h"
#if defined(ZARVONA_ALLOCATIONS)
#include "tests/support/array_allocations.h"
#endif

using bytes = std::vector<uint8_t>;

namespace {

// A ROM and its translation, and the patch between them.
struct Images {
    bytes original, translated, patch;
    // The translation is the original brought to its own length, with scattered bytes changed. For
    // lengths 5000 and 6000 the bytes at 256 and 4349 differ, and 5000 to 5999 are new bytes of
    // 0x5A. The XOR value is not zero, so a byte it touches always changes.
    Images(size_t originalLength, size_t translatedLength) {
        original = pattern_bytes(originalLength, 7);
        translated = original;
        translated.resize(translatedLength, 0x5A);
        for (size_t at = 0x100; at < translatedLength; at += 4093) translated[at] ^= 0x3C;
        patch = make_patch(original, translated);
    }
};

// Gives takePatch a block of its own made with new[]. No test frees it afterwards, not even when
// takePatch returns false: the block belongs to the job from that call on.
uint8_t* copied(const bytes& content) {
    // An empty patch still gets a real block of one byte, while the length passed beside it stays
    // 0.
    uint8_t* block = new uint8_t[content.size() ? content.size() : 1];
    // The data pointer of an empty vector may be null, which memcpy must not be given even for no
    // bytes.
    if (!content.empty()) memcpy(block, content.data(), content.size());
    return block;
}

struct Outcome {
    JobOutcome outcome;
    // A copy, so it stays valid when the job releases its output or begins another ROM.
    bytes output;
    bool read;  // the job asked for the ROM's bytes
};

// The job on a ROM's bytes, given in pieces of at most 64 KiB as a front end reading a
// file gives them.
Outcome onRom(PatchJob& job, const bytes& rom) {
    Outcome o{JobOutcome::translated, {}, false};
    // A refused length skips both the reading and apply; the outcome is then the one beginRom has
    // set.
    if (job.beginRom(rom.size())) {
        size_t at = 0;
        uint32_t room = 0;
        // romRoom gives the place for the next bytes and how many fit there. Null ends the loop,
        // either because the file is complete or because the job has already decided against it.
        for (uint8_t* place; (place = job.romRoom(&room)) != nullptr;) {
            o.read = true;
            uint32_t n = room < 65536 ? room : 65536;
            // The last piece is usually shorter than the room; without this limit the copy would
            // run past the end of the ROM.
            if (n > rom.size() - at) n = static_cast<uint32_t>(rom.size() - at);
            memcpy(place, rom.data() + at, n);
            // The job learns here how many bytes were really written, so this has to come before
            // the next romRoom.
            job.romFilled(n);
            at += n;
        }
        // Asked even when the reading ended in a refusal: apply then returns false and the output
        // stays empty.
        if (job.apply()) o.output.assign(job.output(), job.output() + job.outputLength());
    }
    o.outcome = job.outcome();
    // Checked on every run: the job holds an output exactly when its outcome is one that has an
    // image.
    EXPECT_EQ(job.output() != nullptr, jobHasOutput(o.outcome));
    return o;
}

// Where these tests' archive jobs put their output: nowhere, it stays in the job.
class OutputLeftInJob : public JobOutput {
public:
    Placement reserve(const JobReport&) override { return Placement::placed; }
    void fileRead(PatchJob&) override {}
    Placement place(PatchJob&, const JobReport&, core::string*, core::write_failure*) override {
        return Placement::placed;
    }
};

// The job on an archive held in memory, through the road every front end takes.
Outcome onArchive(PatchJob& job, const bytes& archive) {
    Outcome o{JobOutcome::translated, {}, false};
    core::archive_memory source(archive.data(), archive.size());
    ChosenFile file;
    file.source = &source;
    file.name = "rom.zip";
    file.held = true;
    OutputLeftInJob output;
    JobReport report;
    if (patchChosenFile(job, file, output, report)) {
        o.read = true;
        o.output.assign(job.output(), job.output() + job.outputLength());
    }
    o.outcome = job.outcome();
    EXPECT_EQ(report.outcome, o.outcome);
    EXPECT_EQ(job.output() != nullptr, jobHasOutput(o.outcome));
    return o;
}

}  // namespace

// Every decision of the job: which ROM and which archive gives which image, and every
// refusal, with the patch that the front ends would carry or a damaged one.
TEST(PatchJob, EveryOutcome) {
    // 3 MiB and a little more: the sizes differ.
    Images images(3 << 20, (3 << 20) + 1000);
    Images sameSize(100000, 100000);
    bytes changed = images.original;
    changed[12345] ^= 1;

    bytes badTail = images.patch;
    badTail.back() ^= 0x01;
    bytes badMiddle = images.patch;
    badMiddle[badMiddle.size() / 2] ^= 0x40;
    bytes wrongSignature = images.patch;
    wrongSignature[3] = '2';

    bytes archive = make_zip({zip_file("rom.gba", images.original)}).bytes;
    zip_made failingData = make_zip({zip_file("rom.gba", images.original, 0)});
    failingData.bytes[failingData.local[0] + 30 + 7 + 100] ^= 0xFF;
    zip_item encrypted = zip_file("rom.gba", images.original, 0);
    encrypted.flags = 1;
    bytes other = pattern_bytes(images.original.size(), 99);

    enum Kind { rom, zip };
    struct Case {
        const char* name;
        const bytes& patch;
        Kind kind;
        bytes file;
        JobOutcome outcome;
        const bytes* output;  // the image the job makes, for the outcomes with one
    } cases[] = {
        {"the original", images.patch, rom, images.original, JobOutcome::translated, &images.translated},
        {"the translation gives the original back", images.patch, rom, images.translated,
         JobOutcome::original, &images.original},
        {"images of one size: the original", sameSize.patch, rom, sameSize.original, JobOutcome::translated,
         &sameSize.translated},
        {"images of one size: the translation", sameSize.patch, rom, sameSize.translated,
         JobOutcome::original, &sameSize.original},
        {"one byte changed", images.patch, rom, changed, JobOutcome::wrongRom, nullptr},
        {"one byte short", images.patch, rom, bytes(images.original.begin(), images.original.end() - 1),
         JobOutcome::wrongRom, nullptr},
        {"empty", images.patch, rom, {}, JobOutcome::wrongRom, nullptr},
        {"another game", images.patch, rom, other, JobOutcome::wrongRom, nullptr},

        {"patch checksum damaged", badTail, rom, images.original, JobOutcome::damagedPatch, nullptr},
        {"patch hunks damaged", badMiddle, rom, images.original, JobOutcome::damagedPatch, nullptr},
        {"patch signature wrong", wrongSignature, rom, images.original, JobOutcome::damagedPatch, nullptr},
        {"patch of 17 bytes", bytes(images.patch.begin(), images.patch.begin() + 17), rom, images.original,
         JobOutcome::damagedPatch, nullptr},
        {"patch empty", bytes(), rom, images.original, JobOutcome::damagedPatch, nullptr},
        {"patch damaged, ROM in an archive", badMiddle, zip, archive, JobOutcome::damagedPatch, nullptr},

        {"archive: deflated", images.patch, zip, archive, JobOutcome::translated, &images.translated},
        {"archive: stored, in a folder, beside a text", images.patch, zip,
         make_zip({zip_file("readme.txt", bytes(50, 'x')), zip_file("roms/Z.GBA", images.original, 0)}).bytes,
         JobOutcome::translated, &images.translated},
        {"archive: beside another game's ROM", images.patch, zip,
         make_zip({zip_file("other.gba", other), zip_file("zarvona.gba", images.original)}).bytes,
         JobOutcome::translated, &images.translated},
        {"archive: beside macOS's extra data", images.patch, zip,
         make_zip({zip_file("__MACOSX/._rom.gba", images.original), zip_file("rom.gba", images.original)})
             .bytes,
         JobOutcome::translated, &images.translated},
        {"archive: the translation", images.patch, zip,
         make_zip({zip_file("t.gba", images.translated)}).bytes, JobOutcome::original, &images.original},
        {"archive: no .gba entry", images.patch, zip, make_zip({zip_file("rom.bin", images.original)}).bytes,
         JobOutcome::noRom, nullptr},
        {"archive: only macOS's extra data", images.patch, zip,
         make_zip({zip_file("__MACOSX/._rom.gba", images.original)}).bytes, JobOutcome::noRom, nullptr},
        {"archive: the ROM twice, one ROM", images.patch, zip,
         make_zip({zip_file("a.gba", images.original), zip_file("b.gba", images.original)}).bytes,
         JobOutcome::translated, &images.translated},
        {"archive: both images", images.patch, zip,
         make_zip({zip_file("a.gba", images.original), zip_file("b.gba", images.translated)}).bytes,
         JobOutcome::severalRoms, nullptr},
        {"archive: no entry at all", images.patch, zip, make_zip({}).bytes, JobOutcome::emptyArchive,
         nullptr},
        {"archive: folders only", images.patch, zip, make_zip({zip_file("roms/", {}, 0)}).bytes,
         JobOutcome::emptyArchive, nullptr},
        {"archive: a wrong ROM", images.patch, zip, make_zip({zip_file("rom.gba", bytes(1000, 1))}).bytes,
         JobOutcome::wrongArchiveRom, nullptr},
        {"archive: cut short", images.patch, zip, bytes(archive.begin(), archive.end() - 30),
         JobOutcome::damagedArchive, nullptr},
        {"archive: data failing its CRC-32", images.patch, zip, failingData.bytes, JobOutcome::damagedArchive,
         nullptr},
        {"archive: not an archive at all", images.patch, zip, images.original, JobOutcome::damagedArchive,
         nullptr},
        {"archive: encrypted", images.patch, zip, make_zip({encrypted}).bytes, JobOutcome::encryptedArchive,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatchJob job;
        bool whole = job.takePatch(copied(c.patch), static_cast<uint32_t>(c.patch.size()));
        EXPECT_EQ(whole, c.outcome != JobOutcome::damagedPatch);
        Outcome o = c.kind == rom ? onRom(job, c.file) : onArchive(job, c.file);
        EXPECT_EQ(o.outcome, c.outcome);
        if (c.output) {
            EXPECT_EQ(o.output, *c.output);
        } else {
            EXPECT_TRUE(o.output.empty());
        }
    }
}

// The engine checks the input's CRC-32 and the output's, and tells the job which image
// the input was: the job runs no pass of its own over either, whichever the direction,
// as a ROM or out of an archive (whose own check of the entry is the archive's).
TEST(PatchJob, ChecksumsEachImageOnce) {
    Images images(1 << 20, (1 << 20) + 1000);
    Images sameSize(1 << 20, 1 << 20);
    const bytes zipped = make_zip({zip_file("rom.gba", sameSize.translated)}).bytes;
    const struct {
        const char* name;
        const Images& pair;
        const bytes& file;
        bool archive;
        JobOutcome outcome;
        const bytes& output;
    } cases[] = {
        {"sizes differ, the original", images, images.original, false, JobOutcome::translated,
         images.translated},
        {"sizes differ, the translation", images, images.translated, false, JobOutcome::original,
         images.original},
        {"one size, the original", sameSize, sameSize.original, false, JobOutcome::translated,
         sameSize.translated},
        {"one size, the translation", sameSize, sameSize.translated, false, JobOutcome::original,
         sameSize.original},
        {"one size, the translation in an archive", sameSize, zipped, true, JobOutcome::original,
         sameSize.original},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatchJob job;
        ASSERT_TRUE(job.takePatch(copied(c.pair.patch), static_cast<uint32_t>(c.pair.patch.size())));
        const uint64_t checksummedBefore = patch::crc32_bytes;
        Outcome o = c.archive ? onArchive(job, c.file) : onRom(job, c.file);
        EXPECT_EQ(o.outcome, c.outcome);
        EXPECT_EQ(o.output, c.output);
        // The output's checksum follows from the input's bytes and the hunks: one pass.
        const uint64_t image = c.archive ? c.output.size() : c.file.size();
        EXPECT_EQ(patch::crc32_bytes - checksummedBefore, image);
    }
}

TEST(PatchJob, RecordsWhatThePatchSays) {
    Images images(400000, 410000);
    PatchJob job;
    ASSERT_TRUE(job.takePatch(copied(images.patch), static_cast<uint32_t>(images.patch.size())));
    EXPECT_EQ(job.recorded().a.size, images.original.size());
    EXPECT_EQ(job.recorded().b.size, images.translated.size());
    EXPECT_EQ(job.recorded().a.crc32, zip_crc(images.original));
    EXPECT_EQ(job.recorded().b.crc32, zip_crc(images.translated));
}

TEST(PatchJob, FilesNoImageCanBeAreRefusedUnread) {
    // An empty file, and one of 2 GiB or more, which no file here can be, are never read.
    Images images(5000, 6000);
    // 2 GiB is the first length refused for its size. 5 GiB needs more than 32 bits: cut down to
    // 32 it would read as 1 GiB and pass, so the length has to be compared whole.
    for (uint64_t length : {uint64_t{0}, uint64_t{1} << 31, uint64_t{5} << 30}) {
        SCOPED_TRACE(length);
        PatchJob job;
        ASSERT_TRUE(job.takePatch(copied(images.patch), static_cast<uint32_t>(images.patch.size())));
        EXPECT_FALSE(job.beginRom(length));
        EXPECT_EQ(job.outcome(), JobOutcome::wrongRom);
        uint32_t room = 0;
        // A reading loop that ignores the result of beginRom still ends at once.
        EXPECT_EQ(job.romRoom(&room), nullptr);
    }
}

TEST(PatchJob, KeepsTheRomForABackupUntilReleased) {
    Images images(5000, 6000);
    PatchJob job;
    ASSERT_TRUE(job.takePatch(copied(images.patch), static_cast<uint32_t>(images.patch.size())));
    ASSERT_EQ(onRom(job, images.original).outcome, JobOutcome::translated);
    // apply makes its output in another block and leaves the ROM as it was read.
    ASSERT_NE(job.romBytes(), nullptr);
    EXPECT_EQ(bytes(job.romBytes(), job.romBytes() + job.romBytesLength()), images.original);
    // ROM and output are released separately: the output is still there after this.
    job.releaseRom();
    EXPECT_EQ(job.romBytes(), nullptr);

    // The output stays until released; the next ROM forgets any left.
    ASSERT_NE(job.output(), nullptr);
    job.releaseOutput();
    EXPECT_EQ(job.output(), nullptr);
    EXPECT_EQ(job.outputLength(), 0u);
    // The same job takes a second ROM without a new takePatch, so the patch outlasts the first run
    // and both releases.
    ASSERT_EQ(onRom(job, images.translated).outcome, JobOutcome::original);
    // Three bytes can be no image here, but the length is within range, so the job accepts it and
    // drops the output of the run before.
    EXPECT_TRUE(job.beginRom(3));
    EXPECT_EQ(job.output(), nullptr);
}

TEST(PatchJob, APatchDeclaringAnImageNoFileCanHoldIsDamaged) {
    // The smallest size refused and the largest that 32 bits hold. The next test has 0x7FFFFFFF,
    // one less than the first, accepted from the same maker.
    for (uint64_t declared : {uint64_t{0x80000000}, uint64_t{0xFFFFFFFF}}) {
        SCOPED_TRACE(declared);
        PatchJob job;
        bytes patch = header_only_patch(16512, declared);
        EXPECT_FALSE(job.takePatch(copied(patch), static_cast<uint32_t>(patch.size())));
        EXPECT_EQ(job.outcome(), JobOutcome::damagedPatch);
    }
}

TEST(PatchJob, NoMemoryForTheOutputIsAnOutcome) {
#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__)
    // A whole patch that turns a ROM of 16512 bytes, its recorded original, into an
    // image of 2 GiB - 1 bytes, which a file can hold but this allocator refuses. Its
    // checksum is that of the ROM followed by zeros, so that the block is asked for.
    PatchJob job;
    const bytes rom = pattern_bytes(16512, 3);
    bytes patch = header_only_patch(16512, 0x7FFFFFFF, zip_crc(rom),
                                    patch::crc32_repeat(0, 0x7FFFFFFF - 16512, zip_crc(rom)));
    ASSERT_TRUE(job.takePatch(copied(patch), static_cast<uint32_t>(patch.size())));
    EXPECT_EQ(onRom(job, rom).outcome, JobOutcome::outOfMemory);
#else
    GTEST_SKIP() << "only the sanitizer and WebAssembly builds have allocators that refuse large blocks";
#endif
}

namespace {

// A ROM as cartridge dumps have them: data, then padding to a whole number of MiB.
bytes paddedRom(size_t size, size_t data, uint8_t pad, uint32_t seed) {
    // The first data bytes are the pattern and the rest, up to size, is pad. size must not be
    // below data, or the resize would cut the pattern.
    bytes rom = pattern_bytes(data, seed);
    rom.resize(size, pad);
    return rom;
}

bytes joined(const bytes& first, const bytes& second) {
    bytes all = first;
    all.insert(all.end(), second.begin(), second.end());
    return all;
}

bytes cut(const bytes& rom, size_t length) {
    // length must not exceed the ROM's size, as the end iterator would lie outside it.
    return bytes(rom.begin(), rom.begin() + length);
}

}  // namespace

// A trimmed or over-dumped copy of an image is that image: the output is the other image
// whole, as the patch makes it. Anything else stays a wrong ROM.
TEST(PatchJob, ATrimmedCopyIsFoundWhateverPaddingWasCut) {
    // The cut padding's checksum is combined with the file's, whatever its length: a few
    // bytes past a multiple of 4096, a block, or one byte short of most of the image.
    bytes original = paddedRom(1 << 20, 300000, 0xFF, 35);
    bytes translated = original;
    translated[0x1234] ^= 0x77;
    bytes patch = make_patch(original, translated);
    for (size_t padding : {size_t{1}, size_t{63}, size_t{64}, size_t{4095}, size_t{4096}, size_t{4097},
                           size_t{4096 + 63}, size_t{3 * 4096 + 17}, size_t{(1 << 20) - 300000}}) {
        SCOPED_TRACE(padding);
        PatchJob job;
        ASSERT_TRUE(job.takePatch(copied(patch), static_cast<uint32_t>(patch.size())));
        Outcome o = onRom(job, cut(original, original.size() - padding));
        EXPECT_EQ(o.outcome, JobOutcome::translated);
        EXPECT_EQ(job.fit(), RomFit::trimmed);
        EXPECT_EQ(o.output, translated);
    }
}

// A trimmed or over-dumped copy of an image is that image: the output is the other image
// whole, as the patch makes it. Anything else stays a wrong ROM.
TEST(PatchJob, TrimmedAndOverDumpedCopiesAreTheirImage) {
    const size_t mib = 1 << 20;
    // 2 MiB of which 1,700,000 bytes are data, padded with 0xFF; the translation has more
    // data in the padding, and another ROM is padded with 0x00.
    bytes original = paddedRom(2 * mib, 1700000, 0xFF, 31);
    bytes translated = original;
    // The last byte changed is at 1,797,855, beyond the original's data. There the patch expects
    // 0xFF and makes 0xA5 of it, so a trimmed original needs its padding back before the patch
    // fits. Cutting the translation at 1,850,000 removes nothing but padding.
    for (size_t at = 0x100; at < 1800000; at += 3001) translated[at] ^= 0x5A;
    bytes patch = make_patch(original, translated);
    bytes zeroPadded = paddedRom(2 * mib, 1700000, 0x00, 32);
    bytes zeroTranslated = zeroPadded;
    zeroTranslated[0x200] ^= 0x11;
    bytes zeroPatch = make_patch(zeroPadded, zeroTranslated);
    // Images of two sizes: a translation that doubles the ROM, padded with 0xFF.
    bytes small = paddedRom(mib, 900000, 0xFF, 33);
    bytes doubled = small;
    // Makes the first MiB differ from the small image. The new data ends at 901,000, below
    // 1,048,576, so cutting the doubled image to one MiB loses only padding and gives a file of
    // the small image's size that is not the small image.
    doubled[10] ^= 1;
    for (size_t at = 900000; at < 901000; at++) doubled[at] = static_cast<uint8_t>(at);
    doubled.resize(2 * mib, 0xFF);
    bytes growPatch = make_patch(small, doubled);
    bytes foreignTail = joined(original, pattern_bytes(2 * mib, 34));
    bytes mirrorChanged = joined(original, original);
    // One bit, 1 MiB into the second copy: a mirror has to repeat the image to the last byte.
    mirrorChanged[3 * mib] ^= 1;

    struct Case {
        const char* name;
        const bytes& patch;
        bytes file;
        JobOutcome outcome;
        // Compared only in rows with an output; in the refused rows exact just fills the place.
        RomFit fit;
        const bytes* output;
    } cases[] = {
        {"trimmed at the last data byte", patch, cut(original, 1700000), JobOutcome::translated,
         RomFit::trimmed, &translated},
        {"trimmed at a round size", patch, cut(original, 1800000), JobOutcome::translated, RomFit::trimmed,
         &translated},
        {"trimmed, padded with 0x00", zeroPatch, cut(zeroPadded, 1700001), JobOutcome::translated,
         RomFit::trimmed, &zeroTranslated},
        {"the translation trimmed gives the whole original", patch, cut(translated, 1850000),
         JobOutcome::original, RomFit::trimmed, &original},
        {"mirrored", patch, joined(original, original), JobOutcome::translated, RomFit::mirrored,
         &translated},
        {"mirrored three times", patch, joined(joined(original, original), original), JobOutcome::translated,
         RomFit::mirrored, &translated},
        {"padded with 0xFF", patch, joined(original, bytes(2 * mib, 0xFF)), JobOutcome::translated,
         RomFit::padded, &translated},
        {"padded with 0x00", patch, joined(original, bytes(mib + 7, 0x00)), JobOutcome::translated,
         RomFit::padded, &translated},
        {"the translation mirrored", patch, joined(translated, translated), JobOutcome::original,
         RomFit::mirrored, &original},
        {"as it is", patch, original, JobOutcome::translated, RomFit::exact, &translated},
        {"of the smaller image's size, a trimmed larger one", growPatch, cut(doubled, mib),
         JobOutcome::original, RomFit::trimmed, &small},
        {"the smaller image inside the larger one's size", growPatch, joined(small, bytes(mib, 0xFF)),
         JobOutcome::translated, RomFit::padded, &doubled},

        {"cut inside its data", patch, cut(original, 1600000), JobOutcome::wrongRom, RomFit::exact, nullptr},
        {"a foreign tail", patch, foreignTail, JobOutcome::wrongRom, RomFit::exact, nullptr},
        {"a mirror of another ROM", patch, mirrorChanged, JobOutcome::wrongRom, RomFit::exact, nullptr},
        {"padded with a mix of 0xFF and 0x00", patch,
         joined(joined(original, bytes(100, 0xFF)), bytes(100, 0x00)), JobOutcome::wrongRom, RomFit::exact,
         nullptr},
        {"one byte", patch, bytes(1, 0xFF), JobOutcome::wrongRom, RomFit::exact, nullptr},
        {"of the size, the padding changed", patch,
         [&] {
             // The file already has the full 2 MiB, so there is no padding to add, and its last
             // byte contradicts the image.
             bytes changed = original;
             changed.back() = 0;
             return changed;
         }(),
         JobOutcome::wrongRom, RomFit::exact, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatchJob job;
        ASSERT_TRUE(job.takePatch(copied(c.patch), static_cast<uint32_t>(c.patch.size())));
        Outcome o = onRom(job, c.file);
        EXPECT_EQ(o.outcome, c.outcome);
        if (c.output) {
            EXPECT_EQ(o.output, *c.output);
            EXPECT_EQ(job.fit(), c.fit);
            // The player's file is kept as it was, for a backup.
            ASSERT_NE(job.romBytes(), nullptr);
            // The file as given, not as completed or shortened: 1,700,000 bytes for the first row,
            // although the image it stands for has 2,097,152.
            EXPECT_EQ(bytes(job.romBytes(), job.romBytes() + job.romBytesLength()), c.file);
        } else {
            EXPECT_TRUE(o.output.empty());
        }
    }
}

TEST(PatchJob, CopiesInsideAnArchive) {
    const size_t mib = 1 << 20;
    bytes original = paddedRom(2 * mib, 1500000, 0xFF, 41);
    bytes translated = original;
    translated[0x300] ^= 0x77;
    bytes patch = make_patch(original, translated);
    bytes trimmed = cut(original, 1500000);
    bytes other = pattern_bytes(1500000, 42);
    struct Case {
        const char* name;
        std::vector<zip_item> entries;
        JobOutcome outcome;
        RomFit fit;
        const char* chosen;  // the entry taken
    } cases[] = {
        {"trimmed",
         {zip_file("readme.txt", bytes(10, 'x')), zip_file("z.gba", trimmed)},
         JobOutcome::translated,
         RomFit::trimmed,
         "z.gba"},
        {"trimmed, stored",
         {zip_file("z.gba", trimmed, 0)},
         JobOutcome::translated,
         RomFit::trimmed,
         "z.gba"},
        {"mirrored",
         {zip_file("z.gba", joined(original, original))},
         JobOutcome::translated,
         RomFit::mirrored,
         "z.gba"},
        {"trimmed beside another game's ROM",
         {zip_file("a.gba", other), zip_file("z.gba", trimmed)},
         JobOutcome::translated,
         RomFit::trimmed,
         "z.gba"},
        {"trimmed before another game's ROM",
         {zip_file("z.gba", trimmed), zip_file("a.gba", other)},
         JobOutcome::translated,
         RomFit::trimmed,
         "z.gba"},
        // An entry that is an image as it is wins, unpacked alone.
        {"the ROM as it is beside a trimmed copy",
         {zip_file("t.gba", trimmed), zip_file("r.gba", original)},
         JobOutcome::translated,
         RomFit::exact,
         "r.gba"},
        {"two trimmed copies",
         {zip_file("a.gba", trimmed), zip_file("b.gba", cut(original, 1600000))},
         JobOutcome::severalRoms,
         RomFit::exact,
         nullptr},
        {"only another game's ROM",
         {zip_file("a.gba", other)},
         JobOutcome::wrongArchiveRom,
         RomFit::exact,
         nullptr},
        {"a copy cut inside its data",
         {zip_file("a.gba", cut(original, 1400000))},
         JobOutcome::wrongArchiveRom,
         RomFit::exact,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bytes archive = make_zip(c.entries).bytes;
        PatchJob job;
        ASSERT_TRUE(job.takePatch(copied(patch), static_cast<uint32_t>(patch.size())));
        core::archive_memory source(archive.data(), archive.size());
        core::zip_archive zip;
        ASSERT_EQ(zip.open(source, "rom.zip"), core::archive_result::ok);
        uint32_t index = 0;
        bool chosen = job.chooseArchiveRom(zip, &index);
        EXPECT_EQ(chosen, c.chosen != nullptr);
        if (!chosen) {
            EXPECT_EQ(job.outcome(), c.outcome);
            continue;
        }
        EXPECT_STREQ(zip.entry(index).name, c.chosen);
        ASSERT_TRUE(job.takeArchiveRom(zip, index));
        ASSERT_TRUE(job.apply());
        EXPECT_EQ(job.outcome(), c.outcome);
        EXPECT_EQ(job.fit(), c.fit);
        EXPECT_EQ(bytes(job.output(), job.output() + job.outputLength()), translated);
    }
}

TEST(PatchJob, ALongFileIsReadOnlyAsFarAsItsFirstPartWhenThatIsNoImage) {
    // A file of 2 GiB - 1 bytes of 0xFF: its first part, the larger image's size, is no
    // image, so the rest is never asked for and never held.
    Images images(1 << 20, (1 << 20) + 5000);
    PatchJob job;
    ASSERT_TRUE(job.takePatch(copied(images.patch), static_cast<uint32_t>(images.patch.size())));
#if defined(ZARVONA_ALLOCATIONS)
    // Reset after the images are built and the patch is taken, so that just the blocks asked for
    // from here on count.
    largest_array_allocation = 0;
#endif
    // The largest length accepted, so the refusal has to come from the bytes and not from the
    // length.
    ASSERT_TRUE(job.beginRom(0x7FFFFFFF));
    uint64_t given = 0;
    uint32_t room = 0;
    // given grows after the body, by the room that romRoom reported for that round; the final call
    // returns null and adds nothing.
    for (uint8_t* place; (place = job.romRoom(&room)) != nullptr; given += room) {
        ASSERT_LE(given + room, images.translated.size());
        memset(place, 0xFF, room);
        job.romFilled(room);
    }
    // Exactly 1,053,576 bytes, the larger image's size: the job asks for all of that part and for
    // nothing after it.
    EXPECT_EQ(given, images.translated.size());
    EXPECT_EQ(job.outcome(), JobOutcome::wrongRom);
    // The outcome stands as soon as the reading ends, and a later apply neither succeeds nor
    // changes it.
    EXPECT_FALSE(job.apply());
    EXPECT_EQ(job.outcome(), JobOutcome::wrongRom);
#if defined(ZARVONA_ALLOCATIONS)
    EXPECT_LE(largest_array_allocation, images.translated.size());
#endif
    // 2 GiB and more is no file here: refused before a byte.
    EXPECT_FALSE(job.beginRom(uint64_t{1} << 31));
    // The job was used before, and a refused length leaves no room from that earlier file on
    // offer.
    EXPECT_EQ(job.romRoom(&room), nullptr);
}

namespace {

// An archive in memory that counts what is read of its entries' data and local headers,
// everything before the central directory: the work of unpacking.
class CountingSource : public core::archive_source {
public:
    CountingSource(const zip_made& made)
        : inner(made.bytes.data(), made.bytes.size()), dataEnd(made.central[0]) {}
    uint64_t size() const override { return inner.size(); }
    bool read(uint64_t offset, uint8_t* destination, uint32_t length) override {
        if (offset < dataEnd) {
            entryBytes += length;
            reads++;
        }
        return inner.read(offset, destination, length);
    }
    uint64_t entryBytes = 0;
    uint64_t reads = 0;

private:
    core::archive_memory inner;
    uint64_t dataEnd;
};

struct SearchWork {
    JobOutcome outcome;
    uint64_t entryBytes, reads;
    uint64_t checksummed;  // by patch::crc32: every ROM byte the job took in, and more
    bytes output;
};

SearchWork searchArchive(const Images& images, const zip_made& made) {
    PatchJob job;
    EXPECT_TRUE(job.takePatch(copied(images.patch), static_cast<uint32_t>(images.patch.size())));
    CountingSource source(made);
    core::zip_archive zip;
    EXPECT_EQ(zip.open(source, "rom.zip"), core::archive_result::ok);
    uint32_t index = 0;
    SearchWork work{JobOutcome::translated, 0, 0, 0, {}};
    const uint64_t checksummedBefore = patch::crc32_bytes;
    if (job.chooseArchiveRom(zip, &index) && job.takeArchiveRom(zip, index) && job.apply()) {
        work.output.assign(job.output(), job.output() + job.outputLength());
    }
    work.outcome = job.outcome();
    work.checksummed = patch::crc32_bytes - checksummedBefore;
    work.entryBytes = source.entryBytes;
    work.reads = source.reads;
    return work;
}

}  // namespace

TEST(PatchJob, ArchivesOfTheFormatsMostEntriesAreAnsweredInBoundedWork) {
    // The most entries a .zip file records without zip64, 65,534 here, in two shapes: as
    // many one-byte ROMs (each of which might be a trimmed copy), and as many central
    // records all pointing at one deflated entry of 31 MiB (longer than the images, so a
    // mirror or padded copy, perhaps). The records alone answer the first; the second is
    // unpacked once, as far as an image, however many records point at it.
    const uint32_t count = 65534;
    Images images(1 << 20, (1 << 20) + 3000);
    const uint64_t image = images.translated.size();

    std::vector<zip_item> ones;
    for (uint32_t i = 0; i < count; i++) {
        ones.push_back(zip_file("rom" + std::to_string(i) + ".gba", bytes{static_cast<uint8_t>(i)}, 0));
    }
    SearchWork tiny = searchArchive(images, make_zip(ones));
    EXPECT_EQ(tiny.outcome, JobOutcome::wrongArchiveRom);
    EXPECT_EQ(tiny.entryBytes, 0u);
    EXPECT_EQ(tiny.checksummed, 0u);

    // One of them a trimmed copy of the original: only it is unpacked, once.
    bytes trimmed = images.original;
    trimmed.resize(trimmed.size() - 5000);
    memset(trimmed.data() + trimmed.size() - 100, 0xFF, 100);
    bytes padded = trimmed;
    padded.resize(images.original.size(), 0xFF);
    Images fromPadded(0, 0);
    fromPadded.original = padded;
    fromPadded.translated = images.translated;
    fromPadded.patch = make_patch(padded, images.translated);
    ones[count / 2] = zip_file("trimmed.gba", trimmed, 0);
    SearchWork found = searchArchive(fromPadded, make_zip(ones));
    EXPECT_EQ(found.outcome, JobOutcome::translated);
    EXPECT_EQ(found.output, images.translated);
    EXPECT_LE(found.entryBytes, trimmed.size() + 1000);
    // The copy as it came, the engine's input and output: three images.
    EXPECT_LE(found.checksummed, 3 * image);

    zip_made shared = make_zip_of_repeated_record(zip_zeros("rom.gba", 31u << 20), count);
    SearchWork same = searchArchive(images, shared);
    EXPECT_EQ(same.outcome, JobOutcome::wrongArchiveRom);
    // The entry's compressed data, read once, is much less than an image.
    EXPECT_LE(same.entryBytes, image);
    EXPECT_LE(same.reads, 2 * image / 65536 + 10);
    // What was inflated, as far as the larger image, is checksummed as each image's first part.
    EXPECT_LE(same.checksummed, 2 * image);
    std::cout << "65,534 one-byte entries: " << tiny.entryBytes << " bytes of entries read, "
              << tiny.checksummed << " checksummed; with a trimmed copy " << found.entryBytes << " read, "
              << found.checksummed
              << " checksummed; 65,534 records of one deflated entry: " << same.entryBytes << " bytes in "
              << same.reads << " reads, " << same.checksummed << " checksummed\n";
}

namespace {

// The archive of two entries whose central records alternate, a, b, a, b..., until there
// are count of them, all pointing at the two entries' data.
zip_made make_zip_of_alternating_records(const zip_item& a, const zip_item& b, uint32_t count) {
    zip_made two = make_zip({a, b});
    const size_t directory = two.central[0];
    const size_t records[] = {two.central[0], two.central[1], two.end};
    zip_made zip;
    zip.bytes.assign(two.bytes.begin(), two.bytes.begin() + static_cast<std::ptrdiff_t>(directory));
    zip.local = two.local;
    for (uint32_t i = 0; i < count; i++) {
        zip.central.push_back(zip.bytes.size());
        zip.bytes.insert(zip.bytes.end(), two.bytes.begin() + static_cast<std::ptrdiff_t>(records[i % 2]),
                         two.bytes.begin() + static_cast<std::ptrdiff_t>(records[i % 2 + 1]));
    }
    zip.end = zip.bytes.size();
    zip.bytes.insert(zip.bytes.end(), two.bytes.begin() + static_cast<std::ptrdiff_t>(two.end),
                     two.bytes.end());
    put16(zip.bytes, zip.end + 8, count);
    put16(zip.bytes, zip.end + 10, count);
    put32(zip.bytes, zip.end + 12, static_cast<uint32_t>(zip.end - directory));
    return zip;
}

}  // namespace

TEST(PatchJob, RecordsTakingTurnsBetweenTwoEntriesUnpackEachOnce) {
    // Two deflated entries of 32 MiB + 1 zeros (longer than the images and no whole number
    // of them: only their bytes can tell whether they are mirrors), and a thousand central
    // records pointing at one and the other in turn. Each entry's data is unpacked once,
    // as far as an image, whatever the order of the records.
    Images images(1 << 20, (1 << 20) + 3000);
    const uint64_t image = images.translated.size();
    const uint32_t length = (32u << 20) + 1;
    zip_made turns =
        make_zip_of_alternating_records(zip_zeros("a.gba", length), zip_zeros("b.gba", length), 1000);
    SearchWork work = searchArchive(images, turns);
    EXPECT_EQ(work.outcome, JobOutcome::wrongArchiveRom);
    EXPECT_LE(work.checksummed, 4 * image);
    EXPECT_LE(work.entryBytes, 2 * image);
    std::cout << "1,000 records taking turns between two entries: " << work.entryBytes << " bytes in "
              << work.reads << " reads, " << work.checksummed << " checksummed\n";
}

TEST(PatchJob, ADeclaredSizeCostsNothingUntilAChecksumAllowsIt) {
    // A whole patch of 25 bytes or so declaring an image of 2 GiB - 1, and a ROM of 32 MiB
    // that is no image of it: of the other recorded size (the engine tries it as that
    // image), shorter than both (a trimmed copy, perhaps), longer than one (an
    // over-dumped copy, perhaps). Each is refused without a block of the declared size,
    // and without a pass over one.
    const uint32_t romLength = 32u << 20, largest = 0x7FFFFFFF;
    const bytes rom = pattern_bytes(romLength, 21);
    const struct {
        const char* name;
        uint32_t sizeA, sizeB;
    } cases[] = {
        {"of the original's size", romLength, largest},
        {"of the translation's size", largest, romLength},
        {"shorter than both", largest - 1, largest},
        {"longer than the original", romLength / 2, largest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bytes patch = header_only_patch(c.sizeA, c.sizeB);
        PatchJob job;
        ASSERT_TRUE(job.takePatch(copied(patch), static_cast<uint32_t>(patch.size())));
#if defined(ZARVONA_ALLOCATIONS)
        largest_array_allocation = 0;
#endif
        const uint64_t checksummedBefore = patch::crc32_bytes;
        EXPECT_EQ(onRom(job, rom).outcome, JobOutcome::wrongRom);
        // The ROM's bytes, and an image's first part once more at most: no pass over 2 GiB.
        EXPECT_LE(patch::crc32_bytes - checksummedBefore, 3 * uint64_t{romLength});
#if defined(ZARVONA_ALLOCATIONS)
        EXPECT_LE(largest_array_allocation, size_t{64} << 20);
#endif
    }
}

TEST(PatchJob, SmallFilesAreRefusedWithoutABlockOfTheImagesSize) {
#if defined(ZARVONA_ALLOCATIONS)
    Images images(4 << 20, 4 << 20);
    for (size_t length : {size_t{1}, size_t{1000}}) {
        SCOPED_TRACE(length);
        PatchJob job;
        ASSERT_TRUE(job.takePatch(copied(images.patch), static_cast<uint32_t>(images.patch.size())));
        // Again after takePatch, whose block for the patch would otherwise count.
        largest_array_allocation = 0;
        EXPECT_EQ(onRom(job, bytes(length, 0xFF)).outcome, JobOutcome::wrongRom);
        // If the job filled such a file up with padding to the image's 4,194,304 bytes before
        // refusing it, that block would show here.
        EXPECT_LE(largest_array_allocation, length);
    }
#else
    GTEST_SKIP() << "allocations are counted in the native build";
#endif
}
