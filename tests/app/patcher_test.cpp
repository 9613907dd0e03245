#include "app/patcher.h"

#include "artwork/artwork.h"
#include "tests/app/archive_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/string.h"
#include "core/utf.h"
#include "job/messages.h"
#include "patch/crc32.h"
#include "tests/support/appearing_file.h"
#include "tests/support/array_allocations.h"
#include "tests/support/patch_maker.h"
#include "tests/support/refusing_files.h"
#include "tests/support/scratch.h"
#include "tests/support/tree.h"
#include "tests/support/zip_maker.h"

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

namespace {

// The job's message without the lines that say what a refused file is, which follow the
// refusal's own words (job_messages_test pins them): the words these tests pin.
std::string ownWords(const Patcher& patcher, const core::string& message) {
    JobReport plain = patcher.report;
    plain.fileKnown = false;
    std::string own = wordReport(plain, Voice::window).data();
    core::string facts = wordFileFacts(patcher.report, Voice::window);
    EXPECT_EQ(message.data(), facts.length() > 0 ? own + "\n" + facts.data() : own);
    return own;
}

const char* const successMessage = fixed_text::success;
// A failed write: the fixed headline, then the file that could not be written, why (where
// the system said) and that nothing changed.
const std::string romWriteMessage =
    std::string(fixed_text::romWrite) +
    "\nThe patched ROM could not be saved over rom.gba.\nYour ROM was not changed.";
const std::string romReadOnlyMessage =
    std::string(fixed_text::romWrite) +
    "\nThe patched ROM could not be saved over rom.gba.\nThe file or the disk is "
    "read-only.\nYour ROM was not changed.";
const std::string romFullDiskMessage =
    std::string(fixed_text::romWrite) +
    "\nThe patched ROM could not be saved over rom.gba.\nThe disk is full.\nYour "
    "ROM was not changed.";
const std::string backupMessage =
    std::string(fixed_text::backupWrite) +
    "\nThe backup copy rom.gba.original could not be saved.\nYour ROM was not changed.";
const std::string backupFullDiskMessage =
    std::string(fixed_text::backupWrite) +
    "\nThe backup copy rom.gba.original could not be saved.\nThe disk is "
    "full.\nYour ROM was not changed.";
const char* const corruptedMessage = fixed_text::corrupted;
// For the original of the tests' usual 100,000 bytes.
const std::string wrongArchiveRom = sized(wrongArchiveRomMessage, "98KB");
const std::string wrongRomMessage = sized(fixed_text::wrongRom, "98KB");

#if defined(_WIN32)
const char separator = '\\';
#else
const char separator = '/';
#endif

// An unreadable file and an empty one both come back as an empty vector, so a check against empty
// content cannot tell them apart. The block belongs to the caller, hence the delete[] once it is
// copied.
bytes readFile(const std::string& path) {
    uint32_t length = 0;
    uint8_t* block = core::read_whole_file(path.c_str(), &length);
    if (!block) return {};
    bytes content(block, block + length);
    delete[] block;
    return content;
}

// False when the file does not open or does not close properly. The length passes through 32 bits,
// so content must stay below 4 GiB.
bool writeFile(const std::string& path, const bytes& content) {
    core::file f;
    if (!f.open(path.c_str(), core::file_mode::write)) return false;
    f.write(content.data(), static_cast<uint32_t>(content.size()));
    return f.close();
}

// The ROM as it comes, and as the patch makes it: a few changed runs and a longer tail.
struct Images {
    bytes original;
    bytes patched;
    bytes patch;

    // The original is a fixed pattern, so each test that asks for the same length gets the same
    // three images. The default of 100000 bytes is what the 98KB messages rely on.
    explicit Images(size_t length = 100000) : original(pattern_bytes(length, 21)) {
        patched = original;
        // For 100000 bytes this changes offsets 100, 1097, 2094 and so on up to 99800, 101 single
        // bytes in all. XOR with a nonzero value guarantees that each of them really differs.
        for (size_t i = 100; i < patched.size(); i += 997) patched[i] ^= 0x5A;
        // A twentieth more: 100000 bytes become 105000. The two images must differ in size so that
        // patching has to lengthen the file and unpatching has to shorten it again.
        patched.resize(length + length / 20, 0x33);
        patch = make_patch(original, patched);
    }
};

// A program directory with the patch beside the program and a ROM beside it, and a
// Patcher pointed at them as the command line would.
struct Job {
    scratch_directory dir;
    Images images;
    Patcher patcher;

    // The program itself is never written, as only its directory matters for finding the patch.
    // Both files have to be in place before a test runs the job, but a test may overwrite them
    // first, since run reads them anew.
    explicit Job(const std::string& romName = "rom.gba") {
        dir.write("zarvona.ups", images.patch);
        dir.write(romName, images.original);
        std::string program = dir.path("patcher.exe"), rom = dir.path(romName);
        const char* argv[] = {program.c_str(), rom.c_str()};
        patcher.resolvePaths(2, argv);
    }

    bool run(bool backup, std::string* message) {
        patcher.chooseBackup(backup);
        core::string text;
        bool done = patcher.applyPatch(text);
        *message = ownWords(patcher, text);
        return done;
    }
};

#if defined(_WIN32)
// Device names, which the system's full-path rule turns into "\\.\" paths.
const char* const devices[] = {"NUL", "CON", "\\\\.\\NUL"};
#else
const char* const devices[] = {"/dev/null", "/dev/zero"};
#endif

// Changes the current directory of the whole process while it lives, so relative paths in a test
// resolve inside its scratch folder. The previous one is taken before the change and put back by
// the destructor, even when an ASSERT leaves the test early.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const fs::path& directory) : previous(fs::current_path()) {
        fs::current_path(directory);
    }
    ~CurrentDirectory() { fs::current_path(previous); }

private:
    fs::path previous;
};

}  // namespace

TEST(Patcher, StartsEmpty) {
    Patcher patcher;
    EXPECT_FALSE(patcher.quit);
    EXPECT_STREQ(patcher.patchPath.data(), "");
    EXPECT_STREQ(patcher.romPath.data(), "");
    EXPECT_STREQ(patcher.backupPath.data(), "");
}

TEST(Patcher, DecodesTheArtworkIntoItsPictures) {
    Patcher patcher;
    // The CRC-32s of the PNG sources' pixels in this layout (ImageMagick's "bgra:" of
    // artwork/*.png).
    struct Case {
        const char* name;
        const uint8_t* picture;
        uint32_t width, height;
        uint32_t crc;
    } cases[] = {
        {"success icon", patcher.iconSuccess, iconSize, iconSize, 0xDF0BD675},
        {"failure icon", patcher.iconFailure, iconSize, iconSize, 0x635ED1F2},
        {"banner", patcher.banner, bannerWidth, bannerHeight, 0xD9B3C83B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.picture, nullptr);
        // Each pixel takes four bytes. Widening the width to size_t first makes the whole product
        // use that type. One checksum covers both the decoded values and their order in memory.
        EXPECT_EQ(zip_crc(bytes(c.picture, c.picture + size_t(c.width) * c.height * 4)), c.crc);
    }
}
TEST(Patcher, PatchLiesBesideTheProgram) {
    scratch_directory dir;
    fs::create_directories(dir.native("tool"));
    fs::create_directories(dir.native("elsewhere"));
    // Declared after dir, so it is destroyed first and the old current directory is back before
    // the scratch folder goes. Windows does not let a directory be removed while it is a process's
    // current one.
    CurrentDirectory here(dir.native("elsewhere"));
    const std::string tool = dir.path("tool");

    struct Case {
        std::string argument0;
        std::string patchPath;
    } cases[] = {
        // The program's full path: the current directory does not matter.
        {tool + separator + "patcher.exe", tool + separator + "zarvona.ups"},
        // No directory in argument 0: the current one.
        {"patcher.exe", dir.path("elsewhere") + separator + "zarvona.ups"},
        // A relative directory: made absolute against the current one.
        {std::string("..") + separator + "tool" + separator + "patcher.exe",
         tool + separator + "zarvona.ups"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument0);
        Patcher patcher;
        // Only argument 0, as when the program is started without a ROM: the patch path is still
        // worked out and the ROM path has to stay empty.
        const char* argv[] = {c.argument0.c_str()};
        patcher.resolvePaths(1, argv);
        EXPECT_EQ(std::string(patcher.patchPath.data()), c.patchPath);
        EXPECT_STREQ(patcher.romPath.data(), "");
    }
}

TEST(Patcher, RomPathFromTheFirstArgument) {
    scratch_directory dir;
    fs::create_directories(dir.native("roms"));
    CurrentDirectory here(dir.native());
    std::string program = dir.path("tool") + separator + "patcher.exe";
    std::string relative = std::string("roms") + separator + "Zarvona (J).gba";
    // Arguments after the first are passed to show that they neither replace the ROM path nor get
    // appended to it. The ROM file does not exist here, so resolving a path must not depend on
    // that.
    const char* argv[] = {program.c_str(), relative.c_str(), "ignored", "also ignored"};
    Patcher patcher;
    patcher.resolvePaths(4, argv);
    EXPECT_EQ(std::string(patcher.romPath.data()), dir.path("roms") + separator + "Zarvona (J).gba");
    EXPECT_EQ(std::string(patcher.patchPath.data()), dir.path("tool") + separator + "zarvona.ups");
}

TEST(Patcher, ProgramPathsOfAnyLengthWindowsHandles) {
    // Far beyond the classic limit of 260 units, the patch is found beside the program.
    scratch_directory dir;
    // The folder is never created: a name of 600 characters is more than common file systems take.
    // The test is about the text of the path alone.
    std::string folder = dir.path() + separator + std::string(600, 'p');
    std::string program = folder + separator + "patcher.exe";
    const char* argv[] = {program.c_str()};
    Patcher patcher;
    patcher.resolvePaths(1, argv);
    EXPECT_EQ(std::string(patcher.patchPath.data()), folder + separator + "zarvona.ups");

    // Longer than any path Windows handles: the patch is not looked for in some other
    // directory instead.
    std::string tooLong = std::string(40000, 'p') + separator + "patcher.exe";
    const char* tooLongArgv[] = {tooLong.c_str()};
    // Windows paths end at 32767 units, which 40000 exceeds. The same Patcher is used again, so
    // the empty result also shows that the patch path from the call before is not kept.
    patcher.resolvePaths(1, tooLongArgv);
    EXPECT_STREQ(patcher.patchPath.data(), "");
}

TEST(Patcher, RomPathRule) {
    Job job;
    EXPECT_TRUE(job.patcher.romPathValid());

    Patcher& p = job.patcher;
    struct Case {
        std::string romPath;
        bool valid;
    } cases[] = {
        {"", false},
        {job.dir.path("missing.gba"), false},
        {job.dir.path(), false},               // a directory
        {job.dir.path("zarvona.ups"), false},  // the patch file itself, although it exists
        {job.dir.path("rom.gba"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.romPath);
        // The patch path stays the one the Job resolved while only the ROM path changes. That is
        // what lets the case with zarvona.ups be recognised as the patch itself.
        p.romPath = c.romPath.c_str();
        EXPECT_EQ(p.romPathValid(), c.valid);
    }
    for (const char* device : devices) {
        SCOPED_TRACE(device);
        // Goes through the same full-path step as a typed argument would, so the rule is tested on
        // the form of the device name that it really meets.
        p.romPath = core::full_path(device);
        EXPECT_FALSE(p.romPathValid());
    }
}

TEST(Patcher, ChooseBackup) {
    Job job;
    job.patcher.chooseBackup(true);
    EXPECT_EQ(std::string(job.patcher.backupPath.data()), job.dir.path("rom.gba") + ".original");
    // Choosing no backup has to clear the path of the earlier choice; otherwise unticking the box
    // would still leave a backup path set.
    job.patcher.chooseBackup(false);
    EXPECT_STREQ(job.patcher.backupPath.data(), "");
}

TEST(Patcher, PatchesAndUnpatches) {
    Job job;
    std::string message;
    EXPECT_TRUE(job.run(false, &message));
    EXPECT_EQ(message, successMessage);
    EXPECT_EQ(job.dir.read("rom.gba"), job.images.patched);
    EXPECT_EQ(job.dir.names(), (std::vector<std::string>{"rom.gba", "zarvona.ups"}));

    // The same patch on the patched ROM gives back the original, and says so.
    EXPECT_TRUE(job.run(false, &message));
    EXPECT_EQ(message, restoredMessage);
    EXPECT_EQ(job.dir.read("rom.gba"), job.images.original);
}

TEST(Patcher, EveryOutcome) {
    Images images;
    bytes badTail = images.patch;
    badTail.at(badTail.size() - 1) ^= 0x01;
    bytes badHunk = badTail;
    // The first changed byte of the ROM is 0x5A away from the original: its hunk byte.
    size_t firstHunkByte =
        std::find(images.patch.begin() + 4, images.patch.end(), 0x5A) - images.patch.begin();
    badHunk[firstHunkByte] ^= 0x01;
    bytes wrongSignature = images.patch;
    wrongSignature[3] = '2';
    bytes wrongContent = images.original;
    wrongContent[5000] ^= 0x01;

    struct Case {
        const char* name;
        bytes patch;
        bytes rom;
        std::string message;
    } cases[] = {
        {"patch checksum damaged", badTail, images.original, corruptedMessage},
        // A patch whose own checksum fails is damaged, whatever it would make of the ROM.
        {"hunks damaged as well", badHunk, images.original, corruptedMessage},
        {"wrong signature", wrongSignature, images.original, corruptedMessage},
        {"patch of 17 bytes", bytes(images.patch.begin(), images.patch.begin() + 17), images.original,
         corruptedMessage},
        {"empty patch", bytes(), images.original, corruptedMessage},
        {"ROM of another size", images.patch, bytes(images.original.begin(), images.original.end() - 1),
         wrongRomMessage},
        {"ROM of the size but other content", images.patch, wrongContent, wrongRomMessage},
        {"empty ROM", images.patch, bytes(), wrongRomMessage},
    };
    // With the box ticked, beside the clean original kept by an earlier run: a refused
    // job writes nothing, so that copy stays as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool backup : {false, true}) {
            Job job;
            job.dir.write("zarvona.ups", c.patch);
            job.dir.write("rom.gba", c.rom);
            if (backup) job.dir.write("rom.gba.original", images.original);
            std::string message;
            EXPECT_FALSE(job.run(backup, &message));
            EXPECT_EQ(message, c.message);
            EXPECT_EQ(job.dir.read("rom.gba"), c.rom);
            std::vector<std::string> left = {"rom.gba", "zarvona.ups"};
            if (backup) left.insert(left.begin() + 1, "rom.gba.original");
            EXPECT_EQ(job.dir.names(), left);
            if (backup) {
                EXPECT_EQ(job.dir.read("rom.gba.original"), images.original);
            }
        }
    }
}

// After a refusal that another file may mend, the message window offers to choose one;
// never after a patched ROM, nor where the patch, the memory or the disk is at fault.
TEST(Patcher, AnotherRomIsOfferedWhereAnotherFileMayMendTheRefusal) {
    struct {
        JobOutcome outcome;
        JobStep step;
        bool offered;
    } cases[] = {
        {JobOutcome::translated, JobStep::none, false},
        {JobOutcome::original, JobStep::none, false},
        {JobOutcome::wrongRom, JobStep::patch, true},
        {JobOutcome::wrongRom, JobStep::readRom, true},
        {JobOutcome::wrongArchiveRom, JobStep::chooseRom, true},
        {JobOutcome::noRom, JobStep::chooseRom, true},
        {JobOutcome::severalRoms, JobStep::chooseRom, true},
        {JobOutcome::damagedArchive, JobStep::chooseRom, true},
        {JobOutcome::unsupportedArchive, JobStep::readRom, true},
        // The ROM unpacked with its password, or the parts joined, mend these.
        {JobOutcome::encryptedArchive, JobStep::readRom, true},
        {JobOutcome::splitArchive, JobStep::readRom, true},
        {JobOutcome::romTooDeep, JobStep::readRom, true},
        {JobOutcome::unusableEntryName, JobStep::chooseRom, true},
        {JobOutcome::nameTaken, JobStep::writeOutput, true},
        {JobOutcome::unreadable, JobStep::readRom, true},
        {JobOutcome::unreadable, JobStep::chooseRom, true},
        {JobOutcome::unreadable, JobStep::readPatch, false},
        {JobOutcome::damagedPatch, JobStep::readPatch, false},
        {JobOutcome::outOfMemory, JobStep::patch, false},
        {JobOutcome::unwritable, JobStep::writeBackup, false},
        {JobOutcome::unwritable, JobStep::writeOutput, false},
        // A job that made its output but could not write it.
        {JobOutcome::translated, JobStep::writeOutput, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << uint32_t(c.outcome) << " at step " << uint32_t(c.step));
        JobReport report;
        report.outcome = c.outcome;
        report.failedStep = c.step;
        EXPECT_EQ(anotherRomMayMend(report), c.offered);
    }

    // As the job reports it: a wrong ROM, then the right one in the same record.
    Job job;
    Images other(100000);
    other.original[10] ^= 1;
    job.dir.write("rom.gba", other.original);
    std::string message;
    EXPECT_FALSE(job.run(true, &message));
    EXPECT_TRUE(anotherRomMayMend(job.patcher.report));
    job.dir.write("rom.gba", job.images.original);
    EXPECT_TRUE(job.run(true, &message));
    EXPECT_EQ(message, successMessage);
    EXPECT_FALSE(anotherRomMayMend(job.patcher.report));
    EXPECT_EQ(job.dir.read("rom.gba"), job.images.patched);
}

TEST(Patcher, PatchedImageTooLargeForMemory) {
#if defined(__SANITIZE_ADDRESS__)
    // A patch that turns a ROM of 16512 bytes, its recorded original, into an image of
    // 2 GiB - 1 bytes, which a file can hold but this allocator refuses. Its checksum is
    // that of the ROM followed by zeros, so that the block is asked for.
    Job job;
    bytes rom = pattern_bytes(16512, 3);
    job.dir.write("rom.gba", rom);
    job.dir.write("zarvona.ups", header_only_patch(16512, 0x7FFFFFFF, zip_crc(rom),
                                                   patch::crc32_repeat(0, 0x7FFFFFFF - 16512, zip_crc(rom))));
    std::string message;
    EXPECT_FALSE(job.run(false, &message));
    EXPECT_EQ(message, "Not enough memory to patch the ROM.");
    EXPECT_EQ(job.dir.read("rom.gba"), rom);
#else
    GTEST_SKIP() << "only the sanitizer build has an allocator that refuses large blocks";
#endif
}

TEST(Patcher, HostileHeaderIsRefusedAtOnce) {
    // A patch of a few bytes declaring an image of 2 GiB or more for this very ROM: no
    // file could hold it, so it is a damaged patch, found before any memory is taken.
    for (uint64_t declared : {0x80000000ull, 0xFFFFFFFFull}) {
        for (bool backup : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::hex << declared << (backup ? " backup" : ""));
            Job job;
            bytes rom = pattern_bytes(16512, 4);
            job.dir.write("rom.gba", rom);
            bytes patch = header_only_patch(16512, declared);
            EXPECT_LE(patch.size(), 27u);
            job.dir.write("zarvona.ups", patch);
            // Cleared last before the run, so that the blocks taken while building the fixture do
            // not count towards the limit of 1 MiB checked below.
            largest_array_allocation = 0;
            std::string message;
            EXPECT_FALSE(job.run(backup, &message));
            EXPECT_EQ(message, corruptedMessage);
            // The ROM, and the job's small buffers: never a block of the declared size.
            EXPECT_LT(largest_array_allocation, size_t{1} << 20);
            EXPECT_EQ(job.dir.read("rom.gba"), rom);
            EXPECT_FALSE(job.dir.exists("rom.gba.original"));
        }
    }
}

TEST(Patcher, TheWrongRomMessageGivesTheOriginalsSize) {
    // Patches that record an original of the given size, for a ROM of another size.
    struct Case {
        uint32_t size;
        const char* sentence;
    } cases[] = {
        {33554432, "The ZARVONA ROM is 32MB in size."},  // the real game
        {16777216, "The ZARVONA ROM is 16MB in size."},  {1048576, "The ZARVONA ROM is 1MB in size."},
        {100000, "The ZARVONA ROM is 98KB in size."},    {400000, "The ZARVONA ROM is 391KB in size."},
        {1048577, "The ZARVONA ROM is 1024KB in size."}, {33554431, "The ZARVONA ROM is 32768KB in size."},
        {1536, "The ZARVONA ROM is 2KB in size."},       {100, "The ZARVONA ROM is 1KB in size."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Job job;
        job.dir.write("zarvona.ups", header_only_patch(c.size, c.size + 1000));
        std::string message;
        EXPECT_FALSE(job.run(false, &message));
        EXPECT_EQ(
            message,
            std::string("Error: this is not the original ZARVONA ROM file.\nPlease make sure you have the "
                        "original, unmodified Japanese ZARVONA ROM, and run this program again.\n") +
                c.sentence);
    }
}
TEST(Patcher, FilesThatDoNotRead) {
    {
        Job job;
        fs::remove(job.dir.native("zarvona.ups"));
        std::string message;
        EXPECT_FALSE(job.run(true, &message));
        EXPECT_EQ(message, "Unable to read the patch file.");
        EXPECT_FALSE(job.dir.exists("rom.gba.original"));
        EXPECT_EQ(job.dir.read("rom.gba"), job.images.original);
    }
    for (bool directory : {false, true}) {
        Job job;
        fs::remove(job.dir.native("rom.gba"));
        if (directory) fs::create_directory(job.dir.native("rom.gba"));
        std::string message;
        EXPECT_FALSE(job.run(true, &message));
        EXPECT_EQ(message, "Unable to read the ROM file.");
        EXPECT_FALSE(job.dir.exists("rom.gba.original"));
    }
}

TEST(Patcher, RomPathsThatNameAFolderOrADeviceChangeNothing) {
    Job job;
    fs::create_directory(job.dir.native("folder.gba"));
    std::vector<std::string> paths = {job.dir.path("folder.gba")};
    for (const char* device : devices) paths.push_back(core::full_path(device).data());
    for (const std::string& path : paths) {
        for (bool backup : {false, true}) {
            SCOPED_TRACE(path + (backup ? " backup" : ""));
            job.patcher.romPath = path.c_str();
            EXPECT_FALSE(job.patcher.romPathValid());
            std::string message;
            // Runs the job although the path was just found invalid. applyPatch has to refuse such
            // a path by itself and not count on its caller having asked romPathValid.
            EXPECT_FALSE(job.run(backup, &message));
            EXPECT_EQ(message, "Unable to read the ROM file.");
            EXPECT_EQ(job.dir.names(), (std::vector<std::string>{"folder.gba", "rom.gba", "zarvona.ups"}));
            EXPECT_TRUE(fs::is_empty(job.dir.native("folder.gba")));
            EXPECT_EQ(job.dir.read("rom.gba"), job.images.original);
#if !defined(_WIN32)
            // Nothing was made beside the device either.
            for (const auto& entry : fs::directory_iterator("/dev")) {
                std::string name = entry.path().filename().string();
                EXPECT_FALSE(name.find(".original") != std::string::npos ||
                             name.find(".tmp") != std::string::npos)
                    << name;
            }
#endif
        }
    }
}

TEST(Patcher, Backup) {
    Job job;
    job.dir.write("rom.gba.original", pattern_bytes(10, 1));  // overwritten without asking
    std::string message;
    // The old backup has 10 bytes and other content, so the comparison below fails if it is kept,
    // or if the new one is merely written over its beginning or appended to it.
    EXPECT_TRUE(job.run(true, &message));
    EXPECT_EQ(message, successMessage);
    EXPECT_EQ(job.dir.read("rom.gba.original"), job.images.original);
    EXPECT_EQ(job.dir.read("rom.gba"), job.images.patched);
}

TEST(Patcher, BackupThatCannotBeWrittenStopsEverything) {
    // A folder has the backup's name. The patch is looked at first: a corrupted one says so.
    for (bool corrupted : {false, true}) {
        SCOPED_TRACE(corrupted ? "corrupted patch" : "good patch");
        Job job;
        if (corrupted) job.dir.write("zarvona.ups", bytes(30, 0xEE));
        fs::create_directory(job.dir.native("rom.gba.original"));
        std::string message;
        EXPECT_FALSE(job.run(true, &message));
        EXPECT_EQ(message, corrupted ? corruptedMessage : backupMessage);
        EXPECT_EQ(job.dir.read("rom.gba"), job.images.original);
        EXPECT_TRUE(fs::is_directory(job.dir.native("rom.gba.original")));
        EXPECT_EQ(job.dir.names(), (std::vector<std::string>{"rom.gba", "rom.gba.original", "zarvona.ups"}));
    }
}
TEST(Patcher, BackupThatCannotBeWrittenKeepsTheOlderBackup) {
    // On a disk that holds the ROM and an older, different backup, with no room for a
    // new backup beside them: the older backup, the ROM and nothing else stay.
    tiny_disk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    Images images(100000);
    scratch_directory dir;
    dir.write("zarvona.ups", images.patch);
    const std::string rom = disk.path("rom.gba");
    bytes older = pattern_bytes(90000, 77);
    ASSERT_TRUE(writeFile(rom, images.original));
    ASSERT_TRUE(writeFile(rom + ".original", older));

    Patcher patcher;
    patcher.patchPath = dir.path("zarvona.ups").c_str();
    patcher.romPath = rom.c_str();
    patcher.chooseBackup(true);
    core::string message;
    EXPECT_FALSE(patcher.applyPatch(message));
    EXPECT_EQ(message.data(), backupFullDiskMessage);
    EXPECT_EQ(readFile(rom), images.original);
    EXPECT_EQ(readFile(rom + ".original"), older);
    EXPECT_EQ(folder_names(disk.path()), (std::vector<std::string>{"rom.gba", "rom.gba.original"}));
}

namespace {

// Counts the numbers drawn for temporary names while it lives: each one is a file the
// job began to write.
class CountedNames {
public:
    CountedNames() : saved(core::temporary_name_number) {
        // The static copy is what the lambda can reach, and the member is what the destructor puts
        // back. Both have to be set before the hook is replaced.
        real = saved;
        drawn = 0;
        core::temporary_name_number = [] {
            // Forwards to the function that was there before, so temporary names come out as they
            // would without the counting.
            drawn++;
            return real();
        };
    }
    ~CountedNames() { core::temporary_name_number = saved; }
    static inline int drawn = 0;

private:
    static inline uint32_t (*real)() = nullptr;
    uint32_t (*saved)();
};

// A ROM that cannot be replaced, beside the clean original an earlier run kept: with the
// box ticked, the job writes nothing at all, neither backup nor ROM.
void expectUnwritableRomLeftAlone(Job& job, const std::string& said) {
    const bytes older = pattern_bytes(100000, 40);
    job.dir.write("rom.gba.original", older);
    CountedNames counted;
    std::string message;
    EXPECT_FALSE(job.run(true, &message));
    EXPECT_EQ(message, said);
    EXPECT_EQ(CountedNames::drawn, 0);
    EXPECT_EQ(job.dir.read("rom.gba"), job.images.original);
    EXPECT_EQ(job.dir.read("rom.gba.original"), older);
    EXPECT_EQ(job.dir.names(), (std::vector<std::string>{"rom.gba", "rom.gba.original", "zarvona.ups"}));
}

}  // namespace

TEST(Patcher, RomThatCannotBeWrittenIsLeftAlone) {
    Job job;
    read_only_file readOnly(job.dir.path("rom.gba"));
    if (!readOnly.unavailable().empty()) GTEST_SKIP() << readOnly.unavailable();
    expectUnwritableRomLeftAlone(job, romReadOnlyMessage);
}

TEST(Patcher, RomInUseByAnotherProgramIsLeftAlone) {
    Job job;
    locked_file lock(job.dir.path("rom.gba"));
    if (!lock.unavailable().empty()) GTEST_SKIP() << lock.unavailable();
    // The system names no reason for a file another program holds: none is made up.
    expectUnwritableRomLeftAlone(job, romWriteMessage);
}
TEST(Patcher, PatchedImageThatCannotBeWrittenLeavesTheRom) {
    // The new file beside the ROM cannot be made: the folder is full of the user's
    // folders of every name the job would try.
    Job job;
    uint32_t (*saved)() = core::temporary_name_number;
    core::temporary_name_number = [] { return 0x7u; };
    fs::create_directory(job.dir.native("rom.gba.zarvona-00000007.tmp"));
    std::string message;
    EXPECT_FALSE(job.run(false, &message));
    core::temporary_name_number = saved;
    EXPECT_EQ(message, romWriteMessage);
    EXPECT_EQ(job.dir.read("rom.gba"), job.images.original);
    EXPECT_EQ(job.dir.names(),
              (std::vector<std::string>{"rom.gba", "rom.gba.zarvona-00000007.tmp", "zarvona.ups"}));
}

TEST(Patcher, FullDiskWhileWritingThePatchedImage) {
    tiny_disk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    // More than half the disk: a second copy beside it cannot fit.
    Images images(tiny_disk::capacity * 9 / 16);
    scratch_directory dir;
    dir.write("zarvona.ups", images.patch);
    const std::string rom = disk.path("rom.gba");
    ASSERT_TRUE(writeFile(rom, images.original));

    Patcher patcher;
    patcher.patchPath = dir.path("zarvona.ups").c_str();
    patcher.romPath = rom.c_str();
    patcher.chooseBackup(false);
    core::string message;
    EXPECT_FALSE(patcher.applyPatch(message));
    EXPECT_EQ(message.data(), romFullDiskMessage);
    EXPECT_EQ(readFile(rom), images.original);
    EXPECT_EQ(folder_names(disk.path()), std::vector<std::string>{"rom.gba"});

    // With the backup asked for, the backup is what runs out of space: no part of it
    // is left, and nothing else happens.
    patcher.chooseBackup(true);
    EXPECT_FALSE(patcher.applyPatch(message));
    EXPECT_EQ(message.data(), backupFullDiskMessage);
    EXPECT_EQ(readFile(rom), images.original);
    EXPECT_FALSE(core::file_exists(disk.path("rom.gba.original").c_str()));
    EXPECT_EQ(folder_names(disk.path()), std::vector<std::string>{"rom.gba"});
}

TEST(Patcher, UserFilesWithTheNamesOfOldTemporaryFilesAreNeverTouched) {
    // The names under which the job once wrote its new images, as the user's own files.
    const std::vector<std::string> users = {"rom.gba.original.partial", "rom.gba.partial"};
    struct Case {
        const char* name;
        bool onTinyDisk, backup, corruptPatch;
        const char* message;
    } cases[] = {
        {"patched with backup", false, true, false, successMessage},
        {"patched without backup", false, false, false, successMessage},
        {"corrupted patch", false, true, true, corruptedMessage},
        {"no room for the patched image", true, false, false, romFullDiskMessage.c_str()},
        {"no room for the backup", true, true, false, backupFullDiskMessage.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_directory dir;
        std::unique_ptr<tiny_disk> disk;
        if (c.onTinyDisk) {
            disk.reset(new tiny_disk);
            if (!disk->unavailable().empty()) GTEST_SKIP() << disk->unavailable();
        }
        // On the small disk the ROM takes more than half of it.
        Images images(c.onTinyDisk ? tiny_disk::capacity * 9 / 16 : 100000);
        bytes patch = images.patch;
        if (c.corruptPatch) patch.at(patch.size() - 1) ^= 1;
        dir.write("zarvona.ups", patch);
        auto inFolder = [&](const std::string& name) {
            return c.onTinyDisk ? disk->path(name) : dir.path(name);
        };
        ASSERT_TRUE(writeFile(inFolder("rom.gba"), images.original));
        for (size_t i = 0; i < users.size(); i++)
            ASSERT_TRUE(writeFile(inFolder(users[i]), pattern_bytes(500, 30 + i)));

        Patcher patcher;
        patcher.patchPath = dir.path("zarvona.ups").c_str();
        patcher.romPath = inFolder("rom.gba").c_str();
        patcher.chooseBackup(c.backup);
        core::string message;
        bool success = c.message == successMessage;
        EXPECT_EQ(patcher.applyPatch(message), success);
        EXPECT_STREQ(message.data(), c.message);
        for (size_t i = 0; i < users.size(); i++)
            EXPECT_EQ(readFile(inFolder(users[i])), pattern_bytes(500, 30 + i));
        EXPECT_EQ(readFile(inFolder("rom.gba")), success ? images.patched : images.original);
        std::vector<std::string> left = folder_names(inFolder(""));
        std::vector<std::string> expected = {"rom.gba", "rom.gba.original.partial", "rom.gba.partial"};
        if (c.backup && success) expected.insert(expected.begin() + 1, "rom.gba.original");
        if (!c.onTinyDisk) expected.push_back("zarvona.ups");
        EXPECT_EQ(left, expected);
    }
}

TEST(Patcher, RomPathsBeyondTheClassicLimitPatchBothWays) {
    // 258 units: the temporary names pass 260. 433: Japanese folder names.
    for (uint32_t units : {258u, 433u}) {
        for (bool backup : {true, false}) {
            SCOPED_TRACE(testing::Message() << units << (backup ? " backup" : ""));
            scratch_directory dir;
            Images images;
            dir.write("zarvona.ups", images.patch);
            std::string rom = dir.long_path(units);
            ASSERT_EQ(core::utf16_copy(rom.c_str()).length(), units);
            ASSERT_TRUE(writeFile(rom, images.original));
            std::string program = dir.path("patcher.exe");
            const char* argv[] = {program.c_str(), rom.c_str()};
            Patcher patcher;
            patcher.resolvePaths(2, argv);
            ASSERT_EQ(std::string(patcher.romPath.data()), rom);
            ASSERT_TRUE(patcher.romPathValid());

            // Forward, then the same patch gives the original back.
            const bytes* results[] = {&images.patched, &images.original};
            for (const bytes* result : results) {
                const bytes& before = result == &images.patched ? images.original : images.patched;
                patcher.chooseBackup(backup);
                core::string message;
                EXPECT_TRUE(patcher.applyPatch(message));
                EXPECT_EQ(message.data(), result == &images.patched ? successMessage : restoredMessage);
                EXPECT_EQ(readFile(rom), *result);
                if (backup) {
                    EXPECT_EQ(readFile(rom + ".original"), before);
                }
            }
            auto folder = fs::u8path(rom).parent_path().u8string();
            EXPECT_EQ(folder_names(folder).size(), backup ? 2u : 1u);
        }
    }
}

TEST(Patcher, LongAndNonAsciiPaths) {
    // 80 kanji: 240 bytes of UTF-8 in one folder name. With the scratch folder and the
    // file names the paths have more than 250 characters and more than 259 bytes.
    std::string folder;
    for (int i = 0; i < 80; i++) folder += "日";
    Job job;
    fs::create_directories(job.dir.native(folder));
    job.dir.write(folder + "/zarvona.ups", job.images.patch);
    job.dir.write(folder + "/ゲーム ROM.gba", job.images.original);
    std::string program = job.dir.path(folder) + separator + "patcher.exe";
    std::string rom = job.dir.path(folder) + separator + "ゲーム ROM.gba";
    // Confirms that the scratch folder's own path is long enough for the test to reach past 259
    // bytes. The limit matters to code that keeps UTF-8 in buffers of 260 bytes.
    ASSERT_GT(rom.size(), 259u);
    const char* argv[] = {program.c_str(), rom.c_str()};
    Patcher patcher;
    patcher.resolvePaths(2, argv);
    EXPECT_EQ(std::string(patcher.romPath.data()), rom);
    EXPECT_EQ(std::string(patcher.patchPath.data()), job.dir.path(folder) + separator + "zarvona.ups");
    EXPECT_TRUE(patcher.romPathValid());

    patcher.chooseBackup(true);
    EXPECT_EQ(std::string(patcher.backupPath.data()), rom + ".original");
    core::string message;
    EXPECT_TRUE(patcher.applyPatch(message));
    EXPECT_STREQ(message.data(), successMessage);
    EXPECT_EQ(job.dir.read(folder + "/ゲーム ROM.gba"), job.images.patched);
    EXPECT_EQ(job.dir.read(folder + "/ゲーム ROM.gba.original"), job.images.original);
}

namespace {

const std::string romName = "ZARVONA (Japan).gba";
// Spelled as bytes so that the text is UTF-8 whatever character set the compiler assumes for the
// source: five characters of three bytes each.
const std::string japanese = "\xE3\x82\xBC\xE3\x83\xAB\xE3\x83\xB4\xE3\x82\xA9\xE3\x83\x8A";  // ゼルヴォナ

// A .zip archive beside the program and its patch, and a Patcher pointed at it as the
// command line would. The archive's folder holds nothing else.
struct ArchiveJob {
    // The order of the members matters: program and folder are built from dir.path, and the
    // archive from images, so dir and images have to be declared before them.
    scratch_directory dir;
    Images images;
    std::string program = dir.path("patcher.exe");
    std::string folder;  // where the archive lies
    std::string archiveName;
    bytes archive;
    Patcher patcher;

    explicit ArchiveJob(const std::function<zip_made(const Images&)>& make,
                        const std::string& name = "ZARVONA (Japan).zip")
        : folder(dir.path("roms")), archiveName(name) {
        dir.write("zarvona.ups", images.patch);
        fs::create_directory(dir.native("roms"));
        // The bytes are kept so that expectLeft can later compare the file on disk with what was
        // written. The maker is called only here, so one that captures the test's locals by
        // reference is fine.
        archive = make(images).bytes;
        dir.write("roms/" + archiveName, archive);
        std::string path = at(archiveName);
        const char* argv[] = {program.c_str(), path.c_str()};
        patcher.resolvePaths(2, argv);
    }

    std::string at(const std::string& name) const { return folder + separator + name; }

    bool run(bool backup, std::string* message) {
        patcher.chooseBackup(backup);
        core::string text;
        bool done = patcher.applyPatch(text);
        *message = ownWords(patcher, text);
        return done;
    }

    // The archive is byte for byte as it was, and beside it only what names lists.
    void expectLeft(const std::vector<std::string>& names) {
        EXPECT_EQ(readFile(at(archiveName)), archive);
        std::vector<std::string> expected = names;
        expected.push_back(archiveName);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder_names(folder), expected);
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"roms", "zarvona.ups"}));
    }
};

zip_made romArchive(const Images& images) {
    return make_zip({zip_file(romName, images.original)});
}

}  // namespace

TEST(Patcher, ArchivesAreKnownByTheirName) {
    struct Case {
        const char* name;
        bool archive;
    } cases[] = {
        {"rom.zip", true},  {"ROM.ZIP", true},      {"rom.Zip", true},   {".zip", true},
        {"rom.gba", false}, {"rom.zip.gba", false}, {"rom.zipx", false}, {"zip", false},
        {"rom.7z", true},   {"ROM.7z.001", true},   {"rom.rar", false},  {"", false},
    };
    scratch_directory dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Patcher patcher;
        std::string rom = c.name[0] ? dir.path(c.name) : "";
        patcher.romPath = rom.c_str();
        EXPECT_EQ(patcher.romIsArchive(), c.archive);
        // An archive is the backup itself: none is made beside it.
        patcher.chooseBackup(true);
        EXPECT_EQ(std::string(patcher.backupPath.data()), c.archive ? std::string() : rom + ".original");
    }
}

TEST(Patcher, PatchesTheRomInsideAnArchiveIntoAFileBesideIt) {
    const std::string japaneseRom = japanese + " (Japan).gba";
    // The new file takes the name of the entry without its folders: "roms/ZARVONA (Japan).gba" is
    // written as "ZARVONA (Japan).gba" beside the archive, whatever the archive is called. Letter
    // case is kept, so ".GBA" stays ".GBA".
    struct Case {
        const char* what;
        std::function<zip_made(const Images&)> make;
        std::string archiveName;
        std::string written;  // the file name beside the archive
    } cases[] = {
        {"deflated", romArchive, "ZARVONA (Japan).zip", romName},
        {"stored", [](const Images& i) { return make_zip({zip_file(romName, i.original, 0)}); },
         "ZARVONA (Japan).zip", romName},
        {"in a folder, beside other files",
         [](const Images& i) {
             return make_zip({zip_file("readme.txt", pattern_bytes(300, 1)), zip_file("ZARVONA/", {}, 0),
                              zip_file("ZARVONA/" + romName, i.original), zip_file("ZARVONA/save.sav", {})});
         },
         "Zarvona.zip", romName},
        {"Japanese names, the archive's in upper case",
         [&](const Images& i) {
             zip_item rom = zip_file(japaneseRom, i.original);
             rom.flags = 0x800;  // the name is UTF-8
             return make_zip({rom});
         },
         japanese + ".ZIP", japaneseRom},
        {"a name in UTF-8 that does not say so, and in upper case",
         [&](const Images& i) { return make_zip({zip_file(japanese + ".GBA", i.original)}); },
         japanese + " (Japan).zip", japanese + ".GBA"},
        {"made on a Mac, with its extra data",
         [](const Images& i) {
             return make_zip({zip_file(romName, i.original), zip_file("__MACOSX/", {}, 0),
                              zip_file("__MACOSX/._" + romName, pattern_bytes(4096, 5))});
         },
         "ZARVONA (Japan).zip", romName},
        {"beside another game's ROM",
         [](const Images& i) {
             return make_zip({zip_file("Other Game (USA).gba", pattern_bytes(200000, 6)),
                              zip_file("roms/" + romName, i.original)});
         },
         "Games.zip", romName},
    };
    for (const Case& c : cases) {
        for (bool backup : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (backup ? ", backup" : ""));
            ArchiveJob job(c.make, c.archiveName);
            ASSERT_TRUE(job.patcher.romPathValid());
            std::string message;
            EXPECT_TRUE(job.run(backup, &message));
            EXPECT_EQ(message, naming(archiveSuccessMessage, c.written));
            EXPECT_EQ(std::string(job.patcher.writtenPath.data()), job.at(c.written));
            EXPECT_EQ(readFile(job.at(c.written)), job.images.patched);
            // No backup: the archive, unchanged, is one.
            job.expectLeft({c.written});
        }
    }
}

TEST(Patcher, AnArchiveOfThePatchedRomGivesTheOriginal) {
    ArchiveJob job([](const Images& i) { return make_zip({zip_file(romName, i.patched)}); });
    std::string message;
    EXPECT_TRUE(job.run(true, &message));
    EXPECT_EQ(message, naming(archiveRestoredMessage, romName));
    EXPECT_EQ(readFile(job.at(romName)), job.images.original);
    job.expectLeft({romName});
}

// A trimmed or over-dumped copy inside an archive: the message says what was done with
// the copy, then where the new file is, in the window's words of each.
TEST(Patcher, ACopyOfTheRomInsideAnArchiveIsToldWhatWasDoneWithIt) {
    bytes original = pattern_bytes(60000, 31);
    original.resize(100000, 0xFF);
    bytes patched = original;
    for (size_t i = 50; i < patched.size(); i += 991) patched[i] ^= 0x3C;
    const bytes patch = make_patch(original, patched);
    auto joined = [](bytes first, const bytes& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    const std::string where =
        "The patched ROM was saved beside the .zip file as \"rom.gba\".\nThe .zip file was not changed.\n";
    struct Case {
        const char* what;
        bytes rom;
        std::string line;  // what was done with the copy
    } cases[] = {
        {"trimmed", bytes(original.begin(), original.begin() + 60000),
         "Your trimmed ROM is now full size again (98KB).\n"},
        {"padded", joined(original, bytes(28000, 0xFF)),
         "The padding at the end of your ROM was left out.\n"},
        {"mirrored", joined(original, original), "The extra copy in your ROM was left out.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_directory dir;
        dir.write("zarvona.ups", patch);
        dir.write("rom.zip", make_zip({zip_file("rom.gba", c.rom)}).bytes);
        std::string program = dir.path("patcher.exe"), archive = dir.path("rom.zip");
        const char* argv[] = {program.c_str(), archive.c_str()};
        Patcher patcher;
        patcher.resolvePaths(2, argv);
        patcher.chooseBackup(true);
        core::string message;
        EXPECT_TRUE(patcher.applyPatch(message));
        EXPECT_EQ(std::string(message.data()),
                  "Boing! Patching successful!\n" + c.line + where + "Please press OK to exit.");
        EXPECT_EQ(readFile(dir.path("rom.gba")), patched);
    }
}

TEST(Patcher, ArchivesThatHoldNoUsableRomChangeNothing) {
    using maker = std::function<zip_made(const Images&)>;
    auto damaged = [](const maker& make, const std::function<void(zip_made&)>& change) {
        return [=](const Images& i) {
            zip_made zip = make(i);
            change(zip);
            return zip;
        };
    };
    auto stored = [](const Images& i) {
        return make_zip({zip_file("readme.txt", pattern_bytes(100, 2)), zip_file(romName, i.original, 0)});
    };
    auto named = [](const std::string& name) {
        return [=](const Images& i) { return make_zip({zip_file(name, i.original)}); };
    };
    struct Case {
        const char* what;
        maker make;
        std::string message;
    } cases[] = {
        {"no .gba file",
         [](const Images&) { return make_zip({zip_file("readme.txt", pattern_bytes(100, 3))}); },
         noRomMessage},
        {"no file at all", [](const Images&) { return make_zip({}); },
         "Error: this .zip file is empty: it holds no files at all.\n"
         "Please choose the .zip file that holds the Japanese ZARVONA ROM, or the ROM itself."},
        {"only a folder named .gba",
         [](const Images&) {
             return make_zip({zip_file("ZARVONA.gba/", {}, 0), zip_file("ZARVONA.gba/x.txt", {})});
         },
         noRomMessage},
        {"two .gba files in two folders",
         [](const Images& i) {
             return make_zip(
                 {zip_file("a/" + romName, i.original), zip_file("b/Zarvona (Europe).GBA", i.patched)});
         },
         severalRomsMessage},
        {"not an archive at all",
         [](const Images& i) {
             return zip_made{i.original, {}, {}, 0};
         },
         damagedArchiveMessage},
        {"an empty file", [](const Images&) { return zip_made{}; }, damagedArchiveMessage},
        {"the central directory cut short",
         damaged(romArchive,
                 [](zip_made& z) {
                     z.bytes.erase(z.bytes.begin() + long(z.central[0]) + 10, z.bytes.begin() + long(z.end));
                 }),
         damagedArchiveMessage},
        {"a changed byte of the ROM",
         damaged(stored, [](zip_made& z) { z.bytes[z.local[1] + 30 + 19 + 500] ^= 1; }),
         damagedArchiveMessage},
        {"a local header that disagrees",
         damaged(romArchive, [](zip_made& z) { z.bytes[z.local[0] + 22] ^= 1; }), damagedArchiveMessage},
        {"encrypted",
         damaged(romArchive,
                 [](zip_made& z) {
                     put16(z.bytes, z.local[0] + 6, 1);
                     put16(z.bytes, z.central[0] + 8, 1);
                 }),
         encryptedArchiveMessage},
        {"zip64", damaged(romArchive, [](zip_made& z) { put32(z.bytes, z.central[0] + 24, 0xFFFFFFFF); }),
         unsupportedArchiveMessage},
        {"bzip2", damaged(romArchive, [](zip_made& z) { put16(z.bytes, z.central[0] + 10, 12); }),
         unsupportedArchiveMessage},
        {"one part of several",
         damaged(romArchive,
                 [](zip_made& z) {
                     put16(z.bytes, z.end + 4, 1);
                     put16(z.bytes, z.end + 6, 1);
                 }),
         windowWords({"splitArchive"})},
        {"a name leading out of the folder", named("../" + romName), unusableNameMessage},
        {"a name leading out through Windows' separators", named("a/b\\..\\..\\" + romName),
         unusableNameMessage},
        {"a device's name", named("roms/CON.gba"), unusableNameMessage},
        {"a drive", named("C:" + romName), unusableNameMessage},
        {"a ROM the patch was not made for",
         [](const Images&) { return make_zip({zip_file(romName, pattern_bytes(100000, 99))}); },
         wrongArchiveRom.c_str()},
        {"a ROM one byte short",
         [](const Images& i) {
             return make_zip({zip_file(romName, bytes(i.original.begin(), i.original.end() - 1))});
         },
         wrongArchiveRom.c_str()},
        {"two ROMs, neither of them the patch's",
         [](const Images&) {
             return make_zip(
                 {zip_file("a.gba", pattern_bytes(100000, 98)), zip_file("b.gba", pattern_bytes(5, 97))});
         },
         wrongArchiveRom.c_str()},
        {"the ROM only under the Mac's name for its extra data",
         [](const Images& i) { return make_zip({zip_file("__MACOSX/._" + romName, i.original)}); },
         noRomMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveJob job(c.make);
        std::string message;
        EXPECT_FALSE(job.run(true, &message));
        EXPECT_EQ(message, c.message);
        EXPECT_STREQ(job.patcher.writtenPath.data(), "");
        job.expectLeft({});
#if !defined(_WIN32)
        // Nothing was made above the archive's folder either.
        EXPECT_FALSE(fs::exists(job.dir.native(romName)));
#endif
    }
}

TEST(Patcher, AnArchiveWithAFileOfTheRomsNameBesideItChangesNothing) {
    const bytes users = pattern_bytes(500, 31);
    struct Case {
        const char* what;
        std::function<void(ArchiveJob&)> prepare;
        std::string existing;  // its name
    } cases[] = {
        {"a file", [&](ArchiveJob& j) { j.dir.write("roms/" + romName, users); }, romName},
        {"an empty file", [](ArchiveJob& j) { j.dir.write("roms/" + romName, {}); }, romName},
        {"the ROM patched before", [](ArchiveJob& j) { j.dir.write("roms/" + romName, j.images.patched); },
         romName},
        {"a folder",
         [&](ArchiveJob& j) {
             fs::create_directory(j.dir.native("roms/" + romName));
             j.dir.write("roms/" + romName + "/inside", users);
         },
         romName},
#if defined(_WIN32)
        // Windows does not tell names apart by case.
        {"the name in other letters", [&](ArchiveJob& j) { j.dir.write("roms/zarvona (japan).GBA", users); },
         "zarvona (japan).GBA"},
#else
        {"a link to nowhere",
         [](ArchiveJob& j) {
             // The link itself takes the name although its target does not exist. A check that
             // follows links would find nothing there, so the job has to notice the link as such.
             fs::create_symlink(j.dir.native("nowhere.gba"), j.dir.native("roms/" + romName));
         },
         romName},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveJob job(romArchive);
        c.prepare(job);
        // Only a regular file has content to compare. For the folder and the broken link this
        // stays empty and is not used afterwards.
        bytes before = fs::is_regular_file(job.dir.native("roms/" + c.existing))
                           ? job.dir.read("roms/" + c.existing)
                           : bytes();
        std::string message;
        EXPECT_FALSE(job.run(false, &message));
        // Names the file as the archive spells it, which on Windows can differ in case from the
        // one that is in the way.
        EXPECT_EQ(message, naming(fileExistsMessage, romName));
        job.expectLeft({c.existing});
        if (fs::is_regular_file(job.dir.native("roms/" + c.existing))) {
            EXPECT_EQ(job.dir.read("roms/" + c.existing), before);
        }
        if (fs::is_directory(job.dir.native("roms/" + c.existing))) {
            EXPECT_EQ(job.dir.read("roms/" + c.existing + "/inside"), users);
        }
    }
}

TEST(Patcher, AFileThatAppearsBesideTheArchiveDuringTheJobIsLeftAlone) {
    ArchiveJob job(romArchive);
    const bytes theirs = pattern_bytes(700, 32);
    std::string message;
    {
        // Free when the job looked, taken before its last step.
        appearing_file other(job.at(romName), theirs);
        EXPECT_FALSE(job.run(false, &message));
        EXPECT_TRUE(appearing_file::appeared());
    }
    EXPECT_EQ(message, naming(fileExistsMessage, romName));
    EXPECT_EQ(readFile(job.at(romName)), theirs);
    job.expectLeft({romName});
}

TEST(Patcher, AnArchiveOnAFullDiskChangesNothing) {
    tiny_disk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    // The archive fits; the patched ROM beside it does not.
    Images images(tiny_disk::capacity * 9 / 16);
    scratch_directory dir;
    dir.write("zarvona.ups", images.patch);
    const std::string archive = disk.path("ZARVONA (Japan).zip");
    bytes zip = make_zip({zip_file(romName, images.original, 0)}).bytes;
    ASSERT_TRUE(writeFile(archive, zip));

    Patcher patcher;
    patcher.patchPath = dir.path("zarvona.ups").c_str();
    patcher.romPath = archive.c_str();
    patcher.chooseBackup(true);
    core::string message;
    EXPECT_FALSE(patcher.applyPatch(message));
    EXPECT_EQ(message.data(),
              std::string(fixed_text::romWrite) +
                  "\nThe patched ROM could not be saved as ZARVONA (Japan).gba beside the .zip "
                  "file.\nThe disk is full.\nNothing was saved, and the .zip file was not changed.");
    EXPECT_EQ(readFile(archive), zip);
    EXPECT_EQ(folder_names(disk.path()), std::vector<std::string>{"ZARVONA (Japan).zip"});
}

TEST(Patcher, AnArchiveOfAnyPathLength) {
    // The ROM's name is longer than the archive's: the new file's path passes 260 units.
    for (uint32_t units : {250u, 433u}) {
        SCOPED_TRACE(units);
        scratch_directory dir;
        Images images;
        dir.write("zarvona.ups", images.patch);
        std::string path = dir.long_path(units);
        // Swaps the four characters of the extension for four others, so the path keeps the length
        // that was asked for.
        path.replace(path.size() - 4, 4, ".zip");
        std::string longName = std::string(120, 'Z') + " (Japan).gba";
        ASSERT_TRUE(writeFile(path, make_zip({zip_file(longName, images.original)}).bytes));
        Patcher patcher;
        patcher.patchPath = dir.path("zarvona.ups").c_str();
        patcher.romPath = path.c_str();
        ASSERT_TRUE(patcher.romPathValid());
        core::string message;
        // chooseBackup is not called here: a new Patcher has an empty backup path, and an archive
        // gets no backup anyway.
        EXPECT_TRUE(patcher.applyPatch(message));
        EXPECT_EQ(std::string(message.data()), naming(archiveSuccessMessage, longName));
        std::string folder = fs::u8path(path).parent_path().u8string();
        std::string written = folder + separator + longName;
        EXPECT_EQ(std::string(patcher.writtenPath.data()), written);
        // Makes sure that the test covers what it is for. At 250 units the archive's own path is
        // below the limit, and only the 132 characters of the ROM's name carry the new file over
        // it.
        EXPECT_GT(core::utf16_copy(written.c_str()).length(), 260u);
        EXPECT_EQ(readFile(written), images.patched);
        EXPECT_EQ(folder_names(folder).size(), 2u);
    }
}

TEST(Patcher, AnArchiveOfAGigabyteTakesNoMemoryForIt) {
    // An honest entry that inflates to 1 GiB, and one that says 2 GiB - 1 (the most a
    // file may hold here), named as the ROM: neither is the patch's ROM by what the
    // archive records, so neither is inflated, nor is memory taken for it.
    for (uint32_t size : {1u << 30, 0x7FFFFFFFu}) {
        SCOPED_TRACE(size);
        zip_item entry = zip_zeros(romName, 1u << 30);
        // Changes only the recorded size. In the second round the data still inflates to 1 GiB
        // while the entry claims 2 GiB - 1.
        entry.size = size;
        ArchiveJob job([&](const Images&) { return make_zip({entry}); });
        // Deflate shrinks data at most about 1032 times, so 1 GiB of zeros still needs over a
        // million bytes. The check shows that the entry really carries its data and does not
        // merely claim it.
        EXPECT_GT(job.archive.size(), 1000000u);
        largest_array_allocation = 0;
        std::string message;
        EXPECT_FALSE(job.run(true, &message));
        EXPECT_EQ(message, sized(wrongArchiveRomMessage, "98KB"));
        // The end record's search and the directory; not even the archive itself.
        EXPECT_LT(largest_array_allocation, size_t{1} << 20);
        job.expectLeft({});
    }
}

TEST(Patcher, AnArchiveLargerThanFourGigabytesWithASmallRom) {
    // A program of 5 GiB that unpacks the archive after it (sparse: it takes no disk), as
    // a self-extracting archive is: the offsets count from the archive's first record.
    ArchiveJob job(romArchive, "ZARVONA (Japan).exe.zip");
    const std::string path = job.at(job.archiveName);
    const uint64_t program = 5ull << 30;
    // Emptied first, so that growing the file fills it with zeros from the start. Otherwise the
    // archive's records would also remain at offset 0, where a reader could find them without
    // going past 4 GiB.
    fs::resize_file(fs::u8path(path), 0);
    fs::resize_file(fs::u8path(path), program);
    {
        // Append mode puts the archive after the 5 GiB, so each of its records lies beyond what a
        // 32-bit file position can reach.
        std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(job.archive.data()),
                  static_cast<std::streamsize>(job.archive.size()));
        ASSERT_TRUE(out.good());
    }
    ASSERT_EQ(fs::file_size(fs::u8path(path)), program + job.archive.size());
    largest_array_allocation = 0;
    std::string message;
    EXPECT_TRUE(job.run(false, &message));
    EXPECT_EQ(message, naming(archiveSuccessMessage, romName));
    // The result is checked directly and not through expectLeft, which would read the whole
    // archive file into memory, while readFile takes lengths of 32 bits only.
    EXPECT_EQ(readFile(job.at(romName)), job.images.patched);
    // The ROM and its patched image are the largest blocks: never the archive.
    EXPECT_LT(largest_array_allocation, size_t{1} << 20);
    fs::remove(fs::u8path(path));
}
