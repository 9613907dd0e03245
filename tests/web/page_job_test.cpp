/*
 * Drives a PageJob through the calls a web page makes and pins the bytes, download names and exact
 * words it gives back. Tests build an original and a translated image, make a patch from the two,
 * copy it into the job's own block and have the job describe it before files go through runJob.
 * That helper collects what the job holds into a result and cuts the trailing facts off the
 * message, so the two are compared apart. One job often takes several files in a row, so the tests
 * also show that a new file is not answered with what an earlier one left.
 */
#include "web/page_job.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "job/messages.h"
#include "tests/support/patch_maker.h"
#include "tests/support/scratch.h"
#include "tests/support/zip_maker.h"

using bytes = std::vector<uint8_t>;

namespace {

// These texts are typed out in full rather than taken from the code under test, so a change of
// wording there fails here until both agree. The {file} mark is filled by with(). The lines about
// the file given are not part of them, because runJob cuts those off first.
const char translatedMessage[] =
    "Boing! Patching successful!\nSave the translated ROM with the button below:\n{file}\n"
    "The file you chose was not changed.";
const char originalMessage[] =
    "Boing! Patching successful!\n"
    "This ROM was already translated, so the patch turned it back into the original Japanese ROM.\n"
    "The download below is that original ROM, not the translation:\n{file}\n"
    "The file you chose was not changed.";
const char wrongRomMessage[] =
    "Error: this is not the original ZARVONA ROM file.\n"
    "Please make sure you have the original, unmodified Japanese ZARVONA ROM, and choose it again.";
const char corruptedMessage[] = "Error: UPS patch is corrupted.\nPlease download zarvona-patcher.html again.";
const char unreadableMessage[] = "Unable to read the ROM file.\nPlease choose it again.";
// Expected when the archive does hold .gba entries but none of them fits the patch. An archive
// without such an entry gets noRomMessage, so the two refusals must stay distinct.
const char wrongArchiveRomMessage[] =
    "Error: no file in this .zip file is the original ZARVONA ROM that this patch needs.\n"
    "Please make sure you have the original, unmodified Japanese ZARVONA ROM, and choose it again.";
const char noRomMessage[] =
    "Error: this .zip file holds no Game Boy Advance ROM (no file ending in .gba).\n"
    "Please choose the .zip file that holds the Japanese ZARVONA ROM, or the ROM itself.";
const char severalRomsMessage[] =
    "Error: this .zip file holds more than one Game Boy Advance ROM (files ending in .gba).\n"
    "Please unpack the Japanese ZARVONA ROM from it and choose that file.";
const char damagedArchiveMessage[] =
    "Error: this .zip file is damaged.\n"
    "Please download it again, or unpack the ROM with another program and choose that file.";
const char unsupportedArchiveMessage[] =
    "Error: this page cannot unpack the ROM from this .zip file (it may be encrypted, split into parts, or "
    "made in an unusual way).\nPlease unpack the ROM with another program and choose that file.";

const char encryptedArchiveMessage[] =
    "Error: this .zip file is protected by a password, so this page cannot unpack the ROM from it.\n"
    "Please unpack the ROM with 7-Zip, giving it the password, and choose that file.";

// Gives eight upper-case digits with leading zeros, as the page's facts print a CRC-32: 0x1A2B
// becomes 00001A2B. The ninth char is for the terminator.
std::string hex(uint32_t crc) {
    char text[9];
    snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc));
    return text;
}

// Replaces the first occurrence only. A message without the placeholder comes back unchanged.
std::string with(const char* message, const char* placeholder, const std::string& value) {
    std::string text = message;
    size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, strlen(placeholder), value);
    return text;
}

// A pair of images: a ROM and its translation, of the given lengths.
struct pair {
    // The patch belongs to the two images as they were when it was made: a test that alters
    // original or translated afterwards must make the patch again.
    bytes original, translated, patch;
};

// The translation starts as a copy of the original, is grown with 0x5A bytes or cut to its length,
// and then has a byte changed every 4093 from 0x100 on. XOR with a value other than zero makes
// each of those bytes differ, so images of equal length are still two images: at 5000 bytes,
// offsets 256 and 4349 change. With equal lengths of 0x100 or less nothing would change.
pair makePair(size_t originalLength, size_t translatedLength) {
    pair p;
    p.original = pattern_bytes(originalLength, 7);
    p.translated = p.original;
    p.translated.resize(translatedLength, 0x5A);
    for (size_t at = 0x100; at < translatedLength; at += 4093) p.translated[at] ^= 0x3C;
    p.patch = make_patch(p.original, p.translated);
    return p;
}

// The job with the pair's patch, as the page gives it one.
void loadPatch(PageJob& job, const bytes& patch) {
    // The job owns the block and the caller only fills it, before describePatch reads it. The
    // ASSERT needs a void function and leaves this helper alone, so the calling test goes on after
    // a failure here.
    uint8_t* block = job.patchBlock(static_cast<uint32_t>(patch.size()));
    ASSERT_NE(block, nullptr);
    memcpy(block, patch.data(), patch.size());
}

struct result {
    // Read back from the job at the end, so it is set as well when begin refused the file and run
    // was never called.
    JobOutcome outcome;
    // The message without what it says of the file given, which comes last (facts).
    std::string message, facts, name;
    // A copy of the job's bytes, since the job drops its own output at the next begin.
    bytes output;
    bool begun;  // begin wanted the file's bytes
};

// One job on a file as the page runs it: begin, the bytes into the rooms the job gives
// in pieces of at most 64 KiB as the browser's stream has them, run.
result runJob(PageJob& job, const std::string& fileName, const bytes& file) {
    result r;
    // The job learns the name and the size before it sees a byte, and may refuse on those alone.
    // The outcome and the message are then already set and the feeding below is skipped.
    r.begun = job.begin(fileName.c_str(), file.size());
    if (r.begun) {
        size_t at = 0;
        uint32_t room = 0;
        // The room is asked for again on each pass, because filled changes what is left of it. A
        // null place ends the feeding even with bytes left over, and run is still called to give
        // the verdict.
        for (uint8_t* place; at < file.size() && (place = job.room(&room)) != nullptr;) {
            // The piece is the smallest of the room, 64 KiB and what is left of the file. Where
            // the room is large enough, 300,000 bytes go in as four pieces of 65,536 and a last
            // one of 37,856.
            uint32_t n = room < 65536 ? room : 65536;
            if (n > file.size() - at) n = static_cast<uint32_t>(file.size() - at);
            memcpy(place, file.data() + at, n);
            // Tells the job how many bytes of the room are now valid, so it must follow the copy
            // and come before the next call of room.
            job.filled(n);
            at += n;
        }
        JobOutcome ran = job.run();
        EXPECT_EQ(ran, job.outcome());
    }
    r.outcome = job.outcome();
    r.message = job.message();
    // What the page says of a refused file is pinned by the catalogue's tests and below.
    r.facts = wordFileFacts(job.lastReport(), Voice::page, job.expectedRom()).data();
    // The facts are worded a second time from the job's report and must be the tail of the message
    // after one newline. With a message of 100 characters and facts of 40, the cut is at 59: the
    // tail is the newline and the 40, and 59 characters stay. The size comparison keeps the
    // unsigned subtraction from wrapping round when the message is not the longer one.
    if (!r.facts.empty()) {
        EXPECT_GT(r.message.size(), r.facts.size());
        size_t at = r.message.size() > r.facts.size() ? r.message.size() - r.facts.size() - 1 : 0;
        EXPECT_EQ(r.message.substr(at), "\n" + r.facts);
        r.message.erase(at);
    }
    r.name = job.downloadName();
    if (job.output()) r.output.assign(job.output(), job.output() + job.outputLength());
    // Ties the pointer to the outcome in both directions: a refusal must leave no output, and a
    // success must have one.
    EXPECT_EQ(job.output() != nullptr, jobHasOutput(r.outcome));
    return r;
}

// googletest builds a new fixture for each TEST_F, so each starts with its own pair and a job
// whose patch is loaded and described. If describePatch fails in SetUp, the ASSERT there keeps the
// test body from running.
class PageJobTest : public testing::Test {
protected:
    void SetUp() override {
        loadPatch(job, p.patch);
        ASSERT_TRUE(job.describePatch());
    }
    // 3 MiB and a little more: the sizes differ, and the original's is whole megabytes.
    pair p = makePair(3 << 20, (3 << 20) + 1000);
    PageJob job;
};

}  // namespace

// In the summary, a is the image given first to make_patch and b the second, so a is the original
// and b the translation. The direction of a job rests on that order.
TEST_F(PageJobTest, DescribesThePatch) {
    EXPECT_EQ(job.summary().a.size, p.original.size());
    EXPECT_EQ(job.summary().b.size, p.translated.size());
    EXPECT_EQ(job.summary().a.crc32, zip_crc(p.original));
    EXPECT_EQ(job.summary().b.crc32, zip_crc(p.translated));
}

// Both files go through the same job, which shows that the patch outlives a run and that the
// direction is found anew for each file. The download takes the name of the file given, with its
// capitals kept.
TEST_F(PageJobTest, PatchesARomBothWays) {
    result forward = runJob(job, "ZARVONA (Japan).gba", p.original);
    EXPECT_EQ(forward.outcome, JobOutcome::translated);
    EXPECT_EQ(forward.output, p.translated);
    EXPECT_EQ(forward.name, "ZARVONA (Japan).gba");
    EXPECT_EQ(forward.message, with(translatedMessage, "{file}", "ZARVONA (Japan).gba"));

    // The translated ROM gives the original back, and the player is told so.
    result backward = runJob(job, "translated.GBA", p.translated);
    EXPECT_EQ(backward.outcome, JobOutcome::original);
    EXPECT_EQ(backward.output, p.original);
    EXPECT_EQ(backward.name, "translated.GBA");
    EXPECT_EQ(backward.message, with(originalMessage, "{file}", "translated.GBA"));
}

// With equal lengths the size cannot tell the original from the translation, so the direction has
// to come from the bytes. Of the 100,000 bytes, 25 differ.
TEST(PageJob, TellsTheDirectionOfImagesOfEqualSize) {
    pair same = makePair(100000, 100000);
    PageJob job;
    loadPatch(job, same.patch);
    ASSERT_TRUE(job.describePatch());
    result forward = runJob(job, "rom.gba", same.original);
    EXPECT_EQ(forward.outcome, JobOutcome::translated);
    EXPECT_EQ(forward.output, same.translated);
    result backward = runJob(job, "rom.gba", same.translated);
    EXPECT_EQ(backward.outcome, JobOutcome::original);
    EXPECT_EQ(backward.output, same.original);
}

TEST_F(PageJobTest, RefusesWrongRoms) {
    bytes damaged = p.original;
    // One flipped bit leaves the length at 3,145,728, so this file cannot be told from the
    // original by its size.
    damaged[12345] ^= 1;
    struct Case {
        const char* name;
        bytes file;
        bool begun;  // a file that may be a copy of an image is read; an empty one never
    } cases[] = {
        {"one byte changed", damaged, true},
        {"one byte short", bytes(p.original.begin(), p.original.end() - 1), true},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        result r = runJob(job, "rom.gba", c.file);
        EXPECT_EQ(r.outcome, JobOutcome::wrongRom);
        EXPECT_EQ(r.begun, c.begun);
        // Compared without the facts, which runJob has cut off and checked. A refused file also
        // leaves the download name empty.
        EXPECT_EQ(r.message, std::string(wrongRomMessage));
        EXPECT_EQ(r.name, "");
    }
}

// The window says the ROM's size in its own short form; the page says it once, in bytes,
// in the lines about the file given, and not again in the refusal.
TEST(PageJob, SaysTheRomSizeOnce) {
    // One size below a mebibyte, one a single byte over it and one of exactly two, so both whole
    // and uneven sizes go through the wording.
    for (size_t size : {400000, (1 << 20) + 1, 2 << 20}) {
        SCOPED_TRACE(size);
        pair small = makePair(size, size + 10);
        PageJob job;
        loadPatch(job, small.patch);
        ASSERT_TRUE(job.describePatch());
        // Seven zero bytes are surely refused. What is left once the facts are cut must equal the
        // bare refusal, so a size repeated in it would fail here. The window's wording of the same
        // report is then checked to still name the size.
        EXPECT_EQ(runJob(job, "rom.gba", bytes(7, 0)).message, std::string(wrongRomMessage));
        const std::string window = wordReport(job.lastReport(), Voice::window).data();
        EXPECT_NE(window.find("The ZARVONA ROM is "), std::string::npos) << window;
    }
}

TEST(PageJob, ADamagedPatchRefusesEveryFile) {
    pair small = makePair(5000, 5000);
    bytes damaged = small.patch;
    // The flipped bit keeps the patch's length, so the damage shows only in its content.
    damaged[damaged.size() / 2] ^= 0x40;
    // 17 bytes are one too few for any UPS patch: 4 of magic, two sizes of at least one byte each
    // and three CRC-32s of 4 bytes make 18.
    bytes tooShort(small.patch.begin(), small.patch.begin() + 17);
    for (const bytes* patch : {&damaged, &tooShort}) {
        PageJob job;
        loadPatch(job, *patch);
        EXPECT_FALSE(job.describePatch());
        EXPECT_EQ(job.outcome(), JobOutcome::damagedPatch);
        EXPECT_EQ(std::string(job.message()), corruptedMessage);
        // The file is the right original, so the refusal can only come from the patch. The job
        // keeps that outcome, and begin turns the file down before a byte is read.
        result r = runJob(job, "rom.gba", small.original);
        EXPECT_FALSE(r.begun);
        EXPECT_EQ(r.outcome, JobOutcome::damagedPatch);
        EXPECT_EQ(r.message, corruptedMessage);
    }
}

TEST_F(PageJobTest, AFileThatCouldNotBeReadEndsTheJob) {
    // Only begin is called and no byte is given, so the job knows the size of the file but cannot
    // have its CRC-32. The message is read straight from the job here, so the facts are still at
    // its end.
    ASSERT_TRUE(job.begin("rom.gba", p.original.size()));
    EXPECT_EQ(job.unreadable(), JobOutcome::unreadable);
    EXPECT_EQ(std::string(job.message()), std::string(unreadableMessage) +
                                              "\nYour file: 3,145,728 bytes (its CRC-32 was not computed).\n"
                                              "The ROM this patch needs: 3,145,728 bytes, CRC-32 " +
                                              hex(zip_crc(p.original)) + ".");
    EXPECT_EQ(job.output(), nullptr);
    // Run after that has nothing to work on and changes nothing.
    EXPECT_EQ(job.run(), JobOutcome::unreadable);
}

TEST_F(PageJobTest, TheOutputStaysUntilReleasedOrTheNextJob) {
    runJob(job, "rom.gba", p.original);
    ASSERT_NE(job.output(), nullptr);
    job.releaseOutput();
    EXPECT_EQ(job.output(), nullptr);
    EXPECT_EQ(job.outputLength(), 0u);

    runJob(job, "rom.gba", p.original);
    ASSERT_NE(job.output(), nullptr);
    // The old output goes as soon as begin is called, before the new file has given a byte, so the
    // caller must have finished with the download by then. Three bytes are enough to show it.
    EXPECT_TRUE(job.begin("other.gba", 3));
    EXPECT_EQ(job.output(), nullptr);
}

TEST_F(PageJobTest, PatchesTheRomInsideAnArchive) {
    // As long as the original but with other bytes, so the entry cannot be picked by its size.
    bytes other = pattern_bytes(p.original.size(), 99);
    struct Case {
        const char* name;
        std::vector<zip_item> entries;
        const char* download;
    } cases[] = {
        {"deflated", {zip_file("ZARVONA (Japan).gba", p.original)}, "ZARVONA (Japan).gba"},
        {"stored", {zip_file("rom.gba", p.original, 0)}, "rom.gba"},
        {"in a folder, beside a text",
         {zip_file("readme.txt", bytes(50, 'x')), zip_file("roms/Z.GBA", p.original)},
         "Z.GBA"},
        // The entry the patch records is the ROM, whatever other ROMs the archive holds.
        {"beside another game's ROM",
         {zip_file("other.gba", other), zip_file("zarvona.gba", p.original)},
         "zarvona.gba"},
        {"beside macOS's extra data",
         {zip_file("__MACOSX/._rom.gba", p.original), zip_file("rom.gba", p.original)},
         "rom.gba"},
    };
    // The download is named after the entry without its folder: roms/Z.GBA gives Z.GBA. The
    // archive's own name plays no part in it, and its capital .ZIP must still be taken as an
    // archive. In the macOS case both entries hold the right bytes, so the name expected is what
    // shows that the __MACOSX one is passed over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        result r = runJob(job, "download.ZIP", make_zip(c.entries).bytes);
        EXPECT_EQ(r.outcome, JobOutcome::translated);
        EXPECT_EQ(r.output, p.translated);
        EXPECT_EQ(r.name, c.download);
        EXPECT_EQ(r.message, with(translatedMessage, "{file}", c.download));
    }
    result back = runJob(job, "translated.zip", make_zip({zip_file("t.gba", p.translated)}).bytes);
    EXPECT_EQ(back.outcome, JobOutcome::original);
    EXPECT_EQ(back.output, p.original);
}

TEST_F(PageJobTest, ArchivesOfTheFormatsMostEntriesAreAnsweredAtOnce) {
    // 65,534 one-byte ROMs, and 65,534 records of one deflated entry of 31 MiB: the job
    // judges them by their records (job_patch_job_test counts what it reads of them), so
    // the page answers both without unpacking one entry after another for minutes.
    std::vector<zip_item> ones;
    // The plain .zip format counts its entries in 16 bits and keeps 65,535 as the mark of the
    // Zip64 form, which leaves 65,534. The cast lets the byte wrap, so entry 256 holds 0 again,
    // and each entry is far too short to be either image.
    for (uint32_t i = 0; i < 65534; i++) {
        ones.push_back(zip_file("rom" + std::to_string(i) + ".gba", bytes{static_cast<uint8_t>(i)}, 0));
    }
    const std::string refused = std::string(wrongArchiveRomMessage);
    result tiny = runJob(job, "many.zip", make_zip(ones).bytes);
    EXPECT_EQ(tiny.outcome, JobOutcome::wrongArchiveRom);
    EXPECT_EQ(tiny.message, refused);
    // One small packed entry is named by each of the records. Unpacking it anew for each would
    // produce 65,534 times 31 MiB, almost 2 TiB, from a small archive.
    result shared =
        runJob(job, "shared.zip", make_zip_of_repeated_record(zip_zeros("rom.gba", 31u << 20), 65534).bytes);
    EXPECT_EQ(shared.outcome, JobOutcome::wrongArchiveRom);
    EXPECT_EQ(shared.message, refused);
}

TEST_F(PageJobTest, RefusesArchivesItCannotTakeTheRomFrom) {
    bytes archive = make_zip({zip_file("rom.gba", p.original)}).bytes;
    // The record that ends a .zip file takes 22 bytes when there is no comment, so cutting 30
    // removes it whole, along with the end of what stands before it.
    bytes cut(archive.begin(), archive.end() - 30);
    zip_made damagedData = make_zip({zip_file("rom.gba", p.original, 0)});
    // A local header has 30 fixed bytes and then the name, here the 7 of rom.gba, so this reaches
    // 100 bytes into the data, provided no extra field stands between. The entry is stored rather
    // than deflated, so the changed byte is still read without trouble and only the CRC-32 shows
    // the damage.
    damagedData.bytes[damagedData.local[0] + 30 + 7 + 100] ^= 0xFF;
    zip_item encrypted = zip_file("rom.gba", p.original, 0);
    // Bit 0 of a .zip entry's flags marks it as encrypted. The data stays plain, so the answer has
    // to come from the flag.
    encrypted.flags = 1;
    struct Case {
        const char* name;
        bytes archive;
        JobOutcome outcome;
        std::string message;
    } cases[] = {
        {"no .gba entry", make_zip({zip_file("rom.bin", p.original)}).bytes, JobOutcome::noRom, noRomMessage},
        {"only macOS's extra data", make_zip({zip_file("__MACOSX/._rom.gba", p.original)}).bytes,
         JobOutcome::noRom, noRomMessage},
        {"the ROM and the translation",
         make_zip({zip_file("a.gba", p.original), zip_file("b.gba", p.translated)}).bytes,
         JobOutcome::severalRoms, severalRomsMessage},
        {"a wrong ROM inside", make_zip({zip_file("rom.gba", bytes(1000, 1))}).bytes,
         JobOutcome::wrongArchiveRom, std::string(wrongArchiveRomMessage)},
        {"cut short", cut, JobOutcome::damagedArchive, damagedArchiveMessage},
        {"data failing its CRC-32", damagedData.bytes, JobOutcome::damagedArchive, damagedArchiveMessage},
        {"not an archive at all", p.original, JobOutcome::damagedArchive, damagedArchiveMessage},
        {"encrypted", make_zip({encrypted}).bytes, JobOutcome::encryptedArchive, encryptedArchiveMessage},
        {"packed with BZip2", make_zip({zip_file("rom.gba", p.original, 12)}).bytes,
         JobOutcome::unsupportedArchive, unsupportedArchiveMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        result r = runJob(job, "rom.zip", c.archive);
        // An archive is judged only after it has been read, so begin wants the bytes in each of
        // these cases. The name decides that it is treated as an archive: the bare original, given
        // as rom.zip, is called damaged and not patched.
        EXPECT_TRUE(r.begun);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.name, "");
    }
}

TEST_F(PageJobTest, NoMemoryForTheFileIsAMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__)
    const char memoryMessage[] =
        "Not enough memory to patch the ROM.\nPlease close other tabs or apps and try again.";
    // An archive may be of any size, and so may the patch the page carries: each of these
    // is larger than the allocator gives.
    const uint32_t huge = 1536u << 20;
    // 1536 MiB is 1,610,612,736 bytes, below the 2 GiB at which an archive is refused for its
    // size, so the lack of memory is the reason here. begin reports it at once and asks for no
    // bytes.
    EXPECT_FALSE(job.begin("huge.zip", huge));
    EXPECT_EQ(job.outcome(), JobOutcome::outOfMemory);
    EXPECT_EQ(std::string(job.message()), memoryMessage);
    // A second job, because the fixture's already holds its patch. A patchBlock that fails sets
    // the outcome and the message itself, so the page can show them without another call.
    PageJob fresh;
    EXPECT_EQ(fresh.patchBlock(huge), nullptr);
    EXPECT_EQ(fresh.outcome(), JobOutcome::outOfMemory);
    EXPECT_EQ(std::string(fresh.message()), memoryMessage);
#else
    GTEST_SKIP() << "only the sanitizer and WebAssembly builds have allocators that refuse large blocks";
#endif
}

TEST_F(PageJobTest, FilesNoFileSystemHereHoldsAreRefusedUnread) {
    // 2 GiB and more: an archive that large is not read, a ROM that large is not the ROM.
    EXPECT_FALSE(job.begin("huge.zip", uint64_t{1} << 31));
    EXPECT_EQ(job.outcome(), JobOutcome::unsupportedArchive);
    // 5 GiB needs more than 32 bits: cut down to them it would read as 1 GiB, so the size has to
    // stay 64-bit all the way. The shift is done on a uint64_t because an int cannot hold the
    // result.
    EXPECT_FALSE(job.begin("huge.gba", uint64_t{5} << 30));
    EXPECT_EQ(job.outcome(), JobOutcome::wrongRom);
}

TEST(PageJob, SaysWhatWasDoneWithATrimmedOrOverDumpedRom) {
    // 3 MiB, of which 2,000,000 bytes are data and the rest 0xFF padding.
    bytes original = pattern_bytes(2000000, 51);
    // The last 1,145,728 bytes are padding, and that is what makes a copy cut at 2,000,000 one
    // that can be restored.
    original.resize(3 << 20, 0xFF);
    bytes translated = original;
    // The changes stop before 2,000,000, so the translation ends in the same padding and can be
    // trimmed as well.
    for (size_t at = 0x40; at < 2000000; at += 5003) translated[at] ^= 0x21;
    PageJob job;
    loadPatch(job, make_patch(original, translated));
    ASSERT_TRUE(job.describePatch());
    bytes mirrored = original, padded = original;
    // The mirrored copy is the image twice, 6 MiB. The padded one has 1 MiB of zeros after it, a
    // filler other than the 0xFF inside the image.
    mirrored.insert(mirrored.end(), original.begin(), original.end());
    padded.resize(4 << 20, 0x00);
    const std::string saved =
        "Save the translated ROM with the button below:\nrom.gba\nThe file you chose was not changed.";
    struct Case {
        const char* name;
        bytes file;
        JobOutcome outcome;
        std::string message;
    } cases[] = {
        {"trimmed", bytes(original.begin(), original.begin() + 2000000), JobOutcome::translated,
         "Boing! Patching successful!\nYour ROM was a trimmed copy: the download has its full size again "
         "(3MB).\n" +
             saved},
        {"mirrored", mirrored, JobOutcome::translated,
         "Boing! Patching successful!\nYour ROM held the game more than once; the download holds it once.\n" +
             saved},
        {"padded", padded, JobOutcome::translated,
         "Boing! Patching successful!\nYour ROM had padding after the game, which the download leaves "
         "out.\n" +
             saved},
        {"the translation trimmed", bytes(translated.begin(), translated.begin() + 2500000),
         JobOutcome::original,
         "Boing! Patching successful!\nYour ROM was a trimmed copy: the download has its full size again "
         "(3MB).\n"
         "This ROM was already translated, so the patch turned it back into the original Japanese ROM.\n"
         "The download below is that original ROM, not the translation:\nrom.gba\n"
         "The file you chose was not changed."},
        {"as it is", original, JobOutcome::translated, "Boing! Patching successful!\n" + saved},
    };
    // The output must be the full image whatever was done to the file given. The translation is
    // cut at 2,500,000, which leaves 500,000 bytes of its padding on, so a trimmed copy need not
    // end where the data does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        result r = runJob(job, "rom.gba", c.file);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.output, c.outcome == JobOutcome::translated ? translated : original);
    }
    // A refusal tells nothing of a copy the job recognised on the way: two copies trimmed
    // at two lengths in one archive are two ROMs, and that is all the page says.
    bytes trimmed(original.begin(), original.begin() + 2000000);
    // One byte longer than the other, and that byte is padding. Both come from the same original,
    // but the job counts them as two ROMs and does not choose between them.
    bytes longer(original.begin(), original.begin() + 2000001);
    result two =
        runJob(job, "two.zip", make_zip({zip_file("a.gba", trimmed), zip_file("b.gba", longer)}).bytes);
    EXPECT_EQ(two.outcome, JobOutcome::severalRoms);
    EXPECT_EQ(two.message, severalRomsMessage);
    EXPECT_TRUE(two.output.empty());
    // One of them, and the page says what was done with it.
    result one = runJob(job, "one.zip", make_zip({zip_file("a.gba", trimmed)}).bytes);
    EXPECT_EQ(one.outcome, JobOutcome::translated);
    EXPECT_EQ(
        one.message,
        "Boing! Patching successful!\nYour ROM was a trimmed copy: the download has its full size again "
        "(3MB).\nSave the translated ROM with the button below:\na.gba\nThe file you chose was not changed.");
}

// A GBA ROM's header in a pair's original, with its title, game code, fixed byte and
// complement: the release takes the expected ROM from it.
void giveHeader(bytes& rom, const char* code) {
    // Clears 0xA0 to 0xBF, so the rest of the title and the revision at 0xBC are zero, and the
    // image must be at least 0xC0 bytes long. As this changes the original, callers make the patch
    // again afterwards.
    memset(rom.data() + 0xA0, 0, 0x20);
    memcpy(rom.data() + 0xA0, "ZARVONA", 7);
    memcpy(rom.data() + 0xAC, code, 4);
    rom[0xB2] = 0x96;
    uint8_t sum = 0;
    // The complement covers 0xA0 to 0xBC, so it has to be worked out after the title, the code and
    // the fixed byte are in. For ZARVONA and AZVJ the sum is 0xF2 in its low byte; adding 0x19
    // gives 0x0B there, and negating that gives 0xF5.
    for (size_t i = 0xA0; i <= 0xBC; i++) sum = static_cast<uint8_t>(sum + rom[i]);
    rom[0xBD] = static_cast<uint8_t>(-(sum + 0x19));
}

// The file of the known copies as the page gives it to the job.
CopiesRead giveCopies(PageJob& job, const bytes& file) {
    // Works as loadPatch does: the job owns the block, and takeCopies reads what was put there.
    // The check is an EXPECT with an if because an ASSERT cannot be used in a function that
    // returns a value.
    uint8_t* block = job.copiesBlock(static_cast<uint32_t>(file.size()));
    EXPECT_NE(block, nullptr);
    if (block) memcpy(block, file.data(), file.size());
    return job.takeCopies();
}

// The page turns a copy the team knows into the original by its bridge, then patches it;
// a bad dump of the original is told as one; a damaged list leaves the original patching.
TEST(PageJob, PatchesTheCopiesTheTeamKnows) {
    pair p = makePair(300000, 301000);
    giveHeader(p.original, "AZVJ");
    // makePair made its patch before the header went in, so that patch no longer fits this
    // original.
    p.patch = make_patch(p.original, p.translated);
    bytes revision = p.original;
    revision[0xBC] = 1;
    for (size_t at = 0x1000; at < revision.size(); at += 7001) revision[at] ^= 0x66;
    // The bridge is an ordinary patch from the known copy to the original. The job applies it
    // first and the translation's patch after it. KnownCopy only points at these bytes, so they
    // must live until writeKnownCopies has used them.
    const bytes bridge = make_patch(revision, p.original);
    KnownCopy copy;
    memcpy(copy.label, "Revision 1", 10);
    copy.size = static_cast<uint32_t>(revision.size());
    copy.crc = zip_crc(revision);
    copy.bridge = bridge.data();
    copy.bridgeLength = static_cast<uint32_t>(bridge.size());
    ExpectedRom expected;
    ASSERT_TRUE(readExpectedRom(p.original.data(), static_cast<uint32_t>(p.original.size()), &expected));
    uint32_t length = 0;
    uint8_t* written = writeKnownCopies(expected, &copy, 1, &length);
    ASSERT_NE(written, nullptr);
    // The array returned belongs to the caller, so it is copied into a vector and then given back
    // with delete[].
    const bytes carried(written, written + length);
    delete[] written;
    bytes badDump = p.original;
    // Far past the header and without a change of length, so header and size still fit and only
    // the content is wrong. The facts expected for this file further down say just that.
    badDump[150000] ^= 0x10;

    PageJob job;
    loadPatch(job, p.patch);
    ASSERT_TRUE(job.describePatch());
    // Without a file the page knows the patch's own images only.
    EXPECT_EQ(job.takeCopies(), CopiesRead::none);
    // The same file is refused before the list is given and patched after it, so the success below
    // is owed to the list.
    EXPECT_EQ(runJob(job, "rev1.gba", revision).outcome, JobOutcome::wrongRom);
    ASSERT_EQ(giveCopies(job, carried), CopiesRead::read);
    result r = runJob(job, "rev1.gba", revision);
    EXPECT_EQ(r.outcome, JobOutcome::translated);
    EXPECT_TRUE(r.output == p.translated);
    EXPECT_EQ(r.name, "rev1.gba");
    EXPECT_EQ(r.message,
              "Boing! Patching successful!\nYour ROM was Revision 1: it was first turned into the original "
              "Japanese ROM, then translated.\nSave the translated ROM with the button below:\nrev1.gba\n"
              "The file you chose was not changed.");
    r = runJob(job, "bad.gba", badDump);
    EXPECT_EQ(r.outcome, JobOutcome::wrongRom);
    EXPECT_EQ(r.message, wrongRomMessage);
    EXPECT_NE(
        r.facts.find("That is this game with the right header and size, but other bytes: a modified copy"),
        std::string::npos)
        << r.facts;

    bytes damaged = carried;
    damaged[damaged.size() - 1] ^= 0x80;
    // A damaged list also puts an end to the good one read before it: the revision that was
    // patched above is refused again below, now with a line about the list. The original needs no
    // list and still patches.
    EXPECT_EQ(giveCopies(job, damaged), CopiesRead::damaged);
    r = runJob(job, "rom.gba", p.original);
    EXPECT_EQ(r.outcome, JobOutcome::translated);
    EXPECT_TRUE(r.output == p.translated);
    r = runJob(job, "rev1.gba", revision);
    EXPECT_EQ(r.outcome, JobOutcome::wrongRom);
    EXPECT_EQ(
        r.message,
        "Error: this is not the original ZARVONA ROM file.\nThe list of the other copies in this page is "
        "damaged: download zarvona-patcher.html again.\nPlease make sure you have the original, unmodified "
        "Japanese ZARVONA ROM, and choose it again.");
}

// The page says what a refused file is, knowing the expected ROM, after its message.
TEST(PageJob, SaysWhatTheRefusedFileIs) {
    pair p = makePair(300000, 300000);
    giveHeader(p.original, "AZVJ");
    p.patch = make_patch(p.original, p.translated);
    PageJob job;
    loadPatch(job, p.patch);
    ASSERT_TRUE(job.describePatch());
    ExpectedRom expected;
    ASSERT_TRUE(readExpectedRom(p.original.data(), static_cast<uint32_t>(p.original.size()), &expected));
    // The page carries the expected ROM in its file of the known copies, here without a
    // copy; a damaged file tells nothing of it.
    uint32_t length = 0;
    uint8_t* written = writeKnownCopies(expected, nullptr, 0, &length);
    ASSERT_NE(written, nullptr);
    const bytes carried(written, written + length);
    delete[] written;
    bytes damaged = carried;
    damaged[12] ^= 0x01;
    // The damaged file is given first, while the job has no good one yet, so the empty words show
    // that nothing was taken from it. The good file then replaces it for the cases below.
    EXPECT_EQ(giveCopies(job, damaged), CopiesRead::damaged);
    EXPECT_STREQ(job.expectedWords(), "");
    ASSERT_EQ(giveCopies(job, carried), CopiesRead::read);
    EXPECT_STREQ(job.expectedWords(), "Its header names ZARVONA (AZVJ), for Japan, revision 0.");

    const std::string needed =
        "The ROM this patch needs: 300,000 bytes, CRC-32 " + hex(zip_crc(p.original)) + ".";
    bytes usa = p.original;
    // Only the last letter of the game code changes, and with it the complement, from 0xF5 to
    // 0xFA. Title, size and all other bytes stay those of the game this patch needs.
    giveHeader(usa, "AZVE");
    bytes page = bytes(600, ' ');
    memcpy(page.data(), "<!DOCTYPE html><html><body>", 27);
    // Refused by the size and CRC-32 in the archive's records, so its facts name these two alone,
    // while the same ROM given bare is described by its header too.
    const bytes wrongInside = make_zip({zip_file("rom.gba", usa)}).bytes;
    bytes rar = bytes(2000, 0x33);
    // The signature ends in a zero byte, so its length is given as 8 instead of being measured as
    // a string.
    memcpy(rar.data(), "Rar!\x1A\x07\x01\x00", 8);
    struct Case {
        const char* what;
        const char* name;
        bytes file;
        std::string facts;
    } cases[] = {
        {"the game for another region", "rom.gba", usa,
         "Your file is the Game Boy Advance game ZARVONA (AZVE), for the USA, revision 0.\n"
         "That is this game for another region: this patch needs the one for Japan (AZVJ).\n"
         "Your file: 300,000 bytes, CRC-32 " +
             hex(zip_crc(usa)) + ".\n" + needed},
        {"a web page saved as the ROM", "rom.gba", page,
         "Your file is a web page, not a ROM: the download went wrong (a phone or a site saved a page in its "
         "place).\nYour file: 600 bytes, CRC-32 " +
             hex(zip_crc(page)) + ".\n" + needed},
        {"the game for another region in an archive, by its records", "rom.zip", wrongInside,
         "The ROM in it: 300,000 bytes, CRC-32 " + hex(zip_crc(usa)) + ".\n" + needed},
        {"a .rar archive named .zip", "rom.zip", rar,
         "Your file is a .rar archive: the ROM must be unpacked from it first.\n"
         "Your file: 2,000 bytes, CRC-32 " +
             hex(zip_crc(rar)) + ".\n" + needed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        result r = runJob(job, c.name, c.file);
        EXPECT_EQ(r.facts, c.facts);
    }
    // A ROM file of 2 GiB or more is refused unread: its size alone.
    EXPECT_FALSE(job.begin("huge.gba", uint64_t{5} << 30));
    EXPECT_EQ(std::string(job.message()).substr(std::string(job.message()).find("Your file")),
              "Your file: 5,368,709,120 bytes (its CRC-32 was not computed).\n" + needed);
}
