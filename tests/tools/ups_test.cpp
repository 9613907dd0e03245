// zarvona-ups run as a program, the way scripts and the team run it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/string.h"
#include "job/version.h"
#include "patch/crc32.h"
#include "tests/app/archive_messages.h"
#include "tests/support/patch_maker.h"
#include "tests/support/process.h"
#include "tests/support/scratch.h"
#include "tests/support/sevenzip_archives.h"
#include "tests/support/tree.h"
#include "tests/support/zip_maker.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using bytes = std::vector<uint8_t>;

namespace {

// A console has no OK button: the tool says what the window says, without "Please press
// OK to exit.".
const char successMessage[] = "Boing! Patching successful!\n";
const char archiveSuccess[] =
    "Boing! Patching successful!\nThe patched ROM was saved beside the .zip file as \"{file}\".\n"
    "The .zip file was not changed.";
// For an original of 20,000 bytes. The console's refusals are the window's words.
const std::string wrongRomMessage = sized(fixed_text::wrongRom, "20KB") + "\n";
const std::string corruptedMessage = std::string(fixed_text::corrupted) + "\n";

// A number as players read it, its digits grouped by three.
std::string grouped(uint64_t n) {
    std::string digits = std::to_string(n), text;
    for (size_t i = 0; i < digits.size(); i++) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// A CRC-32 as the tool prints it, computed by zlib.
std::string crc_text(const bytes& b) {
    char text[9];
    snprintf(text, sizeof text, "%08X", static_cast<unsigned>(zip_crc(b)));
    return text;
}

// What the tool says of a refused file, after its message: who (Your file, The ROM in
// it), its size as grouped digits and CRC-32 (or that it was not computed), and the
// original image's.
std::string factsLines(const std::string& who, const std::string& size, const std::string& crc,
                       const std::string& neededSize, const std::string& neededCrc) {
    return who + ": " + size + " bytes" +
           (crc.empty() ? " (CRC-32 not computed)." : ", CRC-32 " + crc + ".") + "\nNeeded: " + neededSize +
           " bytes, CRC-32 " + neededCrc + ".\n";
}

// Line ends as the program meant them: the Windows console runtime writes "\r\n".
std::string lines(std::string text) {
    // A '\r' is dropped only when a '\n' follows it: "a\r\n" becomes "a\n", while a lone '\r' or
    // one at the very end stays and makes an exact comparison fail. The bound on i + 1 is what
    // keeps that last '\r'.
    std::string plain;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain += text[i];
    }
    return plain;
}

struct Tool {
    scratch_directory dir;

    // Runs the program named by ZARVONA_UPS_TOOL to its end and hands back its exit code as it is,
    // with both output streams put through lines(). The tests can then compare whole messages
    // without caring about the platform.
    process_result run(const std::vector<std::string>& arguments) {
        process_result result = run_process(ZARVONA_UPS_TOOL, arguments, dir.path());
        result.out = lines(result.out);
        result.err = lines(result.err);
        return result;
    }

    // Writes original.gba and modified.gba and makes fix.ups between them: create's exit code.
    int makePatch(const bytes& original, const bytes& modified) {
        dir.write("original.gba", original);
        dir.write("modified.gba", modified);
        return run({"create", dir.path("original.gba"), dir.path("modified.gba"), dir.path("fix.ups")})
            .exit_code;
    }
};

}  // namespace

TEST(UpsTool, Help) {
    Tool tool;
    for (const char* flag : {"--help", "-h"}) {
        auto r = tool.run({flag});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_NE(r.out.find("zarvona-ups apply PATCH ROM [--backup]"), std::string::npos);
        EXPECT_NE(r.out.find("zarvona-ups create ORIGINAL MODIFIED PATCH"), std::string::npos);
        // After a reverse run the backup holds the translated ROM: it is the ROM as it was.
        EXPECT_NE(r.out.find("keeps the ROM as it was before this run as ROM.original"), std::string::npos);
        EXPECT_EQ(r.out.find("unpatched ROM as"), std::string::npos);
        // The kinds of archive it reads, as their list names them, where it takes one.
        EXPECT_NE(r.out.find("Given a .zip, .7z or .gz file, applies PATCH"), std::string::npos);
        EXPECT_NE(r.out.find("given as a .zip, .7z or .gz file is the .gba file"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
}

TEST(UpsTool, HelpGivesEveryExitCode) {
    Tool tool;
    auto r = tool.run({"--help"});
    ASSERT_EQ(r.exit_code, 0);
    size_t codes = r.out.find("Exit codes:");
    ASSERT_NE(codes, std::string::npos);
    for (const char* line :
         {"\n  0  done", "\n  1  refused or failed: nothing was written", "\n  2  wrong usage"}) {
        EXPECT_NE(r.out.find(line, codes), std::string::npos) << line;
    }
}

// apply as a console program: what was done on standard output, why nothing was on
// standard error, the exit code that --help gives, and never a button to press.
TEST(UpsTool, ApplySpeaksAsAConsoleProgram) {
    Tool tool;
    bytes original = pattern_bytes(20000, 4), modified = pattern_bytes(20500, 5);
    tool.dir.write("fix.ups", make_patch(original, modified));
    bytes damaged = make_patch(original, modified);
    damaged.back() ^= 0xFF;
    tool.dir.write("damaged.ups", damaged);
    tool.dir.write("rom.gba", original);
    tool.dir.write("other.gba", pattern_bytes(20000, 6));
    tool.dir.write("rom.zip", make_zip({zip_file("in.gba", original)}).bytes);
    tool.dir.write("none.zip", make_zip({zip_file("readme.txt", {1, 2})}).bytes);
    tool.dir.write("broken.zip", {'P', 'K', 3, 4, 0});
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exit_code;
    } cases[] = {
        {"patched", {"apply", "fix.ups", "rom.gba"}, 0},
        {"an archive's ROM written beside it", {"apply", "fix.ups", "rom.zip"}, 0},
        {"the ROM written there already", {"apply", "fix.ups", "rom.zip"}, 1},
        {"a wrong ROM", {"apply", "fix.ups", "other.gba"}, 1},
        {"a damaged patch", {"apply", "damaged.ups", "other.gba"}, 1},
        {"no patch", {"apply", "missing.ups", "other.gba"}, 1},
        {"no ROM", {"apply", "fix.ups", "missing.gba"}, 1},
        {"no ROM in the archive", {"apply", "fix.ups", "none.zip"}, 1},
        {"a damaged archive", {"apply", "fix.ups", "broken.zip"}, 1},
        {"wrong usage", {"apply", "fix.ups"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.arguments;
        for (size_t i = 1; i < arguments.size(); i++) arguments[i] = tool.dir.path(arguments[i]);
        auto r = tool.run(arguments);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.out.find("press OK"), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find("press OK"), std::string::npos) << r.err;
        if (c.exit_code == 0) {
            EXPECT_NE(r.out, "");
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err, "");
        }
    }
}

TEST(UpsTool, Version) {
    Tool tool;
    auto r = tool.run({"--version"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, std::string("zarvona-ups ") + ZARVONA_VERSION + "\n");
    EXPECT_EQ(r.err, "");
    // Three numbers, as the archive's name and the version resource carry them.
    int major = -1, minor = -1, patch = -1;
    // The trailing %c catches anything after the third number. "1.2.3" converts three fields and
    // passes, "1.2.3x" converts four and "1.2" only two, so both of those fail.
    char end = 0;
    EXPECT_EQ(sscanf(ZARVONA_VERSION, "%d.%d.%d%c", &major, &minor, &patch, &end), 3);
}

// Wrong command lines have to be refused before any work is done, with exit code 2. That sets them
// apart from a job that was started properly and failed, which gives 1 in the other tests.
TEST(UpsTool, UsageErrors) {
    Tool tool;
    // Files that exist, so that a refusal below comes from the shape of the command line and not
    // from a missing path. One known byte in each is enough to show a change.
    tool.dir.write("a", {1});
    tool.dir.write("b", {2});
    // Too few or too many arguments, unknown words, a misspelt option, an option of another
    // command, and --help or --version with something after it.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"patch"},
        {"apply"},
        {"apply", tool.dir.path("a")},
        {"apply", tool.dir.path("a"), tool.dir.path("b"), "third"},
        {"apply", tool.dir.path("a"), tool.dir.path("b"), "--backups"},
        {"create", tool.dir.path("a"), tool.dir.path("b")},
        {"create", tool.dir.path("a"), tool.dir.path("b"), tool.dir.path("c"), tool.dir.path("d")},
        {"--help", "apply"},
        {"--version", "apply"},
        {"info"},
        {"info", tool.dir.path("a"), tool.dir.path("b"), tool.dir.path("c")},
        {"info", "--backup", tool.dir.path("a")},
    };
    for (const auto& arguments : wrong) {
        // The empty list has no arguments[0] to print, hence the separate label. The others show
        // the command and the count: {"apply", a, b, "third"} reads "apply ... 4".
        SCOPED_TRACE(arguments.empty() ? "(none)"
                                       : arguments[0] + " ... " + std::to_string(arguments.size()));
        auto r = tool.run(arguments);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Usage:"), std::string::npos);
    }
    // Nothing was made or changed.
    EXPECT_EQ(tool.dir.read("a"), bytes{1});
    EXPECT_EQ(tool.dir.read("b"), bytes{2});
    // One of the wrong create lines names c as its third path, where the patch would go, so a file
    // there would mean that the line was obeyed in spite of its extra argument.
    EXPECT_FALSE(tool.dir.exists("c"));
    EXPECT_FALSE(tool.dir.exists("a.original"));
}

TEST(UpsTool, CreateThenApplyBothWays) {
    // Sizes where the modified image is shorter, longer, equal and empty.
    const std::pair<size_t, size_t> sizes[] = {{5000, 3000}, {3000, 5000}, {4096, 4096}, {100, 0}, {0, 100}};
    for (auto [originalSize, modifiedSize] : sizes) {
        SCOPED_TRACE(testing::Message() << originalSize << " -> " << modifiedSize);
        // Made anew for each pair of sizes, so that fix.ups and rom.gba cannot be left from the
        // pair before.
        Tool tool;
        bytes original = pattern_bytes(originalSize, 1);
        bytes modified = pattern_bytes(modifiedSize, 1);
        // Flips one bit in every 101st byte from index 7 on. An image of 3000 bytes gets 30
        // changes, one of 100 bytes gets a single change at index 7, and the empty one gets none.
        for (size_t i = 7; i < modified.size(); i += 101) modified[i] ^= 0x10;
        tool.dir.write("original.gba", original);
        tool.dir.write("modified.gba", modified);

        auto made = tool.run({"create", tool.dir.path("original.gba"), tool.dir.path("modified.gba"),
                              tool.dir.path("fix.ups")});
        EXPECT_EQ(made.exit_code, 0) << made.err;
        EXPECT_EQ(made.err, "");
        // Success is reported in exactly one line; its wording is left open here.
        EXPECT_EQ(std::count(made.out.begin(), made.out.end(), '\n'), 1);
        // The runs below need this file, so the test stops here if it is missing.
        ASSERT_TRUE(tool.dir.exists("fix.ups"));

        // Apply rewrites the ROM in place, so it gets a copy under another name and original.gba
        // stays out of its way.
        tool.dir.write("rom.gba", original);
        auto forward = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("rom.gba")});
        EXPECT_EQ(forward.exit_code, 0);
        EXPECT_EQ(forward.out, successMessage);
        EXPECT_EQ(forward.err, "");
        EXPECT_EQ(tool.dir.read("rom.gba"), modified);

        // The very same command line as before. A UPS patch holds the XOR of both images and
        // describes both of them, so the ROM's own content decides the direction. For 5000 -> 3000
        // this run has to bring back the 2000 bytes that the first one cut off.
        auto backward = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("rom.gba")});
        EXPECT_EQ(backward.exit_code, 0);
        EXPECT_EQ(tool.dir.read("rom.gba"), original);
    }
}

TEST(UpsTool, ApplyWithBackupAndFailures) {
    Tool tool;
    bytes original = pattern_bytes(20000, 2), modified = pattern_bytes(21000, 3);
    ASSERT_EQ(tool.makePatch(original, modified), 0);

    // Options may come anywhere after the command.
    tool.dir.write("rom.gba", original);
    auto backedUp = tool.run({"apply", "--backup", tool.dir.path("fix.ups"), tool.dir.path("rom.gba")});
    EXPECT_EQ(backedUp.exit_code, 0);
    EXPECT_EQ(backedUp.out, successMessage);
    EXPECT_EQ(tool.dir.read("rom.gba"), modified);
    EXPECT_EQ(tool.dir.read("rom.gba.original"), original);

    // A ROM the patch was not made for, beside the clean original an earlier run kept:
    // the job's message on standard error, the ROM and that copy as they were.
    bytes other = pattern_bytes(20000, 9);
    tool.dir.write("other.gba", other);
    tool.dir.write("other.gba.original", original);
    auto wrong = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("other.gba"), "--backup"});
    EXPECT_EQ(wrong.exit_code, 1);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, wrongRomMessage + factsLines("Your file", "20,000", crc_text(other), "20,000",
                                                      crc_text(original)));
    EXPECT_EQ(tool.dir.read("other.gba"), other);
    EXPECT_EQ(tool.dir.read("other.gba.original"), original);

    bytes damaged = tool.dir.read("fix.ups");
    damaged.at(damaged.size() - 1) ^= 0xFF;
    tool.dir.write("damaged.ups", damaged);
    tool.dir.write("rom.gba", modified);
    auto corrupted = tool.run({"apply", tool.dir.path("damaged.ups"), tool.dir.path("rom.gba"), "--backup"});
    EXPECT_EQ(corrupted.exit_code, 1);
    EXPECT_EQ(corrupted.err, corruptedMessage);
    EXPECT_EQ(tool.dir.read("rom.gba"), modified);
    EXPECT_EQ(tool.dir.read("rom.gba.original"), original);

    // Paths the job refuses before it starts.
    auto noPatch = tool.run({"apply", tool.dir.path("missing.ups"), tool.dir.path("rom.gba")});
    EXPECT_EQ(noPatch.exit_code, 1);
    EXPECT_NE(noPatch.err.find("Patch file not found"), std::string::npos);
    auto noRom = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("missing.gba")});
    EXPECT_EQ(noRom.exit_code, 1);
    EXPECT_NE(noRom.err.find("missing.gba"), std::string::npos);
    auto same = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("fix.ups")});
    EXPECT_EQ(same.exit_code, 1);
    EXPECT_EQ(tool.dir.read("fix.ups").size(), damaged.size());

    auto unreadable = tool.run(
        {"create", tool.dir.path("missing.gba"), tool.dir.path("modified.gba"), tool.dir.path("new.ups")});
    EXPECT_EQ(unreadable.exit_code, 1);
    EXPECT_NE(unreadable.err.find("missing.gba"), std::string::npos);
    EXPECT_FALSE(tool.dir.exists("new.ups"));
}

// Paths travel from the command line through reading, writing and the naming of the backup. Each
// of these steps has to keep characters outside ASCII, and paths of great length, intact.
TEST(UpsTool, NonAsciiPathsOnTheCommandLine) {
    Tool tool;
    bytes original = pattern_bytes(3000, 4), modified = pattern_bytes(3500, 5);
    std::filesystem::create_directories(tool.dir.native("ゲーム"));
    tool.dir.write("ゲーム/元.gba", original);
    tool.dir.write("ゲーム/改.gba", modified);
    auto made = tool.run({"create", tool.dir.path("ゲーム/元.gba"), tool.dir.path("ゲーム/改.gba"),
                          tool.dir.path("ゲーム/日本語.ups")});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    ASSERT_TRUE(tool.dir.exists("ゲーム/日本語.ups"));

    // The space tries the quoting of arguments as well as the encoding. Japanese text and "ö" do
    // not fit together into Shift-JIS or into Windows-1252, so a detour through either code page
    // would lose a part of this path.
    tool.dir.write("ゲーム/ROM ö.gba", original);
    auto applied = tool.run(
        {"apply", tool.dir.path("ゲーム/日本語.ups"), tool.dir.path("ゲーム/ROM ö.gba"), "--backup"});
    EXPECT_EQ(applied.exit_code, 0) << applied.err;
    EXPECT_EQ(tool.dir.read("ゲーム/ROM ö.gba"), modified);
    EXPECT_EQ(tool.dir.read("ゲーム/ROM ö.gba.original"), original);

    // A ROM path far beyond the classic limit of 260 characters, both ways.
    std::string rom = tool.dir.long_path(433);
    tool.dir.write(rom, original);
    auto forward = tool.run({"apply", tool.dir.path("ゲーム/日本語.ups"), rom, "--backup"});
    EXPECT_EQ(forward.exit_code, 0) << forward.err;
    EXPECT_EQ(tool.dir.read(rom), modified);
    EXPECT_EQ(tool.dir.read(rom + ".original"), original);
    // Without --backup this time, so the backup of the first run has to stay and still hold the
    // original.
    auto back = tool.run({"apply", tool.dir.path("ゲーム/日本語.ups"), rom});
    EXPECT_EQ(back.exit_code, 0) << back.err;
    EXPECT_EQ(tool.dir.read(rom), original);
    EXPECT_EQ(tool.dir.read(rom + ".original"), original);
}

TEST(UpsTool, ApplyToARomInsideAnArchive) {
    Tool tool;
    bytes original = pattern_bytes(30000, 11), modified = original;
    for (size_t i = 3; i < modified.size(); i += 97) modified[i] ^= 0x21;
    modified.resize(31000, 0x44);
    const bytes patch = make_patch(original, modified);
    ASSERT_FALSE(patch.empty());
    tool.dir.write("fix.ups", patch);
    const std::string rom = "ZARVONA (Japan).gba";
    std::filesystem::create_directories(tool.dir.native("ゲーム"));
    bytes archive =
        make_zip({zip_file("readme.txt", pattern_bytes(200, 12)), zip_file("roms/" + rom, original)}).bytes;
    tool.dir.write("ゲーム/ゼルヴォナ.zip", archive);
#if defined(_WIN32)
    const std::string written = tool.dir.path("ゲーム") + "\\" + rom;
#else
    const std::string written = tool.dir.path("ゲーム") + "/" + rom;
#endif

    // --backup makes no copy of an archive: the archive is one.
    auto applied =
        tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("ゲーム/ゼルヴォナ.zip"), "--backup"});
    EXPECT_EQ(applied.exit_code, 0) << applied.err;
    EXPECT_EQ(applied.out, naming(archiveSuccess, rom) + "\n" + written + "\n");
    EXPECT_EQ(applied.err, "");
    EXPECT_EQ(tool.dir.read("ゲーム/" + rom), modified);
    EXPECT_EQ(tool.dir.read("ゲーム/ゼルヴォナ.zip"), archive);
    EXPECT_EQ(folder_names(tool.dir.path("ゲーム")), (std::vector<std::string>{rom, "ゼルヴォナ.zip"}));

    // Again: the patched ROM is in the way, and stays as it is.
    auto again = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("ゲーム/ゼルヴォナ.zip")});
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, naming(fileExistsMessage, rom) + "\n");
    EXPECT_EQ(tool.dir.read("ゲーム/" + rom), modified);

    // An archive of the patched ROM gives the original, in upper case too.
    tool.dir.write("BACK.ZIP", make_zip({zip_file("Back.GBA", modified, 0)}).bytes);
    auto back = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("BACK.ZIP")});
    EXPECT_EQ(back.exit_code, 0) << back.err;
    EXPECT_EQ(tool.dir.read("Back.GBA"), original);
    EXPECT_NE(back.out.find("\n" + tool.dir.path("Back.GBA") + "\n"), std::string::npos) << back.out;
    // And says so: the file it wrote is the Japanese original, not the translation.
    EXPECT_EQ(back.out.rfind(say("original", Voice::console).data(), 0), 0u) << back.out;
    EXPECT_NE(
        back.out.find(
            say("original.archive", Voice::console, {{"{kind}", ".zip"}, {"{file}", "Back.GBA"}}).data()),
        std::string::npos)
        << back.out;

    // Refused: two ROMs, the original and the translation.
    tool.dir.write("two.zip", make_zip({zip_file("a.gba", original), zip_file("b.gba", modified)}).bytes);
    auto two = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("two.zip")});
    EXPECT_EQ(two.exit_code, 1);
    EXPECT_EQ(two.out, "");
    // The archive's own size, and its CRC-32 read once more for the player to compare.
    EXPECT_EQ(two.err, std::string(severalRomsMessage) + "\n" +
                           factsLines("Your file", grouped(tool.dir.read("two.zip").size()),
                                      crc_text(tool.dir.read("two.zip")), "30,000", crc_text(original)));
    EXPECT_FALSE(tool.dir.exists("a.gba"));
    EXPECT_FALSE(tool.dir.exists("b.gba"));
}

namespace {

// Eight upper-case digits with leading zeros, the form in which the tool prints checksums: 0xABC
// gives "00000ABC". The buffer of nine holds them and the terminating zero.
std::string hex(uint32_t value) {
    char text[9];
    snprintf(text, sizeof text, "%08X", value);
    return text;
}

// The length goes to crc32 as 32 bits, so this suits only images below 4 GiB, as these tests use.
uint32_t crc_of(const bytes& b) {
    return patch::crc32(b.data(), static_cast<uint32_t>(b.size()));
}

// Reads four bytes, lowest first, the order UPS uses for its checksums: 78 56 34 12 gives
// 0x12345678. Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24
// would not fit in a signed int. The caller must make sure that at + 4 is within b.
uint32_t le32_at(const bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The inverse of le32_at, with the same need for four bytes from at on.
void set_le32_at(bytes& b, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

TEST(UpsTool, InfoOnPatchesAndRoms) {
    Tool tool;
    // 198 single changed bytes and a longer tail of nonzero bytes: 199 hunks.
    bytes original = pattern_bytes(20000, 6);
    bytes modified = original;
    for (size_t i = 7; i < modified.size(); i += 101) modified[i] ^= 0x10;
    modified.resize(21000, 0x5A);
    bytes other = pattern_bytes(20000, 8), other_long = pattern_bytes(21000, 8), short_rom(12345, 1);
    // A pair of one size, and a third image of that size.
    bytes same_a = pattern_bytes(4000, 3), same_b = same_a, same_other = pattern_bytes(4000, 4);
    same_b[100] ^= 1;
    for (auto& [name, content] : std::vector<std::pair<std::string, bytes>>{{"original.gba", original},
                                                                            {"modified.gba", modified},
                                                                            {"other.gba", other},
                                                                            {"other-long.gba", other_long},
                                                                            {"short.gba", short_rom},
                                                                            {"same-a.gba", same_a},
                                                                            {"same-b.gba", same_b},
                                                                            {"same-other.gba", same_other}}) {
        tool.dir.write(name, content);
    }
    ASSERT_EQ(tool.run({"create", tool.dir.path("original.gba"), tool.dir.path("modified.gba"),
                        tool.dir.path("fix.ups")})
                  .exit_code,
              0);
    ASSERT_EQ(tool.run({"create", tool.dir.path("same-a.gba"), tool.dir.path("same-b.gba"),
                        tool.dir.path("same.ups")})
                  .exit_code,
              0);
    bytes patch = tool.dir.read("fix.ups");
    ASSERT_GT(patch.size(), 100u);
    const size_t n = patch.size();

    bytes own_checksum = patch;
    own_checksum[n - 1] ^= 0xFF;
    bytes hunk_byte = patch;
    hunk_byte[n / 2] ^= 0x01;
    bytes cut = patch;
    cut.resize(n - 100);
    bytes too_short(patch.begin(), patch.begin() + 17);
    bytes signature = patch;
    signature[3] = '2';
    // Whole by its own checksum, but recording a patched image it does not make.
    bytes faulty = patch;
    set_le32_at(faulty, n - 8, crc_of(modified) ^ 1);
    set_le32_at(faulty, n - 4, patch::crc32(faulty.data(), uint32_t(n - 4)));
    for (auto& [name, content] :
         std::vector<std::pair<std::string, bytes>>{{"own-checksum.ups", own_checksum},
                                                    {"hunk-byte.ups", hunk_byte},
                                                    {"cut.ups", cut},
                                                    {"too-short.ups", too_short},
                                                    {"signature.ups", signature},
                                                    {"faulty.ups", faulty}}) {
        tool.dir.write(name, content);
    }

    const std::string recorded_a = "Original (A):  20000 bytes, CRC-32 " + hex(crc_of(original)) + "\n";
    const std::string recorded_b = "Patched (B):   21000 bytes, CRC-32 " + hex(crc_of(modified)) + "\n";
    const std::string whole = "Patch CRC-32:  " + hex(le32_at(patch, n - 4)) + ", which matches its bytes\n";
    const std::string rom_original = "ROM:           " + tool.dir.path("original.gba") +
                                     " (20000 bytes, CRC-32 " + hex(crc_of(original)) + ")\n";
    const std::string is_original =
        "The ROM is the original image: the patch turns it into the patched image.\n";
    const std::string damaged = "The patch is damaged.\n";

    struct Case {
        const char* name;
        std::string patch, rom;  // rom empty: none given
        int exit_code;
        std::vector<std::string> out;  // each a whole line or lines of standard output
        std::string err;               // found in standard error
    } cases[] = {
        {"the patch alone",
         "fix.ups",
         "",
         0,
         {"Patch:         " + tool.dir.path("fix.ups") + " (" + std::to_string(n) + " bytes, 199 hunks)\n",
          whole, recorded_a, recorded_b},
         ""},
        {"the original", "fix.ups", "original.gba", 0, {recorded_a, rom_original, is_original}, ""},
        {"the patched ROM",
         "fix.ups",
         "modified.gba",
         0,
         {"(21000 bytes, CRC-32 " + hex(crc_of(modified)) + ")\n",
          "The ROM is the patched image: the patch turns it back into the original image.\n"},
         ""},
        {"a wrong ROM of the original's size",
         "fix.ups",
         "other.gba",
         1,
         {"The ROM is neither image: it has the original's size, but its CRC-32 is " + hex(crc_of(other)) +
          ", not " + hex(crc_of(original)) + ".\n"},
         ""},
        {"a wrong ROM of the patched image's size",
         "fix.ups",
         "other-long.gba",
         1,
         {"The ROM is neither image: it has the patched image's size, but its CRC-32 is " +
          hex(crc_of(other_long)) + ", not " + hex(crc_of(modified)) + ".\n"},
         ""},
        {"a ROM of neither size",
         "fix.ups",
         "short.gba",
         1,
         {"The ROM is neither image: its size, 12345 bytes, is neither the original's (20000 bytes) nor the "
          "patched image's (21000 bytes).\n"},
         ""},
        {"a wrong ROM where both images have its size",
         "same.ups",
         "same-other.gba",
         1,
         {"The ROM is neither image: it has the size of both, but its CRC-32 " + hex(crc_of(same_other)) +
          " is neither " + hex(crc_of(same_a)) + " nor " + hex(crc_of(same_b)) + ".\n"},
         ""},
        {"the patch's own checksum damaged",
         "own-checksum.ups",
         "",
         1,
         {"Patch CRC-32:  " + hex(le32_at(own_checksum, n - 4)) + ", but its bytes give " +
              hex(le32_at(patch, n - 4)) + "\n",
          recorded_a, recorded_b, damaged},
         ""},
        // The ROM is still judged by what the patch records.
        {"a damaged patch and the original",
         "own-checksum.ups",
         "original.gba",
         1,
         {damaged, is_original},
         ""},
        {"a hunk byte damaged",
         "hunk-byte.ups",
         "",
         1,
         {recorded_a, recorded_b, ", but its bytes give ", damaged},
         ""},
        {"cut short",
         "cut.ups",
         "",
         1,
         {", but its bytes give ", "The last hunk runs into the checksums at the end.\n", damaged},
         ""},
        // Alone, a file that is no patch is told as what it is.
        {"shorter than 18 bytes",
         "too-short.ups",
         "",
         1,
         {"Your file is a patch (UPS), not a ROM.\nYour file: 17 bytes, CRC-32 "},
         "Not a UPS patch"},
        {"no signature", "signature.ups", "original.gba", 1, {}, "Not a UPS patch"},
        {"recording an image it does not make",
         "faulty.ups",
         "original.gba",
         1,
         {whole.substr(0, 15), is_original,
          "But applied to it, the patch does not make the patched image it records: the patch is faulty.\n"},
         ""},
        {"a missing ROM", "fix.ups", "missing.gba", 1, {recorded_a}, "missing.gba"},
        {"a missing patch", "missing.ups", "", 1, {}, "missing.ups"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"info", tool.dir.path(c.patch)};
        if (!c.rom.empty()) arguments.push_back(tool.dir.path(c.rom));
        auto r = tool.run(arguments);
        EXPECT_EQ(r.exit_code, c.exit_code);
        for (const std::string& line : c.out) EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
            // A patch that cannot be read, or is none, has nothing to show.
            if (c.out.empty()) {
                EXPECT_EQ(r.out, "");
            }
        }
    }
    // info changes nothing.
    EXPECT_EQ(tool.dir.read("original.gba"), original);
    EXPECT_EQ(tool.dir.read("fix.ups"), patch);
}

TEST(UpsTool, InfoAsJsonForScripts) {
    // What the release reads: both images' sizes as players read them and as the messages
    // give them, their CRC-32s, and which image a ROM is, and how.
    Tool tool;
    bytes original = pattern_bytes(300000, 6);
    original.resize(400000, 0xFF);
    bytes modified = original;
    modified[7] ^= 0x10;
    modified.resize(1 << 20, 0x5A);
    bytes trimmed(original.begin(), original.begin() + 350000);
    tool.dir.write("original.gba", original);
    tool.dir.write("modified.gba", modified);
    tool.dir.write("trimmed.gba", trimmed);
    tool.dir.write("other.gba", pattern_bytes(400000, 8));
    ASSERT_EQ(tool.run({"create", tool.dir.path("original.gba"), tool.dir.path("modified.gba"),
                        tool.dir.path("fix.ups")})
                  .exit_code,
              0);
    const bytes patch = tool.dir.read("fix.ups");
    const std::string images =
        "  \"original\": {\"bytes\": 400000, \"bytes_grouped\": \"400,000\", \"size_text\": \"391KB\", "
        "\"crc32\": \"" +
        hex(crc_of(original)) +
        "\"},\n"
        "  \"patched\": {\"bytes\": 1048576, \"bytes_grouped\": \"1,048,576\", \"size_text\": \"1MB\", "
        "\"crc32\": \"" +
        hex(crc_of(modified)) + "\"},\n";
    const std::string patchLine = "  \"patch\": {\"bytes\": " + std::to_string(patch.size()) +
                                  ", \"hunks\": 2, \"crc32\": \"" + hex(le32_at(patch, patch.size() - 4)) +
                                  "\", \"whole\": true},\n";
    auto romLine = [](const bytes& rom, const char* image, const char* fit, bool makes) {
        return "  \"rom\": {\"bytes\": " + std::to_string(rom.size()) + ", \"crc32\": \"" + hex(crc_of(rom)) +
               "\", \"image\": \"" + image + "\", \"fit\": \"" + fit +
               "\", \"patch_makes_other\": " + (makes ? "true" : "false") +
               // What the ROM is by its bytes: no kind of file the tool knows, its start looked at.
               ", \"facts\": {\"kind\": \"unknown\", \"bytes\": " + std::to_string(rom.size()) +
               ", \"crc32\": \"" + hex(crc_of(rom)) + "\", \"looked\": 66016}},\n";
    };
    struct Case {
        const char* rom;
        int exit_code;
        std::string romLine;
    } cases[] = {
        {"", 0, ""},
        {"original.gba", 0, romLine(original, "original", "exact", true)},
        {"modified.gba", 0, romLine(modified, "patched", "exact", true)},
        {"trimmed.gba", 0, romLine(trimmed, "original", "trimmed", true)},
        {"other.gba", 1, romLine(tool.dir.read("other.gba"), "neither", "exact", false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rom);
        std::vector<std::string> arguments = {"info", "--json", tool.dir.path("fix.ups")};
        if (c.rom[0]) arguments.push_back(tool.dir.path(c.rom));
        auto r = tool.run(arguments);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.out, "{\n" + patchLine + images + c.romLine +
                             "  \"ok\": " + (c.exit_code == 0 ? "true" : "false") + "\n}\n");
        EXPECT_EQ(r.err, "");
    }
    // And in words.
    auto words = tool.run({"info", tool.dir.path("fix.ups"), tool.dir.path("trimmed.gba")});
    EXPECT_EQ(words.exit_code, 0);
    EXPECT_NE(
        words.out.find("The ROM is a trimmed copy (its padding cut from the end) of the original image: "
                       "the patch turns it into the whole patched image.\n"),
        std::string::npos)
        << words.out;
}

TEST(UpsTool, TrimmedAndOverDumpedRomsArePatchedToTheWholeImage) {
    // An 8 MiB original of 5,000,000 bytes of data and its padding, with 0xFF or 0x00.
    const size_t mib = 1 << 20, data = 5000000;
    Tool tool;
    struct Pair {
        bytes original, translated;
    };
    auto pairPaddedWith = [&](uint8_t pad, const std::string& patchName) {
        Pair p;
        p.original = pattern_bytes(data, pad + 1u);
        p.original.resize(8 * mib, pad);
        p.translated = p.original;
        for (size_t at = 0x100; at < data; at += 7919) p.translated[at] ^= 0x3C;
        tool.dir.write("original.gba", p.original);
        tool.dir.write("translated.gba", p.translated);
        EXPECT_EQ(tool.run({"create", tool.dir.path("original.gba"), tool.dir.path("translated.gba"),
                            tool.dir.path(patchName)})
                      .exit_code,
                  0);
        return p;
    };
    Pair ff = pairPaddedWith(0xFF, "ff.ups"), zero = pairPaddedWith(0x00, "zero.ups");
    auto joined = [](bytes first, const bytes& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    bytes foreign = joined(ff.original, pattern_bytes(8 * mib, 77));
    const std::string trimmedLine = "Your trimmed ROM is now full size again (8MB).\n";
    struct Case {
        const char* name;
        const char* patch;
        bytes rom;
        const bytes* patched;  // null: refused
        std::string line;      // the message's line about the copy
    } cases[] = {
        {"trimmed to 5,000,000 bytes, 0xFF padding", "ff.ups",
         bytes(ff.original.begin(), ff.original.begin() + data), &ff.translated, trimmedLine},
        {"trimmed to 5,000,000 bytes, 0x00 padding", "zero.ups",
         bytes(zero.original.begin(), zero.original.begin() + data), &zero.translated, trimmedLine},
        {"a 16 MiB mirrored dump", "ff.ups", joined(ff.original, ff.original), &ff.translated,
         "The extra copy in your ROM was left out.\n"},
        {"a 16 MiB dump padded with 0xFF", "ff.ups", joined(ff.original, bytes(8 * mib, 0xFF)),
         &ff.translated, "The padding at the end of your ROM was left out.\n"},
        {"a copy cut inside its data", "ff.ups",
         bytes(ff.original.begin(), ff.original.begin() + data - 1000), nullptr, ""},
        {"a foreign tail", "ff.ups", foreign, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool.dir.write("rom.gba", c.rom);
        std::filesystem::remove(tool.dir.native("rom.gba.original"));
        auto r = tool.run({"apply", tool.dir.path(c.patch), tool.dir.path("rom.gba"), "--backup"});
        if (c.patched) {
            EXPECT_EQ(r.exit_code, 0);
            EXPECT_EQ(r.out, "Boing! Patching successful!\n" + c.line);
            EXPECT_TRUE(tool.dir.read("rom.gba") == *c.patched);
            // The backup is the player's file as it was.
            EXPECT_TRUE(tool.dir.read("rom.gba.original") == c.rom);
        } else {
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_NE(r.err.find("Error: this is not the original ZARVONA ROM file."), std::string::npos)
                << r.err;
            EXPECT_TRUE(tool.dir.read("rom.gba") == c.rom);
            EXPECT_FALSE(tool.dir.exists("rom.gba.original"));
        }
    }

    // A trimmed ROM inside a .zip file: the new file beside it is the whole image.
    std::filesystem::remove(tool.dir.native("rom.gba"));
    std::filesystem::remove(tool.dir.native("rom.gba.original"));
    tool.dir.write(
        "rom.zip",
        make_zip({zip_file("rom.gba", bytes(ff.original.begin(), ff.original.begin() + data))}).bytes);
    auto zipped = tool.run({"apply", tool.dir.path("ff.ups"), tool.dir.path("rom.zip")});
    EXPECT_EQ(zipped.exit_code, 0);
    EXPECT_EQ(zipped.out, "Boing! Patching successful!\n" + trimmedLine +
                              "The patched ROM was saved beside the .zip file as \"rom.gba\".\n"
                              "The .zip file was not changed.\n" +
                              tool.dir.path("rom.gba") + "\n");
    EXPECT_TRUE(tool.dir.read("rom.gba") == ff.translated);
}

// The ROM path is checked for being an ordinary file before anything is opened for good or
// written. Otherwise a run could hang on a pipe, read without end from a device or put a backup
// beside a folder.
TEST(UpsTool, RomPathsThatNameAFolderOrADeviceChangeNothing) {
    Tool tool;
    tool.dir.write("original.gba", pattern_bytes(4000, 6));
    tool.dir.write("modified.gba", pattern_bytes(4100, 7));
    ASSERT_EQ(tool.run({"create", tool.dir.path("original.gba"), tool.dir.path("modified.gba"),
                        tool.dir.path("fix.ups")})
                  .exit_code,
              0);
    std::filesystem::create_directory(tool.dir.native("folder.gba"));
    // A pipe that nothing writes into: opening it would wait for a writer for good.
#if defined(_WIN32)
    HANDLE pipe = CreateNamedPipeW(L"\\\\.\\pipe\\zarvona-ups-test", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                   PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    // Closes the pipe however the test ends, also when an ASSERT returns early.
    std::unique_ptr<void, decltype(&CloseHandle)> closing(pipe, CloseHandle);
    const std::vector<std::string> roms = {tool.dir.path("folder.gba"), "NUL", "CON", "\\\\.\\NUL",
                                           "\\\\.\\pipe\\zarvona-ups-test"};
#else
    // The pipe gets a folder of its own, so that the listing of tool.dir below stays the same for
    // each path.
    scratch_directory pipes;
    ASSERT_EQ(mkfifo(pipes.path("rom.gba").c_str(), 0666), 0);
    // /dev/null reads as empty and /dev/zero has no end, so between them they would catch a tool
    // that judges a ROM only after reading it.
    const std::vector<std::string> roms = {tool.dir.path("folder.gba"), "/dev/null", "/dev/zero",
                                           pipes.path("rom.gba")};
#endif
    for (const std::string& rom : roms) {
        SCOPED_TRACE(rom);
        auto r = tool.run({"apply", tool.dir.path("fix.ups"), rom, "--backup"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Not a ROM file that can be patched"), std::string::npos) << r.err;
        // Besides the program's output, which the test keeps there under Windows.
        std::vector<std::string> names = tool.dir.names();
        names.erase(std::remove_if(
                        names.begin(), names.end(),
                        [](const std::string& name) { return name == "stdout.txt" || name == "stderr.txt"; }),
                    names.end());
        // A listing of everything in the folder, so a "folder.gba.original" or a temporary file
        // would show up.
        EXPECT_EQ(names, (std::vector<std::string>{"fix.ups", "folder.gba", "modified.gba", "original.gba"}));
        EXPECT_TRUE(std::filesystem::is_empty(tool.dir.native("folder.gba")));
#if !defined(_WIN32)
        // The devices and the pipe lie outside tool.dir, so a backup made beside them would not
        // appear in the listing above.
        EXPECT_FALSE(std::filesystem::exists(rom + ".original"));
#endif
    }
}

TEST(UpsTool, KilledAtAnyMomentLeavesTheRomAndTheBackupWholeAndNothingOnceTheNextRunHasRun) {
    // As a power cut or the task manager would: at random moments of a patch job with the
    // backup on, half of the runs over an older backup. 32 MiB natively; under Wine, where
    // a run takes several times as long, 8 MiB. A kill in the last steps of a write may
    // leave a temporary file of the job's (core_file_test stops a write at each step and
    // kills it there); the next run on the same ROM removes it, and nothing else.
#if defined(_WIN32)
    const size_t romSize = 8u << 20;
    constexpr int runs = 50;
#else
    const size_t romSize = 32u << 20;
    constexpr int runs = 100;
#endif
    Tool tool;
    scratch_directory output;
    bytes original = pattern_bytes(romSize, 8);
    bytes patched = original;
    for (size_t i = 0; i < patched.size(); i += 4093) patched[i] ^= 0x3C;
    bytes older = pattern_bytes(romSize, 9);
    // Made here, so that the folder holds nothing of another run of the tool.
    const bytes patch = make_patch(original, patched);
    ASSERT_FALSE(patch.empty());
    tool.dir.write("fix.ups", patch);
    const std::vector<std::string> apply = {"apply", tool.dir.path("fix.ups"), tool.dir.path("rom.gba"),
                                            "--backup"};
    auto reset = [&](bool withOlder) {
        for (const std::string& name : tool.dir.names())
            if (name != "fix.ups") std::filesystem::remove(tool.dir.native(name));
        tool.dir.write("rom.gba", original);
        if (withOlder) tool.dir.write("rom.gba.original", older);
    };

    // How long a whole run takes here; the kills fall anywhere within it.
    reset(false);
    auto start = std::chrono::steady_clock::now();
    {
        started_process whole(ZARVONA_UPS_TOOL, apply, output.path("out.txt"));
        ASSERT_TRUE(whole.started());
        ASSERT_EQ(whole.wait(), 0);
    }
    auto duration =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(tool.dir.read("rom.gba"), patched);
    ASSERT_EQ(tool.dir.read("rom.gba.original"), original);

    std::random_device seed;
    unsigned used = seed();
    std::mt19937 random(used);
    // A little past the end too, so that some runs end before the kill.
    std::uniform_int_distribution<int64_t> moment(0, duration.count() * 23 / 20);
    int killed = 0, romPatched = 0, backupNew = 0, backupOld = 0, left = 0;
    for (int run = 0; run < runs; run++) {
        bool withOlder = run % 2 == 1;
        std::chrono::microseconds delay(moment(random));
        SCOPED_TRACE(testing::Message() << "seed " << used << ", run " << run << ", killed after "
                                        << delay.count() << " us of " << duration.count());
        reset(withOlder);
        {
            started_process job(ZARVONA_UPS_TOOL, apply, output.path("out.txt"));
            ASSERT_TRUE(job.started());
            // The delay is the moment of the kill, which the test draws at random.
            std::this_thread::sleep_for(delay);
            if (job.kill()) killed++;
        }
        bytes rom = tool.dir.read("rom.gba");
        ASSERT_TRUE(rom == original || rom == patched) << "the ROM is damaged";
        if (rom == patched) romPatched++;
        if (tool.dir.exists("rom.gba.original")) {
            bytes backup = tool.dir.read("rom.gba.original");
            ASSERT_TRUE(backup == original || (withOlder && backup == older)) << "the backup is damaged";
            if (backup == original) backupNew++;
            if (backup == older) backupOld++;
        } else {
            ASSERT_FALSE(withOlder) << "the older backup is gone";
        }
        // A patched ROM comes only after its backup.
        if (rom == patched) {
            ASSERT_EQ(tool.dir.read("rom.gba.original"), original);
        }
        std::vector<std::string> names = tool.dir.names(), expected = {"fix.ups", "rom.gba"};
        if (tool.dir.exists("rom.gba.original")) expected.push_back("rom.gba.original");
        // Only the job's own temporary files may be left: the backup's new image or the
        // ROM's, whole, or the older backup kept while the ROM is placed; under Windows also an empty one,
        // killed between its creation and its mark for deletion, which the system cannot make one step.
        for (const std::string& name : names) {
            bool backup = name.size() == strlen("rom.gba.original.zarvona-12345678.tmp") &&
                          name.rfind("rom.gba.original.zarvona-", 0) == 0;
            bool image = name.size() == strlen("rom.gba.zarvona-12345678.tmp") &&
                         name.rfind("rom.gba.zarvona-", 0) == 0;
            if (!backup && !image) continue;
            bytes content = tool.dir.read(name);
#if defined(_WIN32)
            if (content.empty()) {
                left++;
                continue;
            }
#endif
            // Beside the backup also the older backup's second name, kept until the ROM is placed.
            EXPECT_TRUE(content == (backup ? original : patched) || (backup && withOlder && content == older))
                << name;
            left++;
        }

        // The next run on the same ROM removes them and does its work.
        {
            started_process next(ZARVONA_UPS_TOOL, apply, output.path("out.txt"));
            ASSERT_TRUE(next.started());
            ASSERT_EQ(next.wait(), 0);
        }
        EXPECT_EQ(tool.dir.names(), (std::vector<std::string>{"fix.ups", "rom.gba", "rom.gba.original"}));
        EXPECT_EQ(tool.dir.read("rom.gba"), rom == patched ? original : patched);
    }
    std::cout << "a whole run " << duration.count() / 1000 << " ms; runs " << runs
              << ", killed while running " << killed << ", ROM patched " << romPatched << ", new backup "
              << backupNew << ", older backup kept " << backupOld << ", temporary files left by kills "
              << left << ", all removed by the next run (seed " << used << ")\n";
    EXPECT_GT(killed, 0);
}

#if !defined(_WIN32)

TEST(UpsTool, ASymbolicallyLinkedRomAndBackupAreWrittenThrough) {
    // A player's ROM folder linked into a games library: the ROM and its backup are links
    // to files elsewhere. The files they lead to get the patched image and the backup;
    // the links stay links. Hard links are replaced under the ROM's name only.
    Tool tool;
    scratch_directory library;
    bytes original = pattern_bytes(300000, 50), patched = original;
    for (size_t i = 0; i < patched.size(); i += 997) patched[i] ^= 0x5A;
    tool.dir.write("fix.ups", make_patch(original, patched));
    library.write("rom.gba", original);
    library.write("backup.gba", pattern_bytes(1000, 51));
    std::filesystem::create_symlink(library.path("rom.gba"), tool.dir.native("rom.gba"));
    std::filesystem::create_symlink(library.path("backup.gba"), tool.dir.native("rom.gba.original"));
    auto r = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("rom.gba"), "--backup"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(tool.dir.native("rom.gba")));
    EXPECT_TRUE(std::filesystem::is_symlink(tool.dir.native("rom.gba.original")));
    EXPECT_EQ(library.read("rom.gba"), patched);
    EXPECT_EQ(library.read("backup.gba"), original);
    EXPECT_EQ(library.names(), (std::vector<std::string>{"backup.gba", "rom.gba"}));

    // A hard link: the ROM's name gets the patched image, the other name keeps the old one.
    std::filesystem::remove(tool.dir.native("rom.gba"));
    std::filesystem::remove(tool.dir.native("rom.gba.original"));
    tool.dir.write("rom.gba", original);
    std::filesystem::create_hard_link(tool.dir.native("rom.gba"), library.native("hard.gba"));
    r = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("rom.gba")});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(tool.dir.read("rom.gba"), patched);
    EXPECT_EQ(library.read("hard.gba"), original);
}

TEST(UpsTool, HostileHeaderTakesNoMemory) {
    // 24 bytes that declare an image of 4 GiB - 1, then of 2 GiB, for a ROM of 16512
    // bytes. GNU time measures the peak: a process started from this one would count
    // this one's memory as its own, one that time starts does not.
    Tool tool;
    tool.dir.write("rom.gba", pattern_bytes(16512, 10));
    for (bytes size : {bytes{0x7F, 0x7E, 0x7E, 0x7E, 0x8E}, bytes{0x00, 0x7F, 0x7E, 0x7E, 0x86}}) {
        // The signature, size A 16512, size B, and twelve zero checksum bytes.
        const uint8_t head[] = {'U', 'P', 'S', '1', 0x00, 0x00, 0x80};
        bytes patch(sizeof head + size.size() + 12, 0);
        std::copy(head, head + sizeof head, patch.begin());
        std::copy(size.begin(), size.end(), patch.begin() + sizeof head);
        tool.dir.write("hostile.ups", patch);
        auto r = run_process("/usr/bin/time",
                             {"-f", "%M", "-o", tool.dir.path("peak.txt"), ZARVONA_UPS_TOOL, "apply",
                              tool.dir.path("hostile.ups"), tool.dir.path("rom.gba"), "--backup"},
                             tool.dir.path());
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, corruptedMessage);
        // The last line; time says first that the program failed.
        bytes report = tool.dir.read("peak.txt");
        std::string text(report.begin(), report.end());
        while (!text.empty() && text.back() == '\n') text.pop_back();
        long kib = std::strtol(text.c_str() + text.find_last_of('\n') + 1, nullptr, 10);
        ASSERT_GT(kib, 0) << text;
        std::cout << "peak memory " << kib << " KiB\n";
        // Under the sanitizers a small program takes some tens of MiB; the image would
        // have taken 2 GiB or more.
        EXPECT_LT(kib, 256 * 1024);
        EXPECT_EQ(tool.dir.read("rom.gba"), pattern_bytes(16512, 10));
        EXPECT_FALSE(tool.dir.exists("rom.gba.original"));
    }
}

TEST(UpsTool, AWholePatchDeclaringTheLargestImageCostsNothingForAWrongRom) {
    // 25 bytes, the patch's own checksum right, declaring an image of 2 GiB - 1 made from
    // one of 32 MiB; the ROM is 32 MiB but not that image. apply says "wrong ROM" and info
    // says neither, each without a block of the declared size or a pass over one: the
    // peak stays near the ROM's own 32 MiB.
    Tool tool;
    tool.dir.write("rom.gba", pattern_bytes(32u << 20, 11));
    tool.dir.write("hostile.ups", header_only_patch(32u << 20, 0x7FFFFFFF, 1, 2));
    for (const char* command : {"apply", "info"}) {
        SCOPED_TRACE(command);
        auto r = run_process("/usr/bin/time",
                             {"-f", "%M", "-o", tool.dir.path("peak.txt"), ZARVONA_UPS_TOOL, command,
                              tool.dir.path("hostile.ups"), tool.dir.path("rom.gba")},
                             tool.dir.path());
        EXPECT_EQ(r.exit_code, 1);
        if (strcmp(command, "apply") == 0) {
            EXPECT_NE(r.err.find("this is not the original ZARVONA ROM"), std::string::npos) << r.err;
        }
        bytes report = tool.dir.read("peak.txt");
        std::string text(report.begin(), report.end());
        while (!text.empty() && text.back() == '\n') text.pop_back();
        long kib = std::strtol(text.c_str() + text.find_last_of('\n') + 1, nullptr, 10);
        ASSERT_GT(kib, 0) << text;
        std::cout << command << ": peak memory " << kib << " KiB\n";
        // The ROM, read once or twice, and the sanitizers' own: far from 2 GiB.
        EXPECT_LT(kib, 160 * 1024);
    }
    EXPECT_EQ(tool.dir.read("rom.gba"), pattern_bytes(32u << 20, 11));
}

#endif

// apply and info take a ROM inside a .7z archive as inside a .zip one; the archives are
// Debian's 7-Zip's, made at build time beside the files they pack.
TEST(UpsTool, ApplyAndInfoOnARomInsideA7zArchive) {
    const std::string romName = "ZARVONA (Japan).gba";
    Tool tool;
    const bytes original = sevenzip_content(romName);
    bytes modified = original;
    for (size_t i = 5; i < modified.size(); i += 89) modified[i] ^= 0x42;
    modified.resize(original.size() + 500, 0x11);
    tool.dir.write("fix.ups", make_patch(original, modified));
    const std::string sevenzipWords =
        "\n" +
        std::string(
            say("success.archive", Voice::console, {{"{kind}", ".7z"}, {"{file}", romName.c_str()}}).data());
    auto refusal = [](const char* key) {
        return std::string(say(key, Voice::console, {{"{kind}", ".7z"}}).data()) + "\n";
    };
    // What the archive itself is, when no ROM could be taken from it: its size, unread.
    auto archiveFacts = [&](const char* archive) {
        const bytes file = sevenzip_archive_file(archive);
        return factsLines("Your file", grouped(file.size()), crc_text(file), "300,000", crc_text(original));
    };
    const struct {
        const char* name;
        const char* archive;  // in the archives' folder
        std::string given;    // its name in the tool's folder
        int exitCode;
        std::string err;  // the refusal; empty for a success
    } cases[] = {
        {"solid LZMA2", "lzma2.7z", "rom.7z", 0, ""},
        {"BCJ2 over LZMA", "bcj2.7z", "ROM.7Z", 0, ""},
        {"encrypted data", "encrypted_data.7z", "locked.7z", 1,
         refusal("encryptedArchive") + archiveFacts("encrypted_data.7z")},
        {"encrypted headers", "encrypted_headers.7z", "hidden.7z", 1,
         refusal("encryptedArchive") + archiveFacts("encrypted_headers.7z")},
        {"one part of several", "split.7z.001", "rom.7z.001", 1,
         refusal("splitArchive") + archiveFacts("split.7z.001")},
        // What the archive or its ROM is follows, with the sizes and CRC-32s to compare.
        {"no ROM", "none.7z", "none.7z", 1, refusal("noRom") + archiveFacts("none.7z")},
        {"3 GiB of zeros", "zeros.7z", "zeros.7z", 1,
         refusal("wrongArchiveRom") +
             say("wrongRom.next", Voice::console, {{"{original_size}", "293KB"}}).data() + "\n" +
             factsLines("The ROM in it", "3,221,225,472", "480BBE37", "300,000", crc_text(original))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tool.dir.write(c.given, sevenzip_archive_file(c.archive));
        auto applied = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path(c.given)});
        EXPECT_EQ(applied.exit_code, c.exitCode) << applied.err;
        EXPECT_EQ(applied.err, c.err);
        if (c.exitCode == 0) {
            EXPECT_EQ(applied.out,
                      "Boing! Patching successful!" + sevenzipWords + "\n" + tool.dir.path(romName) + "\n");
            EXPECT_EQ(tool.dir.read(romName), modified);
        } else {
            EXPECT_EQ(applied.out, "");
        }
        EXPECT_FALSE(tool.dir.exists(romName) && c.exitCode != 0);

        // info tells the same entry's facts; it refuses as apply does.
        auto told = tool.run({"info", tool.dir.path("fix.ups"), tool.dir.path(c.given)});
        EXPECT_EQ(told.exit_code, c.exitCode);
        EXPECT_EQ(told.err, c.err);
        if (c.exitCode == 0) {
            EXPECT_NE(told.out.find(tool.dir.path(c.given) + ": " + romName + " (300000 bytes"),
                      std::string::npos)
                << told.out;
            EXPECT_NE(told.out.find("The ROM is the original image"), std::string::npos) << told.out;
            std::filesystem::remove(tool.dir.native(romName));
        }
    }
}

// A gzipped ROM: patched beside it, named by the header or by the file, the .gz left as it
// is; a cut, lying or doubled one refused as damaged, with nothing written.
TEST(UpsTool, ApplyAndInfoOnAGzippedRom) {
    const std::string romName = "ZARVONA (Japan).gba";
    Tool tool;
    const bytes original = pattern_bytes(40000, 31);
    bytes modified = original;
    for (size_t i = 7; i < modified.size(); i += 101) modified[i] ^= 0x24;
    tool.dir.write("fix.ups", make_patch(original, modified));
    gzip_item named;
    named.content = original;
    named.name = romName;
    gzip_item unnamed = named;
    unnamed.named = false;
    const bytes gz = make_gzip(named);
    // Trailers that claim the original ROM: over other bytes of its size, and over more
    // bytes than that.
    auto claiming = [&](bytes content) {
        gzip_item item = named;
        item.content = std::move(content);
        bytes made = make_gzip(item);
        put32(made, made.size() - 8, zip_crc(original));
        put32(made, made.size() - 4, static_cast<uint32_t>(original.size()));
        return made;
    };
    const bytes lying = claiming(pattern_bytes(40000, 32));
    bytes longer = original;
    longer.resize(45000, 0x5A);
    const bytes past = claiming(longer);
    bytes doubled = gz;
    doubled.insert(doubled.end(), gz.begin(), gz.end());
    const bytes cut(gz.begin(), gz.begin() + static_cast<ptrdiff_t>(gz.size() / 2));
    auto damaged = [&](const bytes& file) {
        return std::string(say("damagedArchive", Voice::console, {{"{kind}", ".gz"}}).data()) + "\n" +
               factsLines("Your file", grouped(file.size()), crc_text(file), "40,000", crc_text(original));
    };
    const struct {
        const char* name;
        bytes file;
        std::string given;
        std::string written;  // the ROM beside it; empty for a refusal
        std::string err;
    } cases[] = {
        {"named by its header", gz, "game.gz", romName, ""},
        {"named by the file", make_gzip(unnamed), "Zarvona.GBA.GZ", "Zarvona.GBA", ""},
        {"a trailer that lies", lying, "lying.gba.gz", "", damaged(lying)},
        {"more than its trailer says", past, "past.gba.gz", "", damaged(past)},
        {"two members", doubled, "doubled.gba.gz", "", damaged(doubled)},
        {"cut short", cut, "cut.gba.gz", "", damaged(cut)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tool.dir.write(c.given, c.file);
        auto applied = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path(c.given)});
        EXPECT_EQ(tool.dir.read(c.given), c.file);
        if (c.written.empty()) {
            EXPECT_EQ(applied.exit_code, 1);
            EXPECT_EQ(applied.out, "");
            EXPECT_EQ(applied.err, c.err);
            // No ROM and no temporary beside the .gz.
            for (const std::string& name : folder_names(tool.dir.path())) {
                EXPECT_FALSE(core::ends_with_nocase(name.c_str(), ".gba") ||
                             core::ends_with_nocase(name.c_str(), ".tmp"))
                    << name;
            }
        } else {
            EXPECT_EQ(applied.exit_code, 0) << applied.err;
            EXPECT_EQ(applied.err, "");
            EXPECT_EQ(applied.out, "Boing! Patching successful!\n" +
                                       std::string(say("success.archive", Voice::console,
                                                       {{"{kind}", ".gz"}, {"{file}", c.written.c_str()}})
                                                       .data()) +
                                       "\n" + tool.dir.path(c.written) + "\n");
            EXPECT_EQ(tool.dir.read(c.written), modified);
            auto told = tool.run({"info", tool.dir.path("fix.ups"), tool.dir.path(c.given)});
            EXPECT_EQ(told.exit_code, 0) << told.err;
            EXPECT_NE(told.out.find("The ROM is the original image"), std::string::npos) << told.out;
            std::filesystem::remove(tool.dir.native(c.written));
        }
        std::filesystem::remove(tool.dir.native(c.given));
    }
}

namespace {

// A GBA ROM's header over length bytes of noise: its title, game code, fixed byte and
// complement.
bytes gba_rom(size_t length, const char* code) {
    bytes rom = pattern_bytes(length, 21);
    memset(rom.data() + 0xA0, 0, 0x20);
    memcpy(rom.data() + 0xA0, "ZARVONA", 7);
    memcpy(rom.data() + 0xAC, code, 4);
    memcpy(rom.data() + 0xB0, "01", 2);
    rom[0xB2] = 0x96;
    uint8_t sum = 0;
    for (size_t i = 0xA0; i <= 0xBC; i++) sum = static_cast<uint8_t>(sum + rom[i]);
    rom[0xBD] = static_cast<uint8_t>(-(sum + 0x19));
    return rom;
}

bytes starting(const std::string& start, size_t length, uint8_t rest = 0x80) {
    bytes b(length, rest);
    memcpy(b.data(), start.data(), start.size());
    return b;
}

}  // namespace

// apply names what a refused file is, with its size and CRC-32 beside the needed ones, and
// info says the same of it, also as JSON.
TEST(UpsTool, ApplyAndInfoSayWhatARefusedFileIs) {
    Tool tool;
    const bytes original = gba_rom(20000, "AZVJ");
    bytes modified = original;
    modified[5000] ^= 0x21;
    ASSERT_EQ(tool.makePatch(original, modified), 0);
    bytes noise = pattern_bytes(8192, 5);
    for (size_t i = 0; i < noise.size(); i += 7) noise[i] |= 0x80;
    struct Case {
        const char* what;
        bytes file;
        std::string kindLines, jsonKind;
    } cases[] = {
        {"the game for another region", gba_rom(20000, "AZVE"),
         "Your file is the GBA game ZARVONA (AZVE), for the USA, revision 0.\n", "gba_rom"},
        {"a web page", starting("<!DOCTYPE html><html>", 900, ' '),
         "Your file is a web page, not a ROM: the download went wrong.\n", "web_page"},
        {"an IPS patch", starting("PATCH", 900), "Your file is a patch (IPS), not a ROM.\n", "patch"},
        {"a .7z archive", starting("7z\xBC\xAF\x27\x1C", 900),
         "Your file is a .7z archive with a ROM's name: rename it to end in .7z and choose it again.\n",
         "archive"},
        {"zero bytes", bytes(4096, 0), "Your file holds nothing but 0x00 bytes: a blank or failed dump.\n",
         "blank"},
        {"a save", noise,
         "Your file has a save file's size and no ROM header: it may be a save, not the ROM.\n", "save"},
        {"an empty file", {}, "Your file is empty.\n", "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tool.dir.write("other.gba", c.file);
        const std::string facts = c.kindLines + factsLines("Your file", grouped(c.file.size()),
                                                           crc_text(c.file), "20,000", crc_text(original));
        auto applied = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("other.gba")});
        EXPECT_EQ(applied.exit_code, 1);
        EXPECT_EQ(applied.err, wrongRomMessage + facts);
        EXPECT_EQ(tool.dir.read("other.gba"), c.file);
        auto info = tool.run({"info", tool.dir.path("fix.ups"), tool.dir.path("other.gba")});
        EXPECT_EQ(info.exit_code, 1);
        EXPECT_NE(info.out.find("\n" + facts), std::string::npos) << info.out;
        auto json = tool.run({"info", "--json", tool.dir.path("fix.ups"), tool.dir.path("other.gba")});
        EXPECT_NE(json.out.find("\"facts\": {\"kind\": \"" + c.jsonKind + "\", \"bytes\": " +
                                std::to_string(c.file.size()) + ", \"crc32\": \"" + crc_text(c.file) + "\""),
                  std::string::npos)
            << json.out;
    }

    // A file no image can be is refused unread, and told by its first bytes.
    {
        bytes start = starting(std::string("Rar!\x1A\x07\x01\x00", 8), 512);
        tool.dir.write("huge.gba", start);
        std::filesystem::resize_file(tool.dir.native("huge.gba"), uint64_t{3} << 30);
        auto applied = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("huge.gba")});
        EXPECT_EQ(applied.exit_code, 1);
        EXPECT_EQ(applied.err,
                  wrongRomMessage + "Your file is a .rar archive: the ROM must be unpacked from it first.\n" +
                      factsLines("Your file", "3,221,225,472", "", "20,000", crc_text(original)));
        // info tells it as apply does, with a patch and alone, rather than failing to read it.
        auto info = tool.run({"info", tool.dir.path("fix.ups"), tool.dir.path("huge.gba")});
        EXPECT_EQ(info.exit_code, 1);
        EXPECT_EQ(info.err, applied.err);
        auto alone = tool.run({"info", tool.dir.path("huge.gba")});
        EXPECT_EQ(alone.exit_code, 1);
        EXPECT_EQ(alone.out,
                  "Your file is a .rar archive: the ROM must be unpacked from it first.\n"
                  "Your file: 3,221,225,472 bytes (CRC-32 not computed).\n");
        std::filesystem::remove(tool.dir.native("huge.gba"));
    }

    // info alone on archives: one named as its own kind gets no advice about its name, one
    // named as another kind is told its own; pictures, documents and programs are named.
    const bytes zipped = make_zip({zip_file("rom.gba", original)}).bytes;
    struct Alone {
        const char* name;
        bytes file;
        std::string kindLine;
    } alone[] = {
        {"rom.zip", zipped, ""},
        {"rom.7z", zipped,
         "Your file is a .zip archive named as a .7z file: rename it to end in .zip and choose it again.\n"},
        {"picture.png", starting("\x89PNG\r\n\x1A\n", 900), "Your file is a picture (PNG), not a ROM.\n"},
        {"manual.pdf", starting("%PDF-1.4\n", 900), "Your file is a PDF document, not a ROM.\n"},
        {"emulator",
         starting("\x7F"
                  "ELF\x02\x01",
                  900),
         "Your file is a Linux program, not a ROM.\n"},
    };
    for (const Alone& a : alone) {
        SCOPED_TRACE(a.name);
        tool.dir.write(a.name, a.file);
        auto told = tool.run({"info", tool.dir.path(a.name)});
        EXPECT_EQ(told.exit_code, 1);
        EXPECT_EQ(told.out, a.kindLine + "Your file: " + grouped(a.file.size()) + " bytes, CRC-32 " +
                                crc_text(a.file) + ".\n");
    }

    // info on a file that is no patch says what it is, and for a GBA ROM the header that
    // the release carries to the page.
    auto file = tool.run({"info", tool.dir.path("original.gba")});
    EXPECT_EQ(file.exit_code, 1);
    EXPECT_EQ(file.out,
              "Your file is the GBA game ZARVONA (AZVJ), for Japan, revision 0.\nYour file: 20,000 bytes, "
              "CRC-32 " +
                  crc_text(original) + ".\n");
    auto json = tool.run({"info", "--json", tool.dir.path("original.gba")});
    EXPECT_EQ(json.exit_code, 1);
    EXPECT_NE(
        json.out.find(
            "\"file\": {\"kind\": \"gba_rom\", \"bytes\": 20000, \"crc32\": \"" + crc_text(original) +
            "\", \"looked\": 20000, \"title\": \"ZARVONA\", \"game_code\": \"AZVJ\", \"maker\": \"01\", "
            "\"region\": \"Japan\", \"revision\": 0, \"header_check\": \"holds\""),
        std::string::npos)
        << json.out;
    std::string header;
    for (size_t i = 0xA0; i < 0xC0; i++) {
        char two[3];
        snprintf(two, sizeof two, "%02x", original[i]);
        header += two;
    }
    EXPECT_NE(json.out.find("\"expected_rom\": \"" + header + ":00004e20\""), std::string::npos) << json.out;
    auto withRom = tool.run({"info", "--json", tool.dir.path("fix.ups"), tool.dir.path("original.gba")});
    EXPECT_EQ(withRom.exit_code, 0);
    EXPECT_NE(withRom.out.find("\"expected_rom\": \"" + header + ":00004e20\""), std::string::npos)
        << withRom.out;
}

namespace {

// The GBA ROM with another software version in its header, its complement made right.
bytes with_revision(bytes rom, uint8_t revision) {
    rom[0xBC] = revision;
    uint8_t sum = 0;
    for (size_t i = 0xA0; i <= 0xBC; i++) sum = static_cast<uint8_t>(sum + rom[i]);
    rom[0xBD] = static_cast<uint8_t>(-(sum + 0x19));
    return rom;
}

}  // namespace

// The known copies file beside the patch, made by copies from the bridges create made:
// apply patches a known copy through it, keeping the player's bytes as the backup, and
// tells a bad dump and an unknown revision by the header the file carries; info lists
// the copies and tells a ROM that is one.
TEST(UpsTool, KnownCopiesBesideThePatchPatchAndTellTheRest) {
    Tool tool;
    const bytes original = gba_rom(20000, "AZVJ");
    bytes translated = original;
    for (size_t i = 4000; i < 4100; i++) translated[i] ^= 0x5A;
    bytes revision1 = with_revision(original, 1);
    revision1[9000] ^= 0x77;
    ASSERT_EQ(tool.makePatch(original, translated), 0);
    tool.dir.write("rev1.gba", revision1);
    ASSERT_EQ(tool.run({"create", tool.dir.path("rev1.gba"), tool.dir.path("original.gba"),
                        tool.dir.path("rev1.ups")})
                  .exit_code,
              0);
    auto made = tool.run({"copies", tool.dir.path("original.gba"), tool.dir.path("fix.copies"),
                          "Revision 1=" + tool.dir.path("rev1.ups")});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(made.out.rfind("Known copies written: " + tool.dir.path("fix.copies"), 0), 0u) << made.out;

    // The known copy is patched; the backup is the player's own file.
    tool.dir.write("mine.gba", revision1);
    auto applied = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("mine.gba"), "--backup"});
    EXPECT_EQ(applied.exit_code, 0) << applied.err;
    EXPECT_EQ(applied.out, std::string(successMessage) +
                               "The ROM was Revision 1: it was first turned into the original Japanese ROM, "
                               "then translated.\nWith --backup, ROM.original holds the ROM as it was.\n");
    EXPECT_EQ(tool.dir.read("mine.gba"), translated);
    EXPECT_EQ(tool.dir.read("mine.gba.original"), revision1);

    auto listed = tool.run({"info", tool.dir.path("fix.ups"), tool.dir.path("rev1.gba")});
    EXPECT_EQ(listed.exit_code, 0) << listed.out;
    EXPECT_NE(listed.out.find("Known copy:    Revision 1: 20000 bytes, CRC-32 " + crc_text(revision1) + "\n"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("The ROM is the known copy Revision 1: its bridge turns it into the original"),
              std::string::npos)
        << listed.out;
    auto json = tool.run({"info", "--json", tool.dir.path("fix.ups"), tool.dir.path("rev1.gba")});
    EXPECT_EQ(json.exit_code, 0);
    EXPECT_NE(json.out.find("\"known_copy\": \"Revision 1\""), std::string::npos) << json.out;
    EXPECT_NE(
        json.out.find("\"known_copies\": [{\"label\": \"Revision 1\", \"bytes\": 20000, \"bytes_grouped\": "
                      "\"20,000\", \"crc32\": \"" +
                      crc_text(revision1) + "\"}]"),
        std::string::npos)
        << json.out;

    // Refused, each told against the expected header, and nothing changed.
    bytes badDump = original;
    badDump[12345] ^= 0x01;
    const struct {
        const char* what;
        bytes file;
        std::string told;
    } refused[] = {
        {"a one-bit bad dump", badDump,
         "That is the right game, region, revision and size, but other bytes: a modified copy or a bad "
         "dump.\n"},
        {"an unknown revision", with_revision(original, 2),
         "That is this game in another revision: this patch needs revision 0.\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        tool.dir.write("other.gba", c.file);
        auto r = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("other.gba"), "--backup"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
        EXPECT_EQ(tool.dir.read("other.gba"), c.file);
        EXPECT_FALSE(tool.dir.exists("other.gba.original"));
    }

    // A damaged file: its own words for the copy, the original still patches.
    bytes damaged = tool.dir.read("fix.copies");
    damaged[damaged.size() / 2] ^= 0x10;
    tool.dir.write("fix.copies", damaged);
    tool.dir.write("mine.gba", revision1);
    auto spoiled = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("mine.gba")});
    EXPECT_EQ(spoiled.exit_code, 1);
    EXPECT_NE(spoiled.err.find("The file with the other copies is damaged: download the patcher again.\n"),
              std::string::npos)
        << spoiled.err;
    EXPECT_EQ(tool.dir.read("mine.gba"), revision1);
    tool.dir.write("mine.gba", original);
    EXPECT_EQ(tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("mine.gba")}).exit_code, 0);
    EXPECT_EQ(tool.dir.read("mine.gba"), translated);

    // copies refuses, naming what: a label a message cannot hold, a patch that does not
    // make the original.
    auto tab = tool.run({"copies", tool.dir.path("original.gba"), tool.dir.path("x.copies"),
                         "Rev\t1=" + tool.dir.path("rev1.ups")});
    EXPECT_EQ(tab.exit_code, 1);
    EXPECT_NE(tab.err.find("Rev\t1="), std::string::npos) << tab.err;
    auto notBridge = tool.run({"copies", tool.dir.path("original.gba"), tool.dir.path("x.copies"),
                               "Revision 1=" + tool.dir.path("fix.ups")});
    EXPECT_EQ(notBridge.exit_code, 1);
    EXPECT_EQ(notBridge.err,
              "Not a whole UPS patch that makes the original: " + tool.dir.path("fix.ups") + "\n");
    EXPECT_FALSE(tool.dir.exists("x.copies"));
}

#if !defined(_WIN32)
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the tool with a pseudo-terminal as its standard streams: everything it wrote there
// and its exit code, or -1 when it did not end within a minute.
process_result runOnTerminal(const std::vector<std::string>& arguments) {
    process_result result;
    int terminal = -1;
    pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(ZARVONA_UPS_TOOL)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(ZARVONA_UPS_TOOL, argv.data());
        _exit(127);
    }
    if (child < 0) return result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    char buffer[4096];
    for (;;) {
        pollfd wanted = {terminal, POLLIN, 0};
        if (poll(&wanted, 1, 100) > 0) {
            ssize_t got = read(terminal, buffer, sizeof buffer);
            if (got <= 0) break;  // the child closed the terminal's other side
            result.err.append(buffer, static_cast<size_t>(got));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            break;
        }
    }
    close(terminal);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
}

}  // namespace

// A ROM after 199 MiB of other files in a solid .7z, the line asked for from the job's
// start (ZARVONA_PROGRESS_AFTER, in milliseconds, instead of half a second): on a terminal
// a progress line is drawn in place and cleared before the job's words; into a file
// nothing but the job's words, as ever.
TEST(UpsTool, ALongJobShowsItsProgressOnATerminalOnly) {
    Tool tool;
    const bytes rom = sevenzip_content("big ZARVONA (Japan).gba");
    tool.dir.write("fix.ups", make_patch(rom, bytes(rom.rbegin(), rom.rend())));
    tool.dir.write("big.7z", sevenzip_archive_file("big.7z"));
    setenv("ZARVONA_PROGRESS_AFTER", "0", 1);
    const std::vector<std::string> arguments = {"apply", tool.dir.path("fix.ups"), tool.dir.path("big.7z")};

    process_result onTerminal = runOnTerminal(arguments);
    ASSERT_EQ(onTerminal.exit_code, 0) << onTerminal.err;
    const std::string unpacking = say("progress.unpacking", Voice::console).data();
    const size_t first = onTerminal.err.find("\r" + unpacking);
    ASSERT_NE(first, std::string::npos) << onTerminal.err;
    EXPECT_NE(onTerminal.err.find("%", first), std::string::npos);
    // Cleared: the job's words begin at the line's start.
    const std::string success = say("success", Voice::console).data();
    const size_t words = onTerminal.err.find(success);
    ASSERT_NE(words, std::string::npos);
    EXPECT_EQ(onTerminal.err[words - 1], '\r');
    std::remove(tool.dir.path("zz ZARVONA (Japan).gba").c_str());

    process_result intoFiles = tool.run(arguments);
    ASSERT_EQ(intoFiles.exit_code, 0) << intoFiles.err;
    EXPECT_EQ(intoFiles.err, "");
    EXPECT_EQ(intoFiles.out.find('\r'), std::string::npos);
    EXPECT_EQ(intoFiles.out.find(unpacking), std::string::npos);
    EXPECT_EQ(intoFiles.out.find(success), 0u);
    unsetenv("ZARVONA_PROGRESS_AFTER");
}
#endif
