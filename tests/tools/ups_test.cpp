// zarvona-ups run as a program, the way scripts and the team run it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/scratch.h"

using bytes = std::vector<uint8_t>;

namespace {

const char successMessage[] = "Boing! Patching successful!\nPlease press OK to exit.\n";
const char wrongRomMessage[] =
    "Error: this is not the original ZARVONA ROM file.\nPlease make sure you have the original, unmodified\n"
    "Japanese ZARVONA ROM, and run this program again.\nThe ZARVONA ROM is 32MB in size, and cannot be\n"
    "patched while inside a .zip file.\n";
const char corruptedMessage[] = "Error: UPS patch is corrupted.\nPlease re-download.\n";

// Line ends as the program meant them: the Windows console runtime writes "\r\n".
std::string lines(std::string text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain += text[i];
    }
    return plain;
}

struct Tool {
    scratch_directory dir;

    process_result run(const std::vector<std::string>& arguments) {
        process_result result = run_process(ZARVONA_UPS_TOOL, arguments, dir.path());
        result.out = lines(result.out);
        result.err = lines(result.err);
        return result;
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
        EXPECT_EQ(r.err, "");
    }
}

TEST(UpsTool, UsageErrors) {
    Tool tool;
    tool.dir.write("a", {1});
    tool.dir.write("b", {2});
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
    };
    for (const auto& arguments : wrong) {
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
    EXPECT_FALSE(tool.dir.exists("c"));
    EXPECT_FALSE(tool.dir.exists("a.original"));
}

TEST(UpsTool, CreateThenApplyBothWays) {
    // Sizes where the modified image is shorter, longer, equal and empty.
    const std::pair<size_t, size_t> sizes[] = {{5000, 3000}, {3000, 5000}, {4096, 4096}, {100, 0}, {0, 100}};
    for (auto [originalSize, modifiedSize] : sizes) {
        SCOPED_TRACE(testing::Message() << originalSize << " -> " << modifiedSize);
        Tool tool;
        bytes original = pattern_bytes(originalSize, 1);
        bytes modified = pattern_bytes(modifiedSize, 1);
        for (size_t i = 7; i < modified.size(); i += 101) modified[i] ^= 0x10;
        tool.dir.write("original.gba", original);
        tool.dir.write("modified.gba", modified);

        auto made = tool.run({"create", tool.dir.path("original.gba"), tool.dir.path("modified.gba"),
                              tool.dir.path("fix.ups")});
        EXPECT_EQ(made.exit_code, 0) << made.err;
        EXPECT_EQ(made.err, "");
        EXPECT_EQ(std::count(made.out.begin(), made.out.end(), '\n'), 1);
        ASSERT_TRUE(tool.dir.exists("fix.ups"));

        tool.dir.write("rom.gba", original);
        auto forward = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("rom.gba")});
        EXPECT_EQ(forward.exit_code, 0);
        EXPECT_EQ(forward.out, successMessage);
        EXPECT_EQ(forward.err, "");
        EXPECT_EQ(tool.dir.read("rom.gba"), modified);

        auto backward = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("rom.gba")});
        EXPECT_EQ(backward.exit_code, 0);
        EXPECT_EQ(tool.dir.read("rom.gba"), original);
    }
}

TEST(UpsTool, ApplyWithBackupAndFailures) {
    Tool tool;
    bytes original = pattern_bytes(20000, 2), modified = pattern_bytes(21000, 3);
    tool.dir.write("original.gba", original);
    tool.dir.write("modified.gba", modified);
    ASSERT_EQ(tool.run({"create", tool.dir.path("original.gba"), tool.dir.path("modified.gba"),
                        tool.dir.path("fix.ups")})
                  .exit_code,
              0);

    // Options may come anywhere after the command.
    tool.dir.write("rom.gba", original);
    auto backedUp = tool.run({"apply", "--backup", tool.dir.path("fix.ups"), tool.dir.path("rom.gba")});
    EXPECT_EQ(backedUp.exit_code, 0);
    EXPECT_EQ(backedUp.out, successMessage);
    EXPECT_EQ(tool.dir.read("rom.gba"), modified);
    EXPECT_EQ(tool.dir.read("rom.gba.original"), original);

    // A ROM the patch was not made for: the job's message on standard error, ROM kept.
    bytes other = pattern_bytes(20000, 9);
    tool.dir.write("other.gba", other);
    auto wrong = tool.run({"apply", tool.dir.path("fix.ups"), tool.dir.path("other.gba")});
    EXPECT_EQ(wrong.exit_code, 1);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, wrongRomMessage);
    EXPECT_EQ(tool.dir.read("other.gba"), other);

    bytes damaged = tool.dir.read("fix.ups");
    damaged.at(damaged.size() - 1) ^= 0xFF;
    tool.dir.write("damaged.ups", damaged);
    tool.dir.write("rom.gba", original);
    auto corrupted = tool.run({"apply", tool.dir.path("damaged.ups"), tool.dir.path("rom.gba")});
    EXPECT_EQ(corrupted.exit_code, 1);
    EXPECT_EQ(corrupted.err, corruptedMessage);
    EXPECT_EQ(tool.dir.read("rom.gba"), original);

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

    tool.dir.write("ゲーム/ROM ö.gba", original);
    auto applied = tool.run(
        {"apply", tool.dir.path("ゲーム/日本語.ups"), tool.dir.path("ゲーム/ROM ö.gba"), "--backup"});
    EXPECT_EQ(applied.exit_code, 0) << applied.err;
    EXPECT_EQ(tool.dir.read("ゲーム/ROM ö.gba"), modified);
    EXPECT_EQ(tool.dir.read("ゲーム/ROM ö.gba.original"), original);
}
