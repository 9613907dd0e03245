#include "core/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#if defined(__linux__)
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#endif

#include "core/file_system.h"
#include "core/memory.h"
#include "core/utf.h"
#include "tests/support/appearing_file.h"
#include "tests/support/process.h"
#include "tests/support/refusing_files.h"
#include "tests/support/scratch.h"
#include "tests/support/tree.h"

using core::file;
using core::file_mode;

namespace {

// Numbers for temporary names, as a test lists them; the last one repeats.
class scripted_numbers {
public:
    explicit scripted_numbers(std::vector<uint32_t> numbers) : saved(core::temporary_name_number) {
        script = std::move(numbers);
        taken = 0;
        core::temporary_name_number = next;
    }
    ~scripted_numbers() { core::temporary_name_number = saved; }
    scripted_numbers(const scripted_numbers&) = delete;
    scripted_numbers& operator=(const scripted_numbers&) = delete;
    static size_t calls() { return taken; }

private:
    static uint32_t next() {
        uint32_t number = script[std::min(taken, script.size() - 1)];
        taken++;
        return number;
    }
    static inline std::vector<uint32_t> script;
    static inline size_t taken = 0;
    uint32_t (*saved)();
};

// While it lives, the file system seems to have no unnamed files, as some do not: the
// safe write then names its temporary file from the start.
class named_temporaries {
public:
    named_temporaries() : saved(core::disk_io.make_unnamed) {
        core::disk_io.make_unnamed = [](const char*) {
            errno = EOPNOTSUPP;
            return -1;
        };
    }
    ~named_temporaries() { core::disk_io.make_unnamed = saved; }
    named_temporaries(const named_temporaries&) = delete;
    named_temporaries& operator=(const named_temporaries&) = delete;

private:
    int (*saved)(const char*);
};

#if defined(_WIN32)
const char* const devices[] = {"NUL", "CON", "\\\\.\\NUL", "nul"};
#else
const char* const devices[] = {"/dev/null", "/dev/zero", "/dev/full"};
#endif

std::vector<uint8_t> read_all(file& f, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    f.read(bytes.data(), count);
    return bytes;
}

void write_file(const std::string& path, file_mode mode, const std::vector<uint8_t>& bytes,
                bool* closed = nullptr) {
    file f;
    ASSERT_TRUE(f.open(path.c_str(), mode));
    f.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    bool good = f.close();
    if (closed) *closed = good;
}

}  // namespace

TEST(File, ClosedFileHasNoSizeReadsFFAndDropsWrites) {
    file f;
    EXPECT_EQ(f.size(), 0xFFFFFFFFu);
    EXPECT_EQ(read_all(f, 3), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
    uint8_t byte = 7;
    f.write(&byte, 1);
    EXPECT_TRUE(f.close());
}

TEST(File, ReadsWholeFilesOfEveryBlockShape) {
    scratch_directory dir;
    for (uint32_t length : {0u, 1u, 904u, 4095u, 4096u, 4097u, 5000u, 8192u, 12289u}) {
        SCOPED_TRACE(length);
        auto bytes = pattern_bytes(length, length);
        dir.write("data.bin", bytes);
        file f;
        ASSERT_TRUE(f.open(dir.path("data.bin").c_str(), file_mode::read));
        EXPECT_EQ(f.size(), length);
        EXPECT_EQ(read_all(f, length), bytes);
        EXPECT_TRUE(f.close());
    }
}

TEST(File, ReadingPastTheEndGivesFFWithoutMoving) {
    scratch_directory dir;
    auto bytes = pattern_bytes(5000);
    dir.write("rom.gba", bytes);
    file f;
    ASSERT_TRUE(f.open(dir.path("rom.gba").c_str(), file_mode::read));
    auto head = read_all(f, 4999);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    // The 5000th byte, then two reads past the end: the position stays at the end.
    EXPECT_EQ(read_all(f, 3), (std::vector<uint8_t>{bytes[4999], 0xFF, 0xFF}));
    EXPECT_EQ(read_all(f, 1), std::vector<uint8_t>{0xFF});
}

TEST(File, ByteByByteReadsMatchOneBulkRead) {
    scratch_directory dir;
    auto bytes = pattern_bytes(9000, 3);
    dir.write("data.bin", bytes);
    file f;
    ASSERT_TRUE(f.open(dir.path("data.bin").c_str(), file_mode::read));
    std::vector<uint8_t> got;
    for (size_t i = 0; i < bytes.size(); i++) got.push_back(read_all(f, 1)[0]);
    EXPECT_EQ(got, bytes);
}

TEST(File, WritesProduceExactlyTheBytesWritten) {
    scratch_directory dir;
    for (uint32_t length : {0u, 1u, 4095u, 4096u, 4097u, 10000u}) {
        SCOPED_TRACE(length);
        auto bytes = pattern_bytes(length, 7);
        bool closed = false;
        write_file(dir.path("out.bin"), file_mode::write, bytes, &closed);
        EXPECT_TRUE(closed);
        EXPECT_EQ(dir.read("out.bin"), bytes);
    }
}

TEST(File, PiecewiseWritesAcrossBlockBoundaries) {
    scratch_directory dir;
    auto bytes = pattern_bytes(10000, 9);
    file f;
    ASSERT_TRUE(f.open(dir.path("out.bin").c_str(), file_mode::write));
    uint32_t done = 0;
    for (uint32_t step = 1; done < bytes.size(); step = step * 3 + 1) {
        uint32_t n = std::min<uint32_t>(step, static_cast<uint32_t>(bytes.size()) - done);
        f.write(bytes.data() + done, n);
        done += n;
        EXPECT_EQ(f.size(), done);
    }
    EXPECT_TRUE(f.close());
    EXPECT_EQ(dir.read("out.bin"), bytes);
}

TEST(File, ModesDecideWhatReadsAndWritesDo) {
    scratch_directory dir;
    auto original = pattern_bytes(6000, 11);
    std::string path = dir.path("rom.gba");
    const uint8_t patch[3] = {1, 2, 3};

    // read: writes are dropped, the file stays.
    dir.write("rom.gba", original);
    {
        file f;
        ASSERT_TRUE(f.open(path.c_str(), file_mode::read));
        f.write(patch, 3);
        EXPECT_EQ(read_all(f, 3), std::vector<uint8_t>(original.begin(), original.begin() + 3));
        EXPECT_TRUE(f.close());
    }
    EXPECT_EQ(dir.read("rom.gba"), original);

    // write: the file is emptied and reads give 0xFF.
    {
        file f;
        ASSERT_TRUE(f.open(path.c_str(), file_mode::write));
        EXPECT_EQ(f.size(), 0u);
        f.write(patch, 3);
        EXPECT_EQ(read_all(f, 1), std::vector<uint8_t>{0xFF});
        EXPECT_TRUE(f.close());
    }
    EXPECT_EQ(dir.read("rom.gba"), std::vector<uint8_t>(patch, patch + 3));

    // read_write: the content is kept and changed in place.
    dir.write("rom.gba", original);
    {
        file f;
        ASSERT_TRUE(f.open(path.c_str(), file_mode::read_write));
        EXPECT_EQ(f.size(), 6000u);
        read_all(f, 4094);
        f.write(patch, 3);  // straddles the first block boundary
        EXPECT_EQ(read_all(f, 2), std::vector<uint8_t>(original.begin() + 4097, original.begin() + 4099));
        EXPECT_TRUE(f.close());
    }
    auto changed = original;
    std::copy(patch, patch + 3, changed.begin() + 4094);
    EXPECT_EQ(dir.read("rom.gba"), changed);

    // write_read: emptied, then what was written reads back.
    {
        file f;
        ASSERT_TRUE(f.open(path.c_str(), file_mode::write_read));
        EXPECT_EQ(f.size(), 0u);
        EXPECT_TRUE(f.close());
    }
    EXPECT_EQ(dir.read("rom.gba").size(), 0u);
}

namespace {

// The length of every block the file layer read and wrote, in order.
std::vector<size_t> block_reads, block_writes;

size_t counted_read(void* destination, size_t size, size_t count, FILE* stream) {
    block_reads.push_back(size * count);
    return fread(destination, size, count, stream);
}

size_t counted_write(const void* source, size_t size, size_t count, FILE* stream) {
    block_writes.push_back(size * count);
    return fwrite(source, size, count, stream);
}

// Counts the block calls while it lives.
struct counting_block_calls {
    counting_block_calls() : real(core::block_io) {
        block_reads.clear();
        block_writes.clear();
        core::block_io = {counted_read, counted_write};
    }
    ~counting_block_calls() { core::block_io = real; }
    core::block_calls real;
};

void read_bytes(file& f, uint32_t count, uint32_t step) {
    for (uint32_t done = 0; done < count; done += step) read_all(f, std::min(step, count - done));
}

void write_bytes(file& f, uint32_t count, uint32_t step) {
    std::vector<uint8_t> bytes(step, 0x5A);
    for (uint32_t done = 0; done < count; done += step) f.write(bytes.data(), std::min(step, count - done));
}

}  // namespace

TEST(File, TheBlockCacheMovesEachBlockInOneCall) {
    struct Case {
        const char* what;
        uint32_t existing;  // length of the file before, when the mode keeps it
        file_mode mode;
        std::function<void(file&)> use;
        std::vector<size_t> reads, writes;
    };
    const Case cases[] = {
        {"reading 10000 bytes one by one",
         10000,
         file_mode::read,
         [](file& f) { read_bytes(f, 10000, 1); },
         {4096, 4096, 1808},
         {}},
        {"reading 10000 bytes in pieces of 1000",
         10000,
         file_mode::read,
         [](file& f) { read_bytes(f, 10000, 1000); },
         {4096, 4096, 1808},
         {}},
        // Every block of a new file starts at its end: nothing to read.
        {"writing 10000 bytes one by one",
         0,
         file_mode::write,
         [](file& f) { write_bytes(f, 10000, 1); },
         {},
         {4096, 4096, 1808}},
        {"writing two blocks in one call",
         0,
         file_mode::write_read,
         [](file& f) { write_bytes(f, 8192, 8192); },
         {},
         {4096, 4096}},
        {"writing on at the end of a whole block",
         4096,
         file_mode::read_write,
         [](file& f) {
             read_bytes(f, 4096, 4096);
             write_bytes(f, 10, 1);
         },
         {4096},
         {10}},
        {"writing on inside the last block",
         5000,
         file_mode::read_write,
         [](file& f) {
             read_bytes(f, 5000, 100);
             write_bytes(f, 3000, 100);
         },
         {4096, 904},
         {3904}},
        {"changing the head, then reading on",
         10000,
         file_mode::read_write,
         [](file& f) {
             write_bytes(f, 10, 1);
             read_bytes(f, 5000, 1);
         },
         {4096, 4096},
         {4096}},
    };
    scratch_directory dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.existing) dir.write("data.bin", pattern_bytes(c.existing));
        {
            counting_block_calls counting;
            file f;
            ASSERT_TRUE(f.open(dir.path("data.bin").c_str(), c.mode));
            c.use(f);
            EXPECT_TRUE(f.close());
        }
        EXPECT_EQ(block_reads, c.reads);
        EXPECT_EQ(block_writes, c.writes);
    }
}

TEST(File, OpenFailures) {
    scratch_directory dir;
    dir.write("a.bin", {1, 2, 3});
    dir.write("b.bin", {4, 5});
    file f;
    EXPECT_FALSE(f.open(dir.path("missing.bin").c_str(), file_mode::read));
    EXPECT_FALSE(f.open(dir.path("missing.bin").c_str(), file_mode::read_write));
    EXPECT_FALSE(f.open(dir.path("a.bin").c_str(), static_cast<file_mode>(4)));
    EXPECT_FALSE(f.open(dir.path().c_str(), file_mode::read));  // a directory
    EXPECT_EQ(f.size(), 0xFFFFFFFFu);

    // Already open: refused, and the open file is left as it was.
    ASSERT_TRUE(f.open(dir.path("a.bin").c_str(), file_mode::read));
    EXPECT_FALSE(f.open(dir.path("b.bin").c_str(), file_mode::write));
    EXPECT_EQ(f.size(), 3u);
    EXPECT_EQ(read_all(f, 3), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(f.close());
    EXPECT_EQ(dir.read("b.bin"), (std::vector<uint8_t>{4, 5}));

    // A closed file opens again.
    ASSERT_TRUE(f.open(dir.path("b.bin").c_str(), file_mode::read));
    EXPECT_EQ(f.size(), 2u);
}

TEST(File, FullDiskIsAFailedClose) {
    tiny_disk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    for (uint32_t length : {tiny_disk::capacity + 1, tiny_disk::capacity * 2}) {
        SCOPED_TRACE(length);
        auto bytes = pattern_bytes(length);
        file f;
        ASSERT_TRUE(f.open(disk.path("rom.gba").c_str(), file_mode::write));
        f.write(bytes.data(), length);
        EXPECT_FALSE(f.close());
    }
}
TEST(File, NonAsciiNamesAndSpaces) {
    scratch_directory dir;
    auto bytes = pattern_bytes(4500);
    for (std::string name : {"ROM_日本語.gba", "my roms/Zarvona (J) ö.gba"}) {
        SCOPED_TRACE(name);
        std::filesystem::create_directories(dir.native("my roms"));
        bool closed = false;
        write_file(dir.path(name), file_mode::write, bytes, &closed);
        EXPECT_TRUE(closed);
        // The name on disk is the text given, not a mangled one.
        EXPECT_TRUE(std::filesystem::exists(dir.native(name)));
        EXPECT_EQ(dir.read(name), bytes);
        EXPECT_TRUE(core::file_exists(dir.path(name).c_str()));
        file f;
        ASSERT_TRUE(f.open(dir.path(name).c_str(), file_mode::read));
        EXPECT_EQ(read_all(f, 4500), bytes);
    }
}

TEST(File, Exists) {
    scratch_directory dir;
    dir.write("rom.gba", {1});
    dir.write("empty.gba", {});
    EXPECT_TRUE(core::file_exists(dir.path("rom.gba").c_str()));
    EXPECT_TRUE(core::file_exists(dir.path("empty.gba").c_str()));
    EXPECT_FALSE(core::file_exists(dir.path("missing.gba").c_str()));
    EXPECT_FALSE(core::file_exists(dir.path().c_str()));
    EXPECT_FALSE(core::file_exists(""));
}

TEST(File, FullPathOfRelativeNames) {
    scratch_directory dir;
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.native());
    const std::string here = dir.path();
    const char separator = here.find('\\') != std::string::npos ? '\\' : '/';
    const std::string deep(600, 'd');

    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {"zarvona.ups", here + separator + "zarvona.ups"},
        {"./roms/../rom.gba", here + separator + "rom.gba"},
        {"ROM_日本語.gba", here + separator + "ROM_日本語.gba"},
        // Far beyond the classic limit of 260 units.
        {deep + separator + "rom.gba", here + separator + deep + separator + "rom.gba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(std::string(core::full_path(c.path.c_str()).data()), c.expected);
    }
    std::filesystem::current_path(previous);
}

TEST(File, FullPathUpToTheLongestPathWindowsHandles) {
    scratch_directory dir;
    const std::string here = dir.path();
    const char separator = here.find('\\') != std::string::npos ? '\\' : '/';
    uint32_t base = core::utf16_copy(here.c_str()).length() + 1;
    // Names of 200 units; the last one fills the path up to the given length.
    auto path_of = [&](uint32_t units) {
        std::string path = here + separator;
        for (uint32_t left = units - base; left > 0;) {
            uint32_t n = std::min(left, 200u);
            path += std::string(n, 'n');
            left -= n;
            if (left > 0) {
                path += separator;
                left--;
            }
        }
        return path;
    };
    std::string longest = path_of(core::longest_path_units);
    EXPECT_EQ(std::string(core::full_path(longest.c_str()).data()), longest);
    std::string beyond = path_of(core::longest_path_units + 1);
    EXPECT_STREQ(core::full_path(beyond.c_str()).data(), "");
    EXPECT_STREQ(core::full_path("").data(), "");
    EXPECT_STREQ(core::full_path(nullptr).data(), "");
}

TEST(File, RemoveFileDeletesFiles) {
    scratch_directory dir;
    dir.write("rom.gba", {1, 2, 3});
    std::filesystem::create_directory(dir.native("folder.gba"));
    EXPECT_TRUE(core::remove_file(dir.path("rom.gba").c_str()));
    EXPECT_FALSE(dir.exists("rom.gba"));
    EXPECT_FALSE(core::remove_file(dir.path("rom.gba").c_str()));
    EXPECT_FALSE(core::remove_file(dir.path("folder.gba").c_str()));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"folder.gba"});
}
TEST(File, ReadWholeFile) {
    scratch_directory dir;
    for (uint32_t length : {0u, 1u, 5000u, 300000u}) {
        SCOPED_TRACE(length);
        auto bytes = pattern_bytes(length, length);
        dir.write("ROM_日本語.gba", bytes);
        uint32_t got = 12345;
        uint8_t* block = core::read_whole_file(dir.path("ROM_日本語.gba").c_str(), &got);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(got, length);
        EXPECT_EQ(std::vector<uint8_t>(block, block + got), bytes);
        delete[] block;
    }
    for (const std::string& path : {dir.path("missing.gba"), dir.path()}) {
        uint32_t untouched = 12345;
        EXPECT_EQ(core::read_whole_file(path.c_str(), &untouched), nullptr);
        EXPECT_EQ(untouched, 12345u);
    }
}

TEST(File, RewriteFileReplacesTheWholeContent) {
    scratch_directory dir;
    const std::string path = dir.path("ROM_日本語.gba");
    for (uint32_t length : {70000u, 5u, 0u, 4097u}) {
        SCOPED_TRACE(length);
        dir.write("ROM_日本語.gba", pattern_bytes(9000, 1));
        auto bytes = pattern_bytes(length, length + 2);
        EXPECT_TRUE(core::rewrite_file(path.c_str(), bytes.data(), length));
        EXPECT_EQ(dir.read("ROM_日本語.gba"), bytes);
        // The temporary file is gone: nothing is left beside the file.
        EXPECT_EQ(dir.names(), std::vector<std::string>{"ROM_日本語.gba"});
    }
    // A missing file is made.
    auto bytes = pattern_bytes(10, 3);
    EXPECT_TRUE(core::rewrite_file(dir.path("new.gba").c_str(), bytes.data(), 10));
    EXPECT_EQ(dir.read("new.gba"), bytes);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"ROM_日本語.gba", "new.gba"}));
}

TEST(File, RewriteFileUsesAFreshTemporaryName) {
    scratch_directory dir;
    const std::string path = dir.path("rom.gba");
    auto bytes = pattern_bytes(5000, 12);
    // The name the temporary file would get is taken, twice: a third one is tried.
    const std::vector<uint8_t> users = {'m', 'i', 'n', 'e'};
    dir.write("rom.gba.zarvona-00abc123.tmp", users);
    scripted_numbers numbers({0x00ABC123, 0x00ABC123, 0xFFFF0007});
    dir.write("rom.gba", pattern_bytes(4000, 13));
    EXPECT_TRUE(core::rewrite_file(path.c_str(), bytes.data(), 5000));
    EXPECT_EQ(scripted_numbers::calls(), 3u);
    EXPECT_EQ(dir.read("rom.gba"), bytes);
    EXPECT_EQ(dir.read("rom.gba.zarvona-00abc123.tmp"), users);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"rom.gba", "rom.gba.zarvona-00abc123.tmp"}));
}

TEST(File, RewriteFileNeverTouchesAnotherFile) {
    // Files of the user's with the names that a temporary file might have had: a file
    // of each name the program once used, and one with the very name it tries first.
    const std::vector<std::string> users = {"rom.gba.00000001.tmp", "rom.gba.original.partial",
                                            "rom.gba.partial", "rom.gba.zarvona-00000001.tmp"};
    auto original = pattern_bytes(6000, 14);
    auto bytes = pattern_bytes(7000, 15);
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        scratch_directory dir;
        // To fail, the last step must: a folder has the name that the new file would get.
        if (succeeds) {
            dir.write("rom.gba", original);
        } else {
            std::filesystem::create_directory(dir.native("rom.gba"));
            dir.write("rom.gba/inside", original);
        }
        for (size_t i = 0; i < users.size(); i++) dir.write(users[i], pattern_bytes(100 + i, 16));
        scripted_numbers numbers({1, 1, 2});
        EXPECT_EQ(core::rewrite_file(dir.path("rom.gba").c_str(), bytes.data(), 7000), succeeds);
        EXPECT_EQ(scripted_numbers::calls(), 3u);
        EXPECT_EQ(dir.read(succeeds ? "rom.gba" : "rom.gba/inside"), succeeds ? bytes : original);
        for (size_t i = 0; i < users.size(); i++) EXPECT_EQ(dir.read(users[i]), pattern_bytes(100 + i, 16));
        std::vector<std::string> expected = users;
        expected.insert(expected.begin(), "rom.gba");
        EXPECT_EQ(dir.names(), expected);
    }
}

TEST(File, RewriteFileThatFailsLeavesTheFileAsItWas) {
    scratch_directory dir;
    auto original = pattern_bytes(6000, 4);
    auto bytes = pattern_bytes(7000, 5);

    // No temporary file can be made: every name tried is taken by a folder.
    {
        dir.write("rom.gba", original);
        std::filesystem::create_directory(dir.native("rom.gba.zarvona-0000abcd.tmp"));
        scripted_numbers numbers({0xABCD});
        EXPECT_FALSE(core::rewrite_file(dir.path("rom.gba").c_str(), bytes.data(), 7000));
        EXPECT_GT(scripted_numbers::calls(), 1u);
        EXPECT_EQ(dir.read("rom.gba"), original);
        EXPECT_TRUE(std::filesystem::is_directory(dir.native("rom.gba.zarvona-0000abcd.tmp")));
        std::filesystem::remove(dir.native("rom.gba.zarvona-0000abcd.tmp"));
    }

    // The new file cannot take the old one's place: a directory is in the way.
    std::filesystem::create_directory(dir.native("folder.gba"));
    dir.write("folder.gba/inside", original);
    EXPECT_FALSE(core::rewrite_file(dir.path("folder.gba").c_str(), bytes.data(), 7000));
    EXPECT_EQ(dir.read("folder.gba/inside"), original);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"folder.gba", "rom.gba"}));

    // The folder to write in is missing.
    EXPECT_FALSE(core::rewrite_file(dir.path("missing/rom.gba").c_str(), bytes.data(), 7000));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"folder.gba", "rom.gba"}));
}

TEST(File, RewriteFileOnAFullDisk) {
    tiny_disk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    // The old content takes more than half of the disk, so a second copy cannot fit.
    auto original = pattern_bytes(tiny_disk::capacity * 5 / 8, 6);
    auto bytes = pattern_bytes(original.size() + 1000, 7);
    const std::string path = disk.path("rom.gba");
    {
        file f;
        ASSERT_TRUE(f.open(path.c_str(), file_mode::write));
        f.write(original.data(), static_cast<uint32_t>(original.size()));
        ASSERT_TRUE(f.close());
    }
    EXPECT_FALSE(core::rewrite_file(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())));
    uint32_t length = 0;
    uint8_t* block = core::read_whole_file(path.c_str(), &length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(block, block + length), original);
    delete[] block;
    EXPECT_EQ(folder_names(disk.path()), std::vector<std::string>{"rom.gba"});

    // A short file fits beside it and replaces it.
    auto small = pattern_bytes(1000, 8);
    EXPECT_TRUE(core::rewrite_file(path.c_str(), small.data(), 1000));
    block = core::read_whole_file(path.c_str(), &length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(block, block + length), small);
    delete[] block;
}

TEST(File, PathTakenByAnythingOfThatName) {
    scratch_directory dir;
    dir.write("rom.gba", {1});
    dir.write("empty.gba", {});
    std::filesystem::create_directory(dir.native("folder.gba"));
    struct Case {
        std::string path;
        bool taken;
    } cases[] = {
        {dir.path("rom.gba"), true},
        {dir.path("empty.gba"), true},
        {dir.path("folder.gba"), true},
        {dir.path("ROM_日本語.gba"), false},
        {dir.path("missing/rom.gba"), false},
        {dir.long_path(433), false},
        // The system cannot have it: a name longer than a file system takes.
        {dir.path(std::string(300, 'n') + ".gba"), false},
#if defined(_WIN32)
        {dir.path("a<b.gba"), false},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(core::path_taken(c.path.c_str()), c.taken);
    }
#if !defined(_WIN32)
    std::filesystem::create_symlink(dir.native("nowhere.gba"), dir.native("link.gba"));
    EXPECT_TRUE(core::path_taken(dir.path("link.gba").c_str()));
#endif
}

TEST(File, WriteNewFileMakesOnlyNewFiles) {
    auto bytes = pattern_bytes(70000, 21);
    for (uint32_t length : {0u, 5u, 70000u}) {
        SCOPED_TRACE(length);
        scratch_directory dir;
        EXPECT_EQ(core::write_new_file(dir.path("ROM_日本語.gba").c_str(), bytes.data(), length),
                  core::create_result::created);
        EXPECT_EQ(dir.read("ROM_日本語.gba"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        EXPECT_EQ(dir.names(), std::vector<std::string>{"ROM_日本語.gba"});
    }

    // Taken: nothing is written and nothing is left of the attempt.
    const std::vector<uint8_t> kept = {9, 8, 7};
    struct Case {
        const char* what;
        std::function<void(const scratch_directory&)> prepare;  // puts something at "target.gba"
        core::create_result result;
    } cases[] = {
        {"a file", [&](const scratch_directory& d) { d.write("target.gba", kept); },
         core::create_result::name_taken},
        {"an empty file", [](const scratch_directory& d) { d.write("target.gba", {}); },
         core::create_result::name_taken},
        {"a folder",
         [&](const scratch_directory& d) {
             std::filesystem::create_directory(d.native("target.gba"));
             d.write("target.gba/inside", kept);
         },
         core::create_result::name_taken},
        {"the same name in other letters", [&](const scratch_directory& d) { d.write("TARGET.GBA", kept); },
#if defined(_WIN32)
         core::create_result::name_taken},
#else
         core::create_result::created},
        {"a link that leads nowhere",
         [](const scratch_directory& d) {
             std::filesystem::create_symlink(d.native("nowhere.gba"), d.native("target.gba"));
         },
         core::create_result::name_taken},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_directory dir;
        c.prepare(dir);
        auto before = dir.names();
        EXPECT_EQ(core::write_new_file(dir.path("target.gba").c_str(), bytes.data(), 70000), c.result);
        if (c.result == core::create_result::created) {
            EXPECT_EQ(dir.read("target.gba"), bytes);
            continue;
        }
        EXPECT_EQ(dir.names(), before);
        for (const char* name : {"target.gba", "TARGET.GBA", "target.gba/inside"}) {
            if (std::filesystem::is_regular_file(dir.native(name)) && dir.read(name).size() > 0) {
                EXPECT_EQ(dir.read(name), kept) << name;
            }
        }
#if !defined(_WIN32)
        EXPECT_FALSE(dir.exists("nowhere.gba"));
#endif
    }
}

TEST(File, OnlyATakenNameIsReportedAsTaken) {
    // Every other refusal is a failure, which the patch job reports as one, never as a
    // file that is in the way.
    scratch_directory dir;
    auto bytes = pattern_bytes(5000, 27);
    for (const std::string& path : {dir.path("missing/rom.gba"), dir.path(std::string(300, 'n') + ".gba")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(core::write_new_file(path.c_str(), bytes.data(), 5000), core::create_result::failed);
        EXPECT_FALSE(core::path_taken(path.c_str()));
        file f;
        EXPECT_EQ(f.create(path.c_str()), core::create_result::failed);
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}
TEST(File, WriteNewFileLeavesAFileThatAppearedDuringTheWrite) {
    // Free when a caller looked, taken by another program right before the last step.
    const std::vector<uint8_t> theirs = pattern_bytes(300, 22);
    auto bytes = pattern_bytes(70000, 23);
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary file" : "the system's choice");
        std::unique_ptr<named_temporaries> naming(named ? new named_temporaries : nullptr);
        scratch_directory dir;
        const std::string path = dir.path("ZARVONA (Japan).gba");
        ASSERT_FALSE(core::path_taken(path.c_str()));
        {
            appearing_file other(path, theirs);
            EXPECT_EQ(core::write_new_file(path.c_str(), bytes.data(), 70000),
                      core::create_result::name_taken);
            EXPECT_TRUE(appearing_file::appeared());
        }
        EXPECT_EQ(dir.read("ZARVONA (Japan).gba"), theirs);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"ZARVONA (Japan).gba"});
    }
}

TEST(File, WriteNewFileOnAFullDisk) {
    tiny_disk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    auto bytes = pattern_bytes(tiny_disk::capacity + 4096, 24);
    const std::string path = disk.path("rom.gba");
    EXPECT_EQ(core::write_new_file(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())),
              core::create_result::failed);
    EXPECT_EQ(folder_names(disk.path()), std::vector<std::string>{});
    EXPECT_EQ(core::write_new_file(path.c_str(), bytes.data(), 1000), core::create_result::created);
    EXPECT_EQ(folder_names(disk.path()), std::vector<std::string>{"rom.gba"});
}

TEST(File, FileNamesOfTheLongestLengthAreWrittenToo) {
    // A name of 255 bytes, the most a POSIX file system takes (and so Wine on one), leaves
    // no room for the temporary file's suffix: its temporary file has a shorter name.
    const std::vector<std::string> names = {std::string(251, 'W') + ".gba", std::string(243, 'a') + ".gba",
                                            "\xE3\x83\xAD" + std::string(248, 'w') + ".gba"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        scratch_directory dir;
        auto first = pattern_bytes(9000, 25), second = pattern_bytes(7000, 26);
        EXPECT_EQ(core::write_new_file(dir.path(name).c_str(), first.data(), 9000),
                  core::create_result::created);
        EXPECT_EQ(dir.read(name), first);
        EXPECT_TRUE(core::rewrite_file(dir.path(name).c_str(), second.data(), 7000));
        EXPECT_EQ(dir.read(name), second);
        EXPECT_EQ(dir.names(), std::vector<std::string>{name});
    }
}

TEST(File, CreateMakesOnlyNewFiles) {
    scratch_directory dir;
    const std::vector<uint8_t> kept = {9, 8, 7};
    dir.write("taken.gba", kept);
    dir.write("empty.gba", {});
    std::filesystem::create_directory(dir.native("folder.gba"));

    struct Case {
        std::string path;
        core::create_result result;
    } cases[] = {
        {dir.path("taken.gba"), core::create_result::name_taken},
        {dir.path("empty.gba"), core::create_result::name_taken},
        {dir.path("folder.gba"), core::create_result::name_taken},
        {dir.path("missing/new.gba"), core::create_result::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        file f;
        EXPECT_EQ(f.create(c.path.c_str()), c.result);
        EXPECT_EQ(f.size(), 0xFFFFFFFFu);  // nothing open
    }
    EXPECT_EQ(dir.read("taken.gba"), kept);
    EXPECT_EQ(dir.read("empty.gba"), std::vector<uint8_t>{});
    EXPECT_TRUE(std::filesystem::is_empty(dir.native("folder.gba")));

    // A new name: made empty, open for writing and reading back.
    file f;
    ASSERT_EQ(f.create(dir.path("new.gba").c_str()), core::create_result::created);
    EXPECT_EQ(f.size(), 0u);
    auto bytes = pattern_bytes(5000, 17);
    f.write(bytes.data(), 5000);
    EXPECT_EQ(f.size(), 5000u);
    // Already open: refused, and the open file stays as it is.
    EXPECT_EQ(f.create(dir.path("other.gba").c_str()), core::create_result::failed);
    EXPECT_FALSE(dir.exists("other.gba"));
    EXPECT_TRUE(f.close());
    EXPECT_EQ(dir.read("new.gba"), bytes);
    // And once it exists, the name is taken.
    EXPECT_EQ(f.create(dir.path("new.gba").c_str()), core::create_result::name_taken);
    EXPECT_EQ(dir.read("new.gba"), bytes);

#if !defined(_WIN32)
    // A link to nowhere is a taken name too: what it points to is not made.
    std::filesystem::create_symlink(dir.native("nowhere.gba"), dir.native("link.gba"));
    EXPECT_EQ(f.create(dir.path("link.gba").c_str()), core::create_result::name_taken);
    EXPECT_FALSE(dir.exists("nowhere.gba"));
#endif
}

TEST(File, DevicesAndPipesAreNoFiles) {
    std::vector<std::string> others(std::begin(devices), std::end(devices));
    // A pipe that nothing writes into: opening it must not wait for a writer.
#if defined(_WIN32)
    const std::string pipe = "\\\\.\\pipe\\zarvona-file-test";
    HANDLE server = CreateNamedPipeW(L"\\\\.\\pipe\\zarvona-file-test", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                     PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::unique_ptr<void, decltype(&CloseHandle)> closing(server, CloseHandle);
#else
    scratch_directory dir;
    const std::string pipe = dir.path("rom.gba");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
#endif
    others.push_back(pipe);
    for (const std::string& other : others) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(core::file_exists(other.c_str()));
        uint32_t untouched = 12345;
        EXPECT_EQ(core::read_whole_file(other.c_str(), &untouched), nullptr);
        EXPECT_EQ(untouched, 12345u);
        core::file_reader reader;
        EXPECT_FALSE(reader.open(other.c_str()));
        for (file_mode mode : {file_mode::read, file_mode::read_write}) {
            file f;
            EXPECT_FALSE(f.open(other.c_str(), mode));
        }
    }
}
TEST(File, PathsBeyondTheClassicLimit) {
    // 258 units: with the temporary suffix the path passes 260. 400 and more: Japanese
    // folder names of up to 60 characters each.
    for (uint32_t units : {258u, 259u, 260u, 433u, 1000u}) {
        SCOPED_TRACE(units);
        scratch_directory dir;
        std::string path = dir.long_path(units);
        ASSERT_EQ(core::utf16_copy(path.c_str()).length(), units);
        EXPECT_EQ(std::string(core::full_path(path.c_str()).data()), path);
        EXPECT_FALSE(core::file_exists(path.c_str()));

        auto first = pattern_bytes(9000, units);
        auto second = pattern_bytes(7000, units + 1);
        EXPECT_TRUE(core::rewrite_file(path.c_str(), first.data(), 9000));
        EXPECT_TRUE(core::file_exists(path.c_str()));
        EXPECT_TRUE(core::rewrite_file(path.c_str(), second.data(), 7000));
        uint32_t length = 0;
        std::unique_ptr<uint8_t[]> block(core::read_whole_file(path.c_str(), &length));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(block.get(), block.get() + length), second);
        // Nothing but the file is left in its folder.
        auto folder = std::filesystem::u8path(path).parent_path().u8string();
        EXPECT_EQ(folder_names(folder).size(), 1u);

        file f;
        std::string made = path + ".new";
        ASSERT_EQ(f.create(made.c_str()), core::create_result::created);
        f.write(first.data(), 9000);
        EXPECT_TRUE(f.close());
        EXPECT_TRUE(core::remove_file(made.c_str()));
        EXPECT_TRUE(core::remove_file(path.c_str()));
        EXPECT_FALSE(core::file_exists(path.c_str()));

        EXPECT_FALSE(core::path_taken(path.c_str()));
        EXPECT_EQ(core::write_new_file(path.c_str(), second.data(), 7000), core::create_result::created);
        EXPECT_TRUE(core::path_taken(path.c_str()));
        EXPECT_EQ(core::write_new_file(path.c_str(), first.data(), 9000), core::create_result::name_taken);
        block.reset(core::read_whole_file(path.c_str(), &length));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(block.get(), block.get() + length), second);
        EXPECT_EQ(folder_names(folder).size(), 1u);
    }
}

namespace {

// The safe write's calls as a test sees them: each recorded by what it does, and each
// made as the system would make it, unless the test meddles: a write that changes a byte
// of what it writes while it reports success, a replacing rename that the system refuses.
class watched_calls {
public:
    watched_calls() : saved_blocks(core::block_io), saved_disk(core::disk_io) {
        events.clear();
        flip_a_byte = false;
        refuse_replace = false;
        core::block_io = {read, write};
        core::disk_io.sync = sync;
        core::disk_io.name = name;
    }
    ~watched_calls() {
        core::block_io = saved_blocks;
        core::disk_io = saved_disk;
    }
    watched_calls(const watched_calls&) = delete;
    watched_calls& operator=(const watched_calls&) = delete;

    // What happened, in order, repeats of the same call counted once.
    static std::vector<std::string> order() {
        std::vector<std::string> steps;
        for (const std::string& event : events) {
            if (steps.empty() || steps.back() != event) steps.push_back(event);
        }
        return steps;
    }
    static inline bool flip_a_byte = false;
    static inline bool refuse_replace = false;

private:
    static size_t read(void* destination, size_t size, size_t count, FILE* stream) {
        events.push_back("read");
        return fread(destination, size, count, stream);
    }
    static size_t write(const void* source, size_t size, size_t count, FILE* stream) {
        events.push_back("write");
        if (!flip_a_byte || size * count == 0) return fwrite(source, size, count, stream);
        std::vector<uint8_t> changed(static_cast<const uint8_t*>(source),
                                     static_cast<const uint8_t*>(source) + size * count);
        changed[changed.size() / 2] ^= 0x10;
        return fwrite(changed.data(), size, count, stream);
    }
    static int sync(int descriptor) {
        events.push_back(is_folder(descriptor) ? "sync folder" : "sync file");
        return saved_disk_calls().sync(descriptor);
    }
    static int name(int descriptor, const char* from, const char* to, core::naming how) {
        events.push_back(how == core::naming::replace ? "replace" : "new name");
        if (refuse_replace && how == core::naming::replace) return EACCES;
        return saved_disk_calls().name(descriptor, from, to, how);
    }
    static bool is_folder(int descriptor) {
#if defined(_WIN32)
        (void)descriptor;
        return false;
#else
        struct stat status;
        return fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
#endif
    }
    static const core::disk_calls& saved_disk_calls() {
        return real_disk;
    }

    static inline std::vector<std::string> events;
    static inline const core::disk_calls real_disk = core::disk_io;
    core::block_calls saved_blocks;
    core::disk_calls saved_disk;
};

}  // namespace

TEST(File, TheSafeWriteReachesTheDiskAndReadsBackBeforeItNames) {
    auto bytes = pattern_bytes(300000, 28);
    struct Case {
        const char* what;
        bool existing;  // rewrite_file over a file, or write_new_file
        bool named;     // on a file system without unnamed files
        std::vector<std::string> order;
    } cases[] = {
#if defined(_WIN32)
        {"rewrite", true, true, {"write", "sync file", "read", "replace"}},
        {"new file", false, true, {"write", "sync file", "read", "new name"}},
#else
        // An unnamed file gets a temporary name before it replaces the old one; the
        // folder's new entry reaches the disk last.
        {"rewrite", true, false, {"write", "sync file", "read", "new name", "replace", "sync folder"}},
        {"new file", false, false, {"write", "sync file", "read", "new name", "sync folder"}},
        {"rewrite, named", true, true, {"write", "sync file", "read", "replace", "sync folder"}},
        {"new file, named", false, true, {"write", "sync file", "read", "new name", "sync folder"}},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_directory dir;
        if (c.existing) dir.write("rom.gba", pattern_bytes(1000, 29));
        {
            std::unique_ptr<named_temporaries> named(c.named ? new named_temporaries : nullptr);
            watched_calls watched;
            if (c.existing) {
                EXPECT_TRUE(core::rewrite_file(dir.path("rom.gba").c_str(), bytes.data(), 300000));
            } else {
                EXPECT_EQ(core::write_new_file(dir.path("rom.gba").c_str(), bytes.data(), 300000),
                          core::create_result::created);
            }
            EXPECT_EQ(watched_calls::order(), c.order);
        }
        EXPECT_EQ(dir.read("rom.gba"), bytes);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"rom.gba"});
    }
}

TEST(File, TheReplacingNameCallReplacesAFileButNeverAFolder) {
    // By name, once the new file is closed: ReplaceFileW under Windows.
    scratch_directory dir;
    dir.write("rom.gba", pattern_bytes(3000, 35));
    dir.write("new.tmp", pattern_bytes(4000, 36));
    std::filesystem::create_directory(dir.native("folder.gba"));
    dir.write("folder.gba/inside", pattern_bytes(10, 37));
    EXPECT_NE(core::disk_io.name(-1, dir.path("new.tmp").c_str(), dir.path("folder.gba").c_str(),
                                 core::naming::replace),
              0);
    EXPECT_EQ(dir.read("folder.gba/inside"), pattern_bytes(10, 37));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"folder.gba", "new.tmp", "rom.gba"}));
    EXPECT_EQ(core::disk_io.name(-1, dir.path("new.tmp").c_str(), dir.path("rom.gba").c_str(),
                                 core::naming::replace),
              0);
    EXPECT_EQ(dir.read("rom.gba"), pattern_bytes(4000, 36));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"folder.gba", "rom.gba"}));
}

TEST(File, AByteChangedOnTheWayToTheDiskIsCaught) {
    // The system reports the write as done, but one byte reached the disk changed.
    auto original = pattern_bytes(9000, 30), bytes = pattern_bytes(200000, 31);
    scratch_directory dir;
    dir.write("rom.gba", original);
    watched_calls watched;
    watched_calls::flip_a_byte = true;
    EXPECT_FALSE(core::rewrite_file(dir.path("rom.gba").c_str(), bytes.data(), 200000));
    EXPECT_EQ(core::write_new_file(dir.path("new.gba").c_str(), bytes.data(), 200000),
              core::create_result::failed);
    watched_calls::flip_a_byte = false;
    EXPECT_EQ(dir.read("rom.gba"), original);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"rom.gba"});
}

TEST(File, AReplaceThatCannotCompleteLeavesTheFileWhole) {
    auto original = pattern_bytes(9000, 32), bytes = pattern_bytes(200000, 33);
    // The system refuses the one call that puts the new file in place.
    {
        scratch_directory dir;
        dir.write("rom.gba", original);
        dir.write("rom.gba.original", original);
        watched_calls watched;
        watched_calls::refuse_replace = true;
        EXPECT_FALSE(core::rewrite_file(dir.path("rom.gba").c_str(), bytes.data(), 200000));
        watched_calls::refuse_replace = false;
        EXPECT_EQ(dir.read("rom.gba"), original);
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"rom.gba", "rom.gba.original"}));
    }
    // A folder took the file's name while the new content was written: it cannot be
    // replaced by a file, and neither it nor what it holds is touched.
    {
        scratch_directory dir;
        dir.write("rom.gba", original);
        std::filesystem::create_directory(dir.native("taken"));
        dir.write("taken/inside", original);
        {
            watched_calls watched;
            core::disk_calls real = core::disk_io;
            static core::disk_calls outer;
            static std::string folder, rom;
            outer = real;
            folder = dir.path("taken");
            rom = dir.path("rom.gba");
            core::disk_io.name = [](int descriptor, const char* from, const char* to, core::naming how) {
                if (how == core::naming::replace) {
                    std::filesystem::remove(std::filesystem::u8path(rom));
                    std::filesystem::rename(std::filesystem::u8path(folder), std::filesystem::u8path(rom));
                }
                return outer.name(descriptor, from, to, how);
            };
            EXPECT_FALSE(core::rewrite_file(dir.path("rom.gba").c_str(), bytes.data(), 200000));
        }
        EXPECT_TRUE(std::filesystem::is_directory(dir.native("rom.gba")));
        EXPECT_EQ(dir.read("rom.gba/inside"), original);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"rom.gba"});
    }
}

namespace {

// True when the process, stopped in the middle of a write, holds a file in folder that
// has no name of its own: Linux's unnamed temporary file.
bool holds_unnamed_file(long process, const std::string& folder) {
#if defined(_WIN32)
    (void)process;
    (void)folder;
    return false;
#else
    std::string fds = "/proc/" + std::to_string(process) + "/fd";
    std::error_code error;
    for (auto& entry : std::filesystem::directory_iterator(fds, error)) {
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.rfind(folder, 0) == 0 && target.find("(deleted)") != std::string::npos) return true;
    }
    return false;
#endif
}

bool holds_text(const std::string& path, const std::string& text) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return got.find(text) != std::string::npos;
}

}  // namespace

#if !defined(_WIN32)
TEST(File, TheReplacedFileKeepsItsPermissions) {
    for (bool unnamed : {true, false}) {
        for (mode_t mode : {0600, 0640, 0755}) {
            SCOPED_TRACE(testing::Message()
                         << (unnamed ? "unnamed" : "named") << " temporary, mode " << std::oct << mode);
            std::unique_ptr<named_temporaries> named(unnamed ? nullptr : new named_temporaries);
            scratch_directory dir;
            dir.write("rom.gba", pattern_bytes(100, 1));
            ASSERT_EQ(chmod(dir.native("rom.gba").c_str(), mode), 0);
            auto bytes = pattern_bytes(200, 2);
            ASSERT_TRUE(core::rewrite_file(dir.path("rom.gba").c_str(), bytes.data(), 200));
            struct stat status;
            ASSERT_EQ(stat(dir.native("rom.gba").c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, mode);
            EXPECT_EQ(dir.read("rom.gba"), bytes);
        }
    }
}
#endif

#if defined(__linux__)
// Runs body in a child process whose kernel seems to lack renameat2, as older kernels
// and some file systems do; the child's exit code: 0 when body returned true, 1 when
// not, 2 when the system lets no process filter its calls.
int without_renameat2(const std::function<bool()>& body) {
    pid_t child = fork();
    if (child == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            _exit(2);
        }
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(File, WithoutRenameat2ANewFileIsNamedByALinkAndNothingElseIsLeft) {
    // A named temporary file reaches its name through the move that refuses an existing
    // name; without it, a link does, and the temporary name goes.
    named_temporaries named;
    scratch_directory dir;
    auto bytes = pattern_bytes(5000, 3);
    const std::string target = dir.path("ROM.gba");
    if (without_renameat2([] { return true; }) == 2) GTEST_SKIP() << "no system call filter can be set here";
    EXPECT_EQ(without_renameat2([&] {
                  return core::write_new_file(target.c_str(), bytes.data(), 5000) ==
                         core::create_result::created;
              }),
              0);
    EXPECT_EQ(dir.read("ROM.gba"), bytes);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"ROM.gba"});
    // And a name that is taken stays the other file's.
    EXPECT_EQ(without_renameat2([&] {
                  return core::write_new_file(target.c_str(), bytes.data(), 10) ==
                         core::create_result::name_taken;
              }),
              0);
    EXPECT_EQ(dir.read("ROM.gba"), bytes);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"ROM.gba"});
}
#endif

TEST(File, AWriteKilledAtAnyStepLeavesNothingOnceTheNextJobHasLookedAfterIt) {
    // The child stops for good at a step of the safe write and is killed there. Where the
    // system removes the temporary file with the process, nothing is left at once; in the
    // last steps, where the file has a name of its own (before the rename over the old
    // file; under Windows from the moment it loses its mark for deletion), it is left,
    // whole, and under Windows, empty, between its creation and its mark; the next job's
    // remove_leftover_temporaries removes it, and only it.
    enum Left { nothing, empty, whole };  // what of the temporary file stays after the kill
    struct Case {
        const char* mode;
        const char* step;
        bool named;  // the temporary file has a name while the child is stopped
        Left left;
    } cases[] = {
#if defined(_WIN32)
        // Between its creation and its mark for deletion.
        {"rewrite", "mark", true, empty},
        {"new", "mark", true, empty},
        {"rewrite", "write", true, nothing},
        {"rewrite", "sync", true, nothing},
        {"new", "write", true, nothing},
        {"new", "sync", true, nothing},
        {"rewrite", "name", true, whole},
        {"new", "name", true, whole},
#else
        // Here the file has no name until the last steps.
        {"rewrite", "write", false, nothing},
        {"rewrite", "sync", false, nothing},
        {"new", "write", false, nothing},
        {"new", "sync", false, nothing},
        {"rewrite", "name", false, nothing},
        {"new", "name", false, nothing},
#endif
        {"rewrite", "replace", true, whole},
    };
    auto original = pattern_bytes(5000, 34);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " stopped at " + c.step);
        scratch_directory dir, output;
        bool rewrite = strcmp(c.mode, "rewrite") == 0;
        if (rewrite) dir.write("rom.gba", original);
        // A user's files beside it, of names like the temporary file's.
        dir.write("rom.gba.00000001.tmp", pattern_bytes(10, 1));
        dir.write("rom.gba.original.zarvona-00000002.tmp", pattern_bytes(10, 2));
        const std::string rom = dir.path("rom.gba"), out = output.path("out.txt");
        started_process child(ZARVONA_SAFE_WRITE_CHILD, {c.mode, rom, c.step}, out);
        ASSERT_TRUE(child.started());
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!holds_text(out, "paused") && !holds_text(out, "done") &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(holds_text(out, "paused"));
        // The temporary file exists while the child is stopped: named, or as a file without
        // a name. A running write's file is never taken for a leftover.
        std::string named;
        for (const std::string& name : dir.names())
            if (name.find(".zarvona-") != std::string::npos && name.rfind("rom.gba.original", 0) != 0)
                named = name;
        EXPECT_EQ(!named.empty(), c.named);
        EXPECT_TRUE(c.named || holds_unnamed_file(child.id(), dir.path()));
        EXPECT_EQ(core::remove_leftover_temporaries(rom.c_str()), 0u);
        if (!named.empty()) {
            EXPECT_TRUE(dir.exists(named));
        }
        EXPECT_TRUE(child.kill());

        std::vector<std::string> users = {"rom.gba.00000001.tmp", "rom.gba.original.zarvona-00000002.tmp"};
        std::vector<std::string> expected = users;
        if (rewrite) expected.insert(expected.begin(), "rom.gba");
        std::vector<std::string> left = dir.names();
        if (c.left != nothing) {
            ASSERT_FALSE(named.empty());
            // What the child had written of its content then: all of it, or nothing yet.
            std::vector<uint8_t> content(c.left == whole ? 3 << 20 : 0);
            for (size_t i = 0; i < content.size(); i++) content[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
            EXPECT_EQ(dir.read(named), content);
            left.erase(std::remove(left.begin(), left.end(), named), left.end());
        }
        EXPECT_EQ(left, expected);
        // The next job on the same path.
        EXPECT_EQ(core::remove_leftover_temporaries(rom.c_str()), c.left != nothing ? 1u : 0u);
        EXPECT_EQ(dir.names(), expected);
        if (rewrite) {
            EXPECT_EQ(dir.read("rom.gba"), original);
        }
        EXPECT_EQ(dir.read(users[0]), pattern_bytes(10, 1));
        EXPECT_EQ(dir.read(users[1]), pattern_bytes(10, 2));
    }
}

TEST(File, OnlyLeftoversOfTheSafeWriteToThatPathAreRemoved) {
    scratch_directory dir;
    dir.write("rom.gba", pattern_bytes(100, 1));
    // Left by killed writes to rom.gba: any eight lower-case hex digits.
    const std::vector<std::string> leftovers = {"rom.gba.zarvona-00000000.tmp",
                                                "rom.gba.zarvona-3f09a1c2.tmp"};
    // Anything else: other names, other targets, names one character off, and things of
    // the very name that are no file.
    const std::vector<std::string> others = {
        "rom.gba.00000000.tmp",
        "rom.gba.zarvona-ABCDEF12.tmp",
        "rom.gba.zarvona-3f09a1c.tmp",
        "rom.gba.zarvona-3f09a1c2.tmp2",
        "rom.gba.zarvona-3f09a1c2.tm",
        "xrom.gba.zarvona-3f09a1c2.tmp",
        "rom.gb.zarvona-3f09a1c2.tmp",
        "rom.gba.original.zarvona-3f09a1c2.tmp",
        "zarvona.ups",
    };
    for (const std::string& name : leftovers) dir.write(name, pattern_bytes(50, 2));
    for (const std::string& name : others) dir.write(name, pattern_bytes(60, 3));
    std::filesystem::create_directory(dir.native("rom.gba.zarvona-0000abcd.tmp"));
#if !defined(_WIN32)
    std::filesystem::create_symlink(dir.path("zarvona.ups"), dir.native("rom.gba.zarvona-0000abce.tmp"));
#endif
    EXPECT_EQ(core::remove_leftover_temporaries(dir.path("rom.gba").c_str()), leftovers.size());
    std::vector<std::string> expected = others;
    expected.push_back("rom.gba");
    expected.push_back("rom.gba.zarvona-0000abcd.tmp");
#if !defined(_WIN32)
    expected.push_back("rom.gba.zarvona-0000abce.tmp");
#endif
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.names(), expected);
    for (const std::string& name : others) EXPECT_EQ(dir.read(name), pattern_bytes(60, 3)) << name;
    EXPECT_EQ(dir.read("zarvona.ups"), pattern_bytes(60, 3));

    // A name cut short as the temporary names of the longest names are.
    std::string longest(255 - 4, 'r');
    longest += ".gba";
    dir.write(longest, pattern_bytes(10, 4));
    scripted_numbers numbers({0x1234abcd});
    std::string cut = core::temporary_name(dir.path(longest).c_str()).data();
    std::string cut_name = cut.substr(cut.size() - 255);
    EXPECT_EQ(cut_name.compare(cut_name.size() - strlen(".zarvona-1234abcd.tmp"), std::string::npos,
                               ".zarvona-1234abcd.tmp"),
              0);
    dir.write(cut_name, pattern_bytes(10, 5));
    EXPECT_EQ(core::remove_leftover_temporaries(dir.path(longest).c_str()), 1u);
    EXPECT_FALSE(dir.exists(cut_name));
    EXPECT_TRUE(dir.exists(longest));
}

#if !defined(_WIN32)
TEST(File, ASymbolicLinkIsWrittenThroughAndStaysALink) {
    // A link in one folder to a file in another, through a relative link and an absolute
    // one, and a chain of two: the file at the end gets the content, every link stays.
    auto old_bytes = pattern_bytes(3000, 40), new_bytes = pattern_bytes(4000, 41);
    scratch_directory links, games;
    struct Case {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"absolute",
         [&] { std::filesystem::create_symlink(games.path("rom.gba"), links.native("rom.gba")); }},
        {"relative",
         [&] {
             std::filesystem::create_symlink(
                 std::filesystem::relative(games.native("rom.gba"), links.native("")),
                 links.native("rom.gba"));
         }},
        {"chain",
         [&] {
             std::filesystem::create_symlink(games.path("rom.gba"), links.native("middle.gba"));
             std::filesystem::create_symlink("middle.gba", links.native("rom.gba"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : links.names()) std::filesystem::remove(links.native(name));
        games.write("rom.gba", old_bytes);
        c.make();
        ASSERT_TRUE(std::filesystem::is_symlink(links.native("rom.gba")));
        EXPECT_TRUE(core::rewrite_file(links.path("rom.gba").c_str(), new_bytes.data(), 4000));
        EXPECT_TRUE(std::filesystem::is_symlink(links.native("rom.gba")));
        EXPECT_EQ(games.read("rom.gba"), new_bytes);
        EXPECT_EQ(games.names(), std::vector<std::string>{"rom.gba"});
        // Leftovers are looked for where the temporary files are made: beside the file.
        games.write("rom.gba.zarvona-00000009.tmp", old_bytes);
        EXPECT_EQ(core::remove_leftover_temporaries(links.path("rom.gba").c_str()), 1u);
        EXPECT_EQ(games.names(), std::vector<std::string>{"rom.gba"});
    }
    // A link that leads to a file not there yet: the file is made where it leads.
    for (const std::string& name : links.names()) std::filesystem::remove(links.native(name));
    std::filesystem::create_symlink(games.path("backup.gba"), links.native("backup.gba"));
    EXPECT_TRUE(core::rewrite_file(links.path("backup.gba").c_str(), new_bytes.data(), 4000));
    EXPECT_TRUE(std::filesystem::is_symlink(links.native("backup.gba")));
    EXPECT_EQ(games.read("backup.gba"), new_bytes);
    // Links in a circle lead nowhere: nothing is written.
    std::filesystem::create_symlink("b.gba", links.native("a.gba"));
    std::filesystem::create_symlink("a.gba", links.native("b.gba"));
    EXPECT_FALSE(core::rewrite_file(links.path("a.gba").c_str(), new_bytes.data(), 4000));
    EXPECT_TRUE(std::filesystem::is_symlink(links.native("a.gba")));
}

TEST(File, AFileWithOtherHardLinksIsReplacedUnderItsNameOnly) {
    // The other name keeps the old bytes: the new content is a new file under this name.
    scratch_directory dir;
    auto old_bytes = pattern_bytes(3000, 42), new_bytes = pattern_bytes(4000, 43);
    dir.write("rom.gba", old_bytes);
    std::filesystem::create_hard_link(dir.native("rom.gba"), dir.native("copy.gba"));
    EXPECT_TRUE(core::rewrite_file(dir.path("rom.gba").c_str(), new_bytes.data(), 4000));
    EXPECT_EQ(dir.read("rom.gba"), new_bytes);
    EXPECT_EQ(dir.read("copy.gba"), old_bytes);
    EXPECT_EQ(std::filesystem::hard_link_count(dir.native("rom.gba")), 1u);
}
#endif

#if defined(_WIN32)
TEST(File, ASymbolicLinkIsWrittenThroughAndStaysALinkUnderWindows) {
    scratch_directory links, games;
    auto old_bytes = pattern_bytes(3000, 40), new_bytes = pattern_bytes(4000, 41);
    games.write("rom.gba", old_bytes);
    const std::string link = links.path("rom.gba");
    if (!CreateSymbolicLinkW(core::utf16_copy(link.c_str()).data(),
                             core::utf16_copy(games.path("rom.gba").c_str()).data(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        GTEST_SKIP() << "no symbolic links here (error " << GetLastError() << ")";
    }
    auto is_link = [&] {
        DWORD attributes = GetFileAttributesW(core::utf16_copy(link.c_str()).data());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    };
    // Wine makes a link of its system's, which Windows programs see as the file itself.
    if (!is_link()) GTEST_SKIP() << "symbolic links here are no reparse points";
    EXPECT_TRUE(core::rewrite_file(link.c_str(), new_bytes.data(), 4000));
    EXPECT_TRUE(is_link());
    EXPECT_EQ(games.read("rom.gba"), new_bytes);
    EXPECT_EQ(games.names(), std::vector<std::string>{"rom.gba"});
    games.write("rom.gba.zarvona-00000009.tmp", old_bytes);
    EXPECT_EQ(core::remove_leftover_temporaries(link.c_str()), 1u);
    EXPECT_EQ(games.names(), std::vector<std::string>{"rom.gba"});
}
#endif

TEST(Memory, AllocateZeroed) {
    for (uint32_t n : {1u, 4096u, 160000u}) {
        uint8_t* block = core::allocate_zeroed(n);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::count(block, block + n, 0), static_cast<long>(n));
        delete[] block;
    }
}

namespace {

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder))) {
        names.push_back(entry.path().filename().u8string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A disk with room for the new backup but not for the new ROM as well: neither is placed,
// the older backup and the ROM stay byte for byte, and nothing else is left.
TEST(RewriteFiles, ADiskWithRoomForOneOfThemChangesNeither) {
    tiny_disk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    const std::string rom = disk.path("rom.gba"), backup = disk.path("rom.gba.original");
    const auto old_rom = pattern_bytes(90 * 1024, 1), old_backup = pattern_bytes(20 * 1024, 2);
    const auto new_rom = pattern_bytes(100 * 1024, 3);
    put_file(rom, old_rom);
    put_file(backup, old_backup);
    const core::staged_file files[] = {
        {backup.c_str(), old_rom.data(), static_cast<uint32_t>(old_rom.size())},
        {rom.c_str(), new_rom.data(), static_cast<uint32_t>(new_rom.size())}};
    core::staged_result result = core::rewrite_files(files, 2);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.failed, 1u);
    EXPECT_EQ(result.why, core::write_failure::no_space);
    EXPECT_TRUE(file_bytes(rom) == old_rom);
    EXPECT_TRUE(file_bytes(backup) == old_backup);
    EXPECT_EQ(names_in(disk.path("")), (std::vector<std::string>{"rom.gba", "rom.gba.original"}));
}

// When the ROM cannot be placed after the backup was, the older backup comes back; when
// both are placed, the name that kept it goes.
TEST(RewriteFiles, AnOlderBackupComesBackWhenTheRomIsNotPlaced) {
    for (bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "the ROM refused" : "both placed");
        scratch_directory dir;
        const std::string rom = dir.path("rom.gba"), backup = dir.path("rom.gba.original");
        const auto old_rom = pattern_bytes(5000, 1), old_backup = pattern_bytes(3000, 2),
                   new_rom = pattern_bytes(6000, 3);
        put_file(rom, old_rom);
        put_file(backup, old_backup);
        static std::string refused;
        refused = refuse ? rom : std::string();
        auto saved = core::disk_io.name;
        static decltype(core::disk_io.name) real;
        real = saved;
        core::disk_io.name = [](int descriptor, const char* from, const char* to, core::naming how) {
            if (how == core::naming::replace && refused == to) return EACCES;
            return real(descriptor, from, to, how);
        };
        const core::staged_file files[] = {
            {backup.c_str(), old_rom.data(), static_cast<uint32_t>(old_rom.size())},
            {rom.c_str(), new_rom.data(), static_cast<uint32_t>(new_rom.size())}};
        core::staged_result result = core::rewrite_files(files, 2);
        core::disk_io.name = saved;
        EXPECT_EQ(result.written, !refuse);
        EXPECT_TRUE(file_bytes(rom) == (refuse ? old_rom : new_rom));
        EXPECT_TRUE(file_bytes(backup) == (refuse ? old_backup : old_rom));
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"rom.gba", "rom.gba.original"}));
    }
}

#if !defined(_WIN32)
// A ROM reached through a link into a folder that takes no new files (another user's):
// the backup beside the link is not placed either.
TEST(RewriteFiles, AFolderThatRefusesNewFilesChangesNeither) {
    scratch_directory dir;
    std::filesystem::create_directory(dir.native("theirs"));
    const std::string real_rom = dir.path("theirs/rom.gba"), rom = dir.path("rom.gba"),
                      backup = dir.path("rom.gba.original");
    const auto old_rom = pattern_bytes(5000, 1), old_backup = pattern_bytes(3000, 2),
               new_rom = pattern_bytes(6000, 3);
    put_file(real_rom, old_rom);
    put_file(backup, old_backup);
    std::filesystem::create_symlink(real_rom, dir.native("rom.gba"));
    closed_folder closed(dir.path("theirs"));
    if (!closed.unavailable().empty()) GTEST_SKIP() << closed.unavailable();
    EXPECT_EQ(core::write_refusal(rom.c_str()), core::write_failure::none);
    const core::staged_file files[] = {
        {backup.c_str(), old_rom.data(), static_cast<uint32_t>(old_rom.size())},
        {rom.c_str(), new_rom.data(), static_cast<uint32_t>(new_rom.size())}};
    core::staged_result result = core::rewrite_files(files, 2);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.failed, 1u);
    EXPECT_EQ(result.why, core::write_failure::no_permission);
    EXPECT_TRUE(file_bytes(real_rom) == old_rom);
    EXPECT_TRUE(file_bytes(backup) == old_backup);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"rom.gba", "rom.gba.original", "theirs"}));
    EXPECT_EQ(names_in(dir.path("theirs")), (std::vector<std::string>{"rom.gba"}));
}

// Run as the superuser on another user's ROM, the replaced ROM stays that user's, and a
// new backup of it is theirs too.
TEST(RewriteFiles, AReplacedFileKeepsItsOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser gives files to other users";
    scratch_directory dir;
    const std::string rom = dir.path("rom.gba"), backup = dir.path("rom.gba.original");
    const auto old_rom = pattern_bytes(5000, 1), new_rom = pattern_bytes(6000, 3);
    put_file(rom, old_rom);
    ASSERT_EQ(chown(rom.c_str(), 1234, 5678), 0);
    ASSERT_EQ(chmod(rom.c_str(), 0640), 0);
    const core::staged_file files[] = {
        {backup.c_str(), old_rom.data(), static_cast<uint32_t>(old_rom.size()), rom.c_str()},
        {rom.c_str(), new_rom.data(), static_cast<uint32_t>(new_rom.size())}};
    ASSERT_TRUE(core::rewrite_files(files, 2).written);
    for (const std::string& path : {rom, backup}) {
        SCOPED_TRACE(path);
        struct stat status;
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 1234u);
        EXPECT_EQ(status.st_gid, 5678u);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
    }
    EXPECT_TRUE(file_bytes(rom) == new_rom);
}
#endif

// A leftover of another file's safe write stays: one whose name differs from the ROM's in
// its last byte or is one byte shorter or longer, beside the ROM's own, which goes.
TEST(File, ANeighboursLeftoverStays) {
    named_temporaries named;
    scratch_directory dir;
    const std::vector<std::string> neighbours = {
        "rom.gbx.zarvona-0123abcd.tmp", "rom.gb.zarvona-0123abcd.tmp", "rom.gbaa.zarvona-0123abcd.tmp",
        "rom.gba.zarvona-0123abcd.tmp"};
    for (const std::string& name : neighbours) put_file(dir.path(name), {1, 2, 3});
    put_file(dir.path("rom.gba"), {4, 5, 6});
    EXPECT_EQ(core::remove_leftover_temporaries(dir.path("rom.gba").c_str()), 1u);
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"rom.gb.zarvona-0123abcd.tmp", "rom.gba",
                                        "rom.gbaa.zarvona-0123abcd.tmp", "rom.gbx.zarvona-0123abcd.tmp"}));
}
