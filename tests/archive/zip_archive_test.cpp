// The .zip reader on archives made by Python's zipfile and by Info-ZIP's zip
// (tests/archive/zip_archive/, made by make_archives there), and on archives this test
// builds itself with zlib and then damages field by field.

#include "archive/zip_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/file_name.h"
#include "core/string.h"
#include "tests/support/array_allocations.h"
#include "tests/support/scratch.h"
#include "tests/support/zip_maker.h"

using core::archive_result;
using core::zip_archive;

namespace {

// The content of the files in the committed archives (make_archives has the same).
std::vector<uint8_t> rom_bytes(size_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    // The position enters twice: i % 251 runs out of step with powers of two, and i >> 9 changes
    // every 512 bytes, so a block copied to the wrong place shows in a comparison. With seed 0,
    // byte 600 is 98 ^ 1 = 99. The cast keeps the low eight bits, so a seed counts by its lowest
    // byte.
    for (size_t i = 0; i < length; i++) bytes[i] = static_cast<uint8_t>((i % 251) ^ (i >> 9) ^ seed);
    return bytes;
}

// Four lines of 36 bytes, 144 in all. The text has to stay as it is in the committed archives,
// whose entries are compared with it byte for byte.
std::vector<uint8_t> readme() {
    std::string line = "Patch the ROM with zarvona-patcher.\n", text;
    for (int i = 0; i < 4; i++) text += line;
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> committed(const std::string& name) {
    std::ifstream in(std::filesystem::u8path(ZARVONA_SOURCE_DIR "/tests/archive/zip_archive/" + name),
                     std::ios::binary);
    // A file that cannot be opened gives an empty vector and no error, which is why tests assert
    // that the result is not empty before they blame the reader. Binary mode keeps line-end
    // translation away from the archive's bytes.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void append(std::vector<uint8_t>& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Info-ZIP's Unicode path field for a stored name.
std::vector<uint8_t> unicode_path(const std::string& stored, const std::string& utf8, uint8_t version = 1) {
    std::vector<uint8_t> field;
    append16(field, 0x7075);
    // The length covers what follows it: one version byte, four bytes of CRC-32 and the name. For
    // a UTF-8 name of 16 bytes it is 21, and the whole field with its four-byte header takes 25.
    append16(field, static_cast<uint32_t>(5 + utf8.size()));
    field.push_back(version);
    // The checksum is of the name as stored, not of the UTF-8 one. It ties the field to the name
    // it was made for, so a field left over from another name can be told apart and ignored.
    append32(field, zip_crc(std::vector<uint8_t>(stored.begin(), stored.end())));
    append(field, utf8);
    return field;
}

// The result of extracting one entry, and its bytes when it worked.
struct extracted {
    archive_result result;
    // Stays empty unless result is ok, so a test that compares bytes alone still fails when the
    // extraction did.
    std::vector<uint8_t> bytes;
};

// Takes one block of the entry's recorded size when the first bytes come, as a job
// takes its ROM's, so that the largest block a test sees tells when the reader let bytes
// through.
class block_sink : public core::archive_sink {
public:
    explicit block_sink(uint64_t size) : size(size) {}
    uint8_t* room(uint32_t* length) override {
        // Nothing is taken until the reader first asks for room, so an entry refused before that
        // costs no block. For a size of 0 the block stays empty and the null below answers the
        // call.
        if (block.empty()) {
            // Taken with new[] on purpose: the tests watch array allocations, and a vector's own
            // storage does not come from new[]. The bytes are left uninitialised, so whatever the
            // allocation holds is copied into block and stays visible wherever the reader writes
            // nothing.
            std::unique_ptr<uint8_t[]> taken(new (std::nothrow) uint8_t[size ? size : 1]);
            if (!taken) return nullptr;
            block.assign(taken.get(), taken.get() + size);
        }
        // A full sink has no more room, so a reader with data beyond the recorded size is told so
        // by null and cannot write past the block.
        if (used >= size) return nullptr;
        *length = static_cast<uint32_t>(std::min<uint64_t>(size - used, UINT32_MAX));
        return block.data() + used;
    }
    // Moves the place that the next room() hands out. Two calls of room() without this one between
    // them give the same address, so the reader has to report what it wrote before asking again.
    void filled(uint32_t length) override { used += length; }
    std::vector<uint8_t> block;
    uint64_t used = 0;

private:
    uint64_t size;
};

extracted extract(zip_archive& archive, uint32_t index) {
    // The entry is looked up before the archive has judged the index, so this helper relies on
    // entry() answering for an index past the last one too. The tests for no_entry go through here
    // with such an index.
    block_sink sink(archive.entry(index).recorded.size);
    extracted got{archive.extract(index, sink), {}};
    if (got.result == archive_result::ok) {
        // Success has to mean that exactly the recorded number of bytes was delivered. A short
        // delivery fails here even in tests that look at nothing but the result.
        EXPECT_EQ(sink.used, archive.entry(index).recorded.size);
        got.bytes.assign(sink.block.begin(), sink.block.begin() + static_cast<ptrdiff_t>(sink.used));
    }
    return got;
}

// Opens archive on the first length bytes of bytes, which must outlive it; every source
// made here stays until the test program ends.
archive_result open_bytes(zip_archive& archive, const std::vector<uint8_t>& bytes, size_t length = SIZE_MAX) {
    // The archive goes on reading from its source after open(), so the source must stay at its
    // address. Adding at the end of a deque leaves references to its earlier elements valid, where
    // a growing vector would move them.
    static std::deque<core::archive_memory> sources;
    // The default length of SIZE_MAX is cut down to the size of the vector, which means all of it.
    // A smaller length presents a file cut short without copying the bytes.
    sources.emplace_back(bytes.data(), std::min(length, bytes.size()));
    return archive.open(sources.back(), "rom.zip");
}

std::vector<std::string> names_of(const zip_archive& archive) {
    std::vector<std::string> names;
    // Follows the archive's own order, so comparing the result with a list checks the order of the
    // entries as well as their names.
    for (uint32_t i = 0; i < archive.count(); i++) names.push_back(archive.entry(i).name);
    return names;
}

// Its length of 19 bytes matters to the damage cases below: the first entry's data starts 30 + 19
// bytes after its local header, and a recorded name length of 20 is one too many.
const char* const rom_name = "ZARVONA (Japan).gba";

}  // namespace

TEST(ZipArchive, ReadsArchivesMadeByPythonAndTheZipProgram) {
    struct listed {
        std::string name;
        archive_result result;
        std::vector<uint8_t> content;
    };
    // Length and seed must match what the committed archives were made with; the other contents in
    // the table follow the same rule.
    const auto rom = rom_bytes(6000, 0);
    const std::string japanese = "\xE3\x82\xBC\xE3\x83\xAB\xE3\x83\x9C\xE3\x83\x8A (Japan).gba";
    struct {
        const char* file;
        std::vector<listed> entries;
    } cases[] = {
        {"python_stored.zip",
         {{rom_name, archive_result::ok, rom}, {"readme.txt", archive_result::ok, readme()}}},
        {"python_deflated.zip",
         {{"roms/", archive_result::ok, {}}, {std::string("roms/") + rom_name, archive_result::ok, rom}}},
        {"python_utf8.zip", {{japanese, archive_result::ok, rom}}},
        // Written to a stream that cannot seek: sizes and CRC follow the data.
        {"python_stream.zip",
         {{rom_name, archive_result::ok, rom}, {"readme.txt", archive_result::ok, readme()}}},
        {"python_two.zip",
         {{std::string("a/") + rom_name, archive_result::ok, rom},
          {"b/Zarvona (Europe).GBA", archive_result::ok, rom_bytes(500, 1)}}},
        {"python_none.zip",
         {{"readme.txt", archive_result::ok, readme()},
          {"ZARVONA (Japan).sav", archive_result::ok, rom_bytes(300, 2)}}},
        {"zip_deflated.zip",
         {{"roms/", archive_result::ok, {}},
          {"roms/readme.txt", archive_result::ok, readme()},
          {std::string("roms/") + rom_name, archive_result::ok, rom}}},
        {"zip_stored.zip", {{rom_name, archive_result::ok, rom}}},
        // UTF-8 bytes without the flag or the Unicode path field.
        {"zip_utf8.zip", {{japanese, archive_result::ok, rom}}},
        {"zip_encrypted.zip", {{rom_name, archive_result::encrypted, {}}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = committed(c.file);
        // Tells a missing test file from an archive that the reader refuses.
        ASSERT_FALSE(bytes.empty());
        zip_archive archive;
        ASSERT_EQ(open_bytes(archive, bytes), archive_result::ok);
        // Asserted, not just expected, because the loop below indexes the expected entries by the
        // archive's count.
        ASSERT_EQ(archive.count(), c.entries.size());
        for (uint32_t i = 0; i < archive.count(); i++) {
            const listed& e = c.entries[i];
            SCOPED_TRACE(e.name);
            EXPECT_EQ(archive.entry(i).name, e.name);
            // A folder is known by the slash that ends its name. back() needs a name that is not
            // empty, which holds for all names in the table.
            EXPECT_EQ(archive.entry(i).folder, e.name.back() == '/');
            extracted got = extract(archive, i);
            EXPECT_EQ(got.result, e.result);
            // The encrypted entry has to be listed under its name with the folder flag unset, but
            // its content cannot be compared, so size and CRC are checked for readable entries
            // alone.
            if (e.result == archive_result::ok) {
                EXPECT_EQ(got.bytes, e.content);
                EXPECT_EQ(archive.entry(i).recorded.size, e.content.size());
                EXPECT_EQ(archive.entry(i).recorded.crc32, zip_crc(e.content));
            }
        }
    }
}

// Picks entries the way a caller looking for a ROM can: walk the whole list, match the ending
// without regard to case, then drop the folders from the name. In python_two.zip, "b/Zarvona
// (Europe).GBA" passes and is kept as "Zarvona (Europe).GBA".
TEST(ZipArchive, FindsTheGbaEntriesWhereverTheyLie) {
    struct {
        const char* file;
        std::vector<std::string> gba;  // base names of the entries ending in .gba
    } cases[] = {
        {"python_stored.zip", {rom_name}},
        {"python_deflated.zip", {rom_name}},  // in a folder, beside the folder's own entry
        {"zip_deflated.zip", {rom_name}},
        {"python_none.zip", {}},
        {"python_two.zip", {rom_name, "Zarvona (Europe).GBA"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = committed(c.file);
        zip_archive archive;
        ASSERT_EQ(open_bytes(archive, bytes), archive_result::ok);
        std::vector<std::string> gba;
        for (uint32_t i = 0; i < archive.count(); i++) {
            const char* name = archive.entry(i).name;
            // The ending is tested on the full name, so a folder entry such as "roms/" drops out
            // by its final slash.
            if (core::ends_with_nocase(name, ".gba")) gba.push_back(core::file_name_part(name));
        }
        EXPECT_EQ(gba, c.gba);
    }
}

TEST(ZipArchive, RefusesTheZip64ArchiveOfTheZipProgram) {
    auto bytes = committed("zip_zip64.zip");
    ASSERT_FALSE(bytes.empty());
    zip_archive archive;
    // The refusal comes from open(), not from a later extraction, and leaves the archive without
    // entries.
    EXPECT_EQ(open_bytes(archive, bytes), archive_result::unsupported);
    EXPECT_EQ(archive.count(), 0u);
    // Ties the result to the helper that separates archives this reader does not handle from
    // damaged ones.
    EXPECT_TRUE(core::archive_unsupported(archive_result::unsupported));
}

TEST(ZipArchive, ExtractsStoredAndDeflatedEntriesOfEverySize) {
    // Method 0 stores the data as it is and method 8 deflates it; both must behave alike at the
    // sizes below, from an empty entry to 1 MiB.
    for (uint16_t method : {0, 8}) {
        for (size_t size : {size_t{0}, size_t{1}, size_t{100}, size_t{65536}, size_t{1} << 20}) {
            SCOPED_TRACE(testing::Message() << "method " << method << ", " << size << " bytes");
            // One entry that compresses well, one that does not, and an empty one after them.
            auto rom = rom_bytes(size, 3), noise = pattern_bytes(size, 4);
            // The archive carries a comment, so its end record is not the last thing in the file
            // and has to be searched for. The empty entry comes last, so its data would start
            // where the directory does.
            zip_made zip = make_zip({zip_file(rom_name, rom, method), zip_file("noise.bin", noise, method),
                                     zip_file("empty.txt", {}, method)},
                                    "a comment");
            zip_archive archive;
            ASSERT_EQ(open_bytes(archive, zip.bytes), archive_result::ok);
            ASSERT_EQ(names_of(archive), (std::vector<std::string>{rom_name, "noise.bin", "empty.txt"}));
            EXPECT_EQ(archive.entry(0).recorded.size, size);
            extracted got = extract(archive, 0);
            EXPECT_EQ(got.result, archive_result::ok);
            EXPECT_TRUE(got.bytes == rom);
            got = extract(archive, 1);
            EXPECT_EQ(got.result, archive_result::ok);
            EXPECT_TRUE(got.bytes == noise);
            got = extract(archive, 2);
            EXPECT_EQ(got.result, archive_result::ok);
            EXPECT_TRUE(got.bytes.empty());
            // Index 3 is one past the last of the three entries, the nearest index that has to be
            // refused.
            EXPECT_EQ(extract(archive, 3).result, archive_result::no_entry);
        }
    }
}

TEST(ZipArchive, AnEmptyArchiveHasNoEntries) {
    zip_made zip = make_zip({});
    zip_archive archive;
    ASSERT_EQ(open_bytes(archive, zip.bytes), archive_result::ok);
    EXPECT_EQ(archive.count(), 0u);
    EXPECT_EQ(extract(archive, 0).result, archive_result::no_entry);
    // Asking for an entry that is not there gives an empty name, not a null pointer, so callers
    // can read the name without first checking the count.
    EXPECT_STREQ(archive.entry(0).name, "");
}

TEST(ZipArchive, DecodesNamesAsTheirRecordsSay) {
    const std::string utf8 = "\xC3\xA9t\xC3\xA9 \xE3\x83\xAD\xE3\x83\xA0.gba";  // "été ロム.gba"
    // The first byte, 0x82, can only continue a character in UTF-8, so the name is not well-formed
    // there and the reader has to fall back to code page 437.
    const std::string cp437 = "\x82t\x82 \x9E\xB0\xE1\xFF.gba";
    const std::string cp437_read =
        "\xC3\xA9t\xC3\xA9 \xE2\x82\xA7\xE2\x96\x91\xC3\x9F\xC2\xA0.gba";  // "été ₧░ß .gba"
    // The cases fix which source of a name wins. The UTF-8 flag comes first, even over a Unicode
    // path field; a matching field comes before code page 437; without either, a name that is
    // well-formed UTF-8 throughout is taken as it is, and any other is read as code page 437. That
    // last choice covers the whole name: one cut character turns an intact "é" before it into two
    // characters as well.
    struct {
        const char* what;
        std::string stored;
        uint16_t flags;
        std::vector<uint8_t> extra;
        std::string expected;
    } cases[] = {
        {"the UTF-8 flag", utf8, 0x800, {}, utf8},
        {"the UTF-8 flag over ill-formed bytes", "a\xFF\xC3.gba", 0x800, {}, "a\xEF\xBF\xBD\xEF\xBF\xBD.gba"},
        {"code page 437 without the flag", cp437, 0, {}, cp437_read},
        // As Info-ZIP's zip on Unix and macOS's archiver write names.
        {"well-formed UTF-8 bytes without the flag", utf8, 0, {}, utf8},
        {"UTF-8 bytes without the flag, one of them cut",
         "\xC3\xA9t\xC3.gba",
         0,
         {},
         "\xE2\x94\x9C\xE2\x8C\x90t\xE2\x94\x9C.gba"},
        {"UTF-8 bytes without the flag, one of them overlong",
         "\xC3\xA9\xC0\xAF.gba",
         0,
         {},
         "\xE2\x94\x9C\xE2\x8C\x90\xE2\x94\x94\xC2\xBB.gba"},
        {"ASCII without the flag", "ZARVONA (Japan).gba", 0, {}, "ZARVONA (Japan).gba"},
        // The price of reading those as UTF-8: code page 437 that happens to be
        // well-formed UTF-8 too ("├⌐" is "é" there) reads as UTF-8.
        {"code page 437 that is well-formed UTF-8", "\xC3\xA9.gba", 0, {}, "\xC3\xA9.gba"},
        {"the Unicode path field", cp437, 0, unicode_path(cp437, utf8), utf8},
        {"the Unicode path field after another field", cp437, 0,
         [&] {
             // An unrelated field with a four-byte header and five bytes of data. The reader has
             // to step over 4 + 5 = 9 bytes by the field's own length to reach the Unicode path
             // field behind it.
             std::vector<uint8_t> extra = {0x55, 0x54, 0x05, 0x00, 0x03, 0x00, 0x60, 0xA9, 0x58};
             auto field = unicode_path(cp437, utf8);
             extra.insert(extra.end(), field.begin(), field.end());
             return extra;
         }(),
         utf8},
        {"a Unicode path field of another name", cp437, 0, unicode_path("other.gba", utf8), cp437_read},
        {"a Unicode path field of another version", cp437, 0, unicode_path(cp437, utf8, 2), cp437_read},
        {"a Unicode path field of ill-formed UTF-8", cp437, 0, unicode_path(cp437, "\xC3(.gba"), cp437_read},
        {"a Unicode path field cut short", cp437, 0,
         [&] {
             auto field = unicode_path(cp437, utf8);
             // The field still announces 21 bytes after its header, but 18 are left. It is ignored
             // and the name read from the record; the archive itself is not refused for it.
             field.resize(field.size() - 3);
             return field;
         }(),
         cp437_read},
        {"the flag before the Unicode path field", utf8, 0x800, unicode_path(utf8, "other.gba"), utf8},
        {"a name with a path", "roms\\old/" + cp437, 0, {}, "roms\\old/" + cp437_read},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        zip_item entry = zip_file(c.stored, rom_bytes(50, 5));
        // Flags and extra data are set before make_zip() runs, so the archive is built with them
        // and needs no patching afterwards.
        entry.flags = c.flags;
        entry.extra = c.extra;
        zip_made zip = make_zip({entry});
        zip_archive archive;
        ASSERT_EQ(open_bytes(archive, zip.bytes), archive_result::ok);
        ASSERT_EQ(archive.count(), 1u);
        EXPECT_EQ(std::string(archive.entry(0).name), c.expected);
        // Extraction compares the local header's name with the directory's, as a later test shows.
        // Success here means that decoding the name for display does not upset that comparison.
        EXPECT_EQ(extract(archive, 0).result, archive_result::ok);
    }
}

TEST(ZipArchive, RefusesArchivesWhoseEndOrDirectoryIsDamaged) {
    using damage = std::function<void(zip_made&)>;
    // The changes patch the archive through the offsets kept in zip_made: end is where the 22-byte
    // end record starts, central and local hold the start of each entry's records. A change that
    // inserts or removes bytes leaves these offsets as they were, so it has to use them before it
    // moves anything.
    struct {
        const char* what;
        damage change;
        archive_result expected;
    } cases[] = {
        {"nothing wrong", [](zip_made&) {}, archive_result::ok},
        // Without its end record, an archive that starts with its first entry was cut short.
        {"no end record", [](zip_made& z) { z.bytes.resize(z.end); }, archive_result::truncated},
        {"the end record cut short", [](zip_made& z) { z.bytes.resize(z.end + 21); },
         archive_result::truncated},
        {"a comment longer than what follows", [](zip_made& z) { put16(z.bytes, z.end + 20, 1); },
         archive_result::truncated},
        {"no end record nor a first entry",
         [](zip_made& z) {
             z.bytes.resize(z.end);
             // Spoils the first entry's signature. With neither that nor an end record, nothing
             // marks the bytes as a .zip cut short, so the answer is damaged and not truncated.
             z.bytes[0] = 'M';
         },
         archive_result::damaged},
        // The first part of a spanned archive starts with its marker and has no end record.
        {"the first part of several",
         [](zip_made& z) {
             z.bytes.resize(z.end);
             std::vector<uint8_t> marker;
             append32(marker, 0x08074B50);
             // The first entry now starts four bytes later. The marker in front of it must be
             // recognised by itself, or the missing end record would make this look like a
             // truncated archive.
             z.bytes.insert(z.bytes.begin(), marker.begin(), marker.end());
         },
         archive_result::split},
        {"bytes after the end record", [](zip_made& z) { z.bytes.push_back(0); }, archive_result::ok},
        {"the longest comment, 65,535 bytes",
         [](zip_made& z) {
             // The farthest the end record can lie from the end of the file: 22 + 65,535 = 65,557
             // bytes, which is 21 more than 64 KiB. A search of just the last 64 KiB would miss
             // its start.
             put16(z.bytes, z.end + 20, 0xFFFF);
             z.bytes.resize(z.end + 22 + 0xFFFF, 'c');
         },
         archive_result::ok},
        {"a directory past the end record", [](zip_made& z) { put32(z.bytes, z.end + 16, z.end - 10); },
         archive_result::damaged},
        {"a directory larger than the archive", [](zip_made& z) { put32(z.bytes, z.end + 12, 0x7FFFFFF0); },
         archive_result::damaged},
        {"more entries than the directory holds",
         [](zip_made& z) {
             // Both counts change together, since a difference between them means an archive in
             // several parts and gives split. The directory keeps its size, so there is no third
             // record to find.
             put16(z.bytes, z.end + 8, 3);
             put16(z.bytes, z.end + 10, 3);
         },
         archive_result::damaged},
        {"more entries than fit in the directory's size",
         [](zip_made& z) {
             // A central record takes at least 46 bytes, so 1000 of them need 46,000, far more
             // than the directory of two short names has.
             put16(z.bytes, z.end + 8, 1000);
             put16(z.bytes, z.end + 10, 1000);
         },
         archive_result::damaged},
        {"a central record without its signature", [](zip_made& z) { z.bytes[z.central[1]] = 'X'; },
         archive_result::damaged},
        {"a name running past the directory", [](zip_made& z) { put16(z.bytes, z.central[1] + 28, 200); },
         archive_result::damaged},
        {"an extra field running past the directory",
         [](zip_made& z) { put16(z.bytes, z.central[0] + 30, 0xFFFF); }, archive_result::damaged},
        {"a zero byte in a name", [](zip_made& z) { z.bytes[z.central[0] + 46 + 3] = 0; },
         archive_result::damaged},
        {"the zip64 end locator",
         [](zip_made& z) {
             std::vector<uint8_t> locator;
             append32(locator, 0x07064B50);
             // The locator is 20 bytes long, and all after its signature is zero. It goes directly
             // before the end record, so the directory and its recorded offset stay valid and the
             // locator alone causes the refusal.
             locator.resize(20);
             z.bytes.insert(z.bytes.begin() + static_cast<ptrdiff_t>(z.end), locator.begin(), locator.end());
         },
         archive_result::unsupported},
        {"the zip64 marker in the entry count",
         [](zip_made& z) {
             // 0xFFFF is not a count but says that the real one is in a zip64 record. It is set in
             // both fields so that the two still agree.
             put16(z.bytes, z.end + 8, 0xFFFF);
             put16(z.bytes, z.end + 10, 0xFFFF);
         },
         archive_result::unsupported},
        {"the zip64 marker in the directory's offset",
         [](zip_made& z) { put32(z.bytes, z.end + 16, 0xFFFFFFFF); }, archive_result::unsupported},
        {"the zip64 marker in the directory's size",
         [](zip_made& z) { put32(z.bytes, z.end + 12, 0xFFFFFFFF); }, archive_result::unsupported},
        {"the last part of several",
         [](zip_made& z) {
             // Disk numbers count from zero, so 2 in both fields describes the last of three
             // parts, with the directory starting on that part too.
             put16(z.bytes, z.end + 4, 2);
             put16(z.bytes, z.end + 6, 2);
         },
         archive_result::split},
        {"fewer entries on this disk than in all", [](zip_made& z) { put16(z.bytes, z.end + 8, 1); },
         archive_result::split},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the changes patch the archive in place.
        zip_made zip =
            make_zip({zip_file(rom_name, rom_bytes(3000, 6)), zip_file("readme.txt", readme(), 0)});
        c.change(zip);
        zip_archive archive;
        EXPECT_EQ(open_bytes(archive, zip.bytes), c.expected);
        // A failed open must not leave entries behind that were read before the fault was found,
        // as when the second central record is the bad one.
        if (c.expected != archive_result::ok) {
            EXPECT_EQ(archive.count(), 0u);
        }
    }
}

TEST(ZipArchive, RefusesEntriesWhoseHeaderSizesOrDataAreDamaged) {
    using damage = std::function<void(zip_made&)>;
    // Entry 0 is deflated, entry 1 stored; offsets are of entry 0 unless the case says.
    struct {
        const char* what;
        damage change;
        // The entry to extract. The other one is extracted as well and has to succeed, so a change
        // must stay within the records and data of this entry.
        uint32_t entry;
        // The result of extract(), not of open(): all these archives open. The same field lies at
        // different offsets in the two records, for example the CRC at 14 in the local header and
        // 16 in the central record, the compressed size at 18 and 20, the size at 22 and 24.
        archive_result expected;
    } cases[] = {
        {"nothing wrong", [](zip_made&) {}, 0, archive_result::ok},
        {"a local header without its signature", [](zip_made& z) { z.bytes[z.local[0] + 1] = 'X'; }, 0,
         archive_result::damaged},
        {"a local header past the directory",
         [](zip_made& z) { put32(z.bytes, z.central[1] + 42, z.central[0] - 10); }, 1,
         archive_result::damaged},
        {"a local header far beyond the archive",
         [](zip_made& z) { put32(z.bytes, z.central[0] + 42, 0x7FFFFFFF); }, 0, archive_result::damaged},
        {"another name in the local header", [](zip_made& z) { z.bytes[z.local[0] + 30] = 'z'; }, 0,
         archive_result::damaged},
        {"a longer name in the local header", [](zip_made& z) { put16(z.bytes, z.local[0] + 26, 20); }, 0,
         archive_result::damaged},
        {"another method in the local header", [](zip_made& z) { put16(z.bytes, z.local[0] + 8, 0); }, 0,
         archive_result::damaged},
        {"the encryption bit in the local header only",
         [](zip_made& z) { put16(z.bytes, z.local[0] + 6, 1); }, 0, archive_result::damaged},
        {"another CRC in the local header", [](zip_made& z) { z.bytes[z.local[0] + 14] ^= 1; }, 0,
         archive_result::damaged},
        {"another size in the local header", [](zip_made& z) { z.bytes[z.local[0] + 22] ^= 1; }, 0,
         archive_result::damaged},
        {"zeros in the local header with a data descriptor",
         [](zip_made& z) {
             // Flag bit 3, set in both records so that they agree, says that CRC and sizes follow
             // the data. The local header may then hold zeros in bytes 14 to 25. The change adds
             // no descriptor after the data, so the values have to come from the directory.
             put16(z.bytes, z.local[0] + 6, 8);
             put16(z.bytes, z.central[0] + 8, 8);
             for (size_t at = 14; at < 26; at++) z.bytes[z.local[0] + at] = 0;
         },
         0, archive_result::ok},
        {"a wrong size in the local header with a data descriptor",
         [](zip_made& z) {
             put16(z.bytes, z.local[0] + 6, 8);
             put16(z.bytes, z.central[0] + 8, 8);
             // The flag excuses zeros, not a contradiction: 3000 ^ 1 = 3001 is neither zero nor
             // the directory's value, so the entry is refused.
             z.bytes[z.local[0] + 22] ^= 1;
         },
         0, archive_result::damaged},
        {"a local extra field that pushes the data into the directory",
         [](zip_made& z) { put16(z.bytes, z.local[1] + 28, 200); }, 1, archive_result::damaged},
        {"compressed data running into the directory",
         [](zip_made& z) {
             // Measured from the local header instead of from the data, the length is 40 bytes too
             // great, 30 for the header and 10 for the name, and so reaches 40 bytes into the
             // directory.
             uint32_t size = static_cast<uint32_t>(z.central[0] - z.local[1]);
             put32(z.bytes, z.local[1] + 18, size);
             put32(z.bytes, z.central[1] + 20, size);
         },
         1, archive_result::damaged},
        {"deflated data whose recorded length runs into the directory",
         [](zip_made& z) {
             // The distance from the data's start to the directory, plus one: the smallest overrun
             // there is. The deflate stream itself is intact and ends earlier, so inflating it
             // would not show the fault; the recorded length has to be checked.
             uint32_t size = static_cast<uint32_t>(z.central[0] - (z.local[0] + 30 + strlen(rom_name)) + 1);
             put32(z.bytes, z.local[0] + 18, size);
             put32(z.bytes, z.central[0] + 20, size);
         },
         0, archive_result::damaged},
        {"a stored entry whose two sizes differ",
         [](zip_made& z) {
             // The compressed size stays 144 while the size becomes 10. Stored data has the same
             // length either way, so the pair contradicts itself although both records agree.
             put32(z.bytes, z.local[1] + 22, 10);
             put32(z.bytes, z.central[1] + 24, 10);
         },
         1, archive_result::damaged},
        {"a deflated entry longer than recorded",
         [](zip_made& z) {
             // One byte less than the 3000 that the stream gives, changed alike in both records so
             // that comparing them finds nothing. The fault shows when the stream has data left
             // after the recorded size.
             put32(z.bytes, z.local[0] + 22, 2999);
             put32(z.bytes, z.central[0] + 24, 2999);
         },
         0, archive_result::damaged},
        {"a deflated entry shorter than recorded",
         [](zip_made& z) {
             // The opposite fault by one byte: the stream ends properly after 3000 bytes, one
             // short of what is recorded.
             put32(z.bytes, z.local[0] + 22, 3001);
             put32(z.bytes, z.central[0] + 24, 3001);
         },
         0, archive_result::damaged},
        {"a deflate stream cut short",
         [](zip_made& z) {
             // The last five bytes stay in the archive but are no longer counted as the entry's,
             // so the input runs out before the stream reaches its end.
             uint32_t cut = get32(z.bytes, z.central[0] + 20) - 5;
             put32(z.bytes, z.local[0] + 18, cut);
             put32(z.bytes, z.central[0] + 20, cut);
         },
         0, archive_result::damaged},
        {"a deflate stream that is no deflate stream",
         [](zip_made& z) { z.bytes[z.local[0] + 30 + 19] = 0xFF; }, 0, archive_result::damaged},
        {"another CRC in both records",
         [](zip_made& z) {
             // The same bit is flipped in both copies, so they still match. What is left to find
             // the fault is the CRC computed over the extracted data.
             z.bytes[z.local[0] + 14] ^= 1;
             z.bytes[z.central[0] + 16] ^= 1;
         },
         0, archive_result::damaged},
        {"a changed byte of stored data", [](zip_made& z) { z.bytes[z.local[1] + 30 + 10 + 7] ^= 0x20; }, 1,
         archive_result::damaged},
        {"the encryption bit",
         [](zip_made& z) {
             // With the bit in both records the entry really counts as encrypted. Set in the local
             // header alone, as in an earlier case, it is a contradiction and gives damaged.
             put16(z.bytes, z.local[0] + 6, 1);
             put16(z.bytes, z.central[0] + 8, 1);
         },
         0, archive_result::encrypted},
        {"the AES method", [](zip_made& z) { put16(z.bytes, z.central[0] + 10, 99); }, 0,
         archive_result::encrypted},
        {"bzip2", [](zip_made& z) { put16(z.bytes, z.central[0] + 10, 12); }, 0, archive_result::unsupported},
        {"deflate64", [](zip_made& z) { put16(z.bytes, z.central[0] + 10, 9); }, 0,
         archive_result::unsupported},
        {"the zip64 marker in the compressed size",
         [](zip_made& z) { put32(z.bytes, z.central[0] + 20, 0xFFFFFFFF); }, 0, archive_result::unsupported},
        {"the zip64 marker in the size", [](zip_made& z) { put32(z.bytes, z.central[0] + 24, 0xFFFFFFFF); },
         0, archive_result::unsupported},
        {"the zip64 marker in the header offset",
         [](zip_made& z) { put32(z.bytes, z.central[0] + 42, 0xFFFFFFFF); }, 0, archive_result::unsupported},
        {"the zip64 marker in the disk", [](zip_made& z) { put16(z.bytes, z.central[0] + 34, 0xFFFF); }, 0,
         archive_result::unsupported},
        {"an entry on another disk", [](zip_made& z) { put16(z.bytes, z.central[0] + 34, 1); }, 0,
         archive_result::split},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        zip_made zip =
            make_zip({zip_file(rom_name, rom_bytes(3000, 7)), zip_file("readme.txt", readme(), 0)});
        c.change(zip);
        zip_archive archive;
        // Damage to a single entry must not keep the archive from opening, so that the remaining
        // entries can still be used.
        ASSERT_EQ(open_bytes(archive, zip.bytes), archive_result::ok);
        extracted got = extract(archive, c.entry);
        EXPECT_EQ(got.result, c.expected);
        if (c.expected == archive_result::ok) {
            // The cases that expect ok all extract entry 0, so the ROM is the right content here.
            // A new ok case for entry 1 would need the readme instead.
            EXPECT_EQ(got.bytes, rom_bytes(3000, 7));
        }
        // The other entry is not affected.
        EXPECT_EQ(extract(archive, 1 - c.entry).result, archive_result::ok);
    }
}

// A deflate stream that ends before the recorded size leaves the end of the block as the
// allocation left it: here filled with a known byte, which the recorded CRC-32 covers,
// so that only the stream's length tells the entry is damaged.
TEST(ZipArchive, AStreamThatEndsBeforeTheRecordedSizeIsDamaged) {
    const uint8_t fill = 0x5A;
    std::vector<uint8_t> rom = rom_bytes(3000, 7), whole = rom;
    // What the block would hold if a reader took it for complete: the 3000 real bytes and then one
    // byte of the fill.
    whole.push_back(fill);
    zip_made zip = make_zip({zip_file(rom_name, rom)});
    put32(zip.bytes, zip.local[0] + 22, 3001);
    put32(zip.bytes, zip.central[0] + 24, 3001);
    // The CRC lies at 14 in the local header and at 16 in the central record. Both get the
    // checksum of the 3001 bytes, so a reader that checksums the whole block without minding how
    // much was written would find it correct.
    for (size_t record : {zip.local[0] + 14, zip.central[0] + 16}) put32(zip.bytes, record, zip_crc(whole));
    zip_archive archive;
    ASSERT_EQ(open_bytes(archive, zip.bytes), archive_result::ok);
    // Set just before the extraction, so that the block taken by the sink starts out filled with
    // this byte.
    array_allocation_fill = fill;
    extracted got = extract(archive, 0);
    // Put back before the check below, so that the fill does not reach allocations made
    // afterwards.
    array_allocation_fill = -1;
    EXPECT_EQ(got.result, archive_result::damaged);
}

TEST(ZipArchive, ASizeTheArchiveCannotHoldIsRefusedBeforeAnyAllocation) {
    struct {
        const char* what;
        uint16_t method;
        // 0 stands for a size that can be computed only once the archive is built, from the length
        // of its compressed data.
        uint32_t size;
        archive_result expected;
    } cases[] = {
        {"4 GiB less one byte", 8, 0xFFFFFFFE, archive_result::too_large},
        {"2 GiB", 8, 0x80000000, archive_result::too_large},
        {"2 GiB stored", 0, 0x80000000, archive_result::too_large},
        {"4 GiB, the zip64 marker", 8, 0xFFFFFFFF, archive_result::unsupported},
        {"2 GiB less one byte from a short stream", 8, 0x7FFFFFFF, archive_result::damaged},
        {"1032 times the stream and one byte more", 8, 0, archive_result::damaged},
        {"stored, longer than its data", 0, 0x7FFFFFFF, archive_result::damaged},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        zip_made zip = make_zip({zip_file(rom_name, rom_bytes(3000, 8), c.method)});
        // With a single entry, its data lies between its local header and name and the directory,
        // so the difference of the offsets gives its compressed length.
        uint32_t compressed = static_cast<uint32_t>(zip.central[0] - zip.local[0] - 30 - strlen(rom_name));
        // Deflate yields at most about 1032 bytes for one byte of input. One byte above that bound
        // cannot come from this stream, so it can be refused by arithmetic, before anything is
        // inflated.
        uint32_t size = c.size ? c.size : compressed * 1032 + 1;
        put32(zip.bytes, zip.local[0] + 22, size);
        put32(zip.bytes, zip.central[0] + 24, size);
        zip_archive archive;
        ASSERT_EQ(open_bytes(archive, zip.bytes), archive_result::ok);
        // The directory's claim is passed on unchanged, even when the entry cannot be extracted.
        // Callers must not take it for the amount of data they will get.
        EXPECT_EQ(archive.entry(0).recorded.size, size);
        // Reset after the archive is built and opened, so that the limit below applies to the
        // extraction alone.
        largest_array_allocation = 0;
        EXPECT_EQ(extract(archive, 0).result, c.expected);
        // The sink allocates the recorded size on the first request for room. Staying below 1 MiB
        // therefore shows that the entry was refused before the reader asked for any.
        EXPECT_LT(largest_array_allocation, size_t{1} << 20);
        // Too large and unsupported both count as archives this reader does not handle; damaged
        // does not.
        EXPECT_EQ(core::archive_unsupported(c.expected), c.expected != archive_result::damaged);
    }
}

TEST(ZipArchive, InflationStopsAtTheRecordedSize) {
    // 3 MiB that deflate to little, recorded as fewer bytes than the data gives.
    const uint32_t real = 3u << 20;
    // A size far too small, one that is a single byte short, and zero, where the first byte
    // inflated is already too much.
    for (uint32_t recorded : {1u << 20, real - 1, 0u}) {
        SCOPED_TRACE(recorded);
        zip_made zip = make_zip({zip_file(rom_name, rom_bytes(real, 12))});
        put32(zip.bytes, zip.local[0] + 22, recorded);
        put32(zip.bytes, zip.central[0] + 24, recorded);
        zip_archive archive;
        ASSERT_EQ(open_bytes(archive, zip.bytes), archive_result::ok);
        largest_array_allocation = 0;
        EXPECT_EQ(extract(archive, 0).result, archive_result::damaged);
        // The recorded size and the reader's own small buffers, never room for the rest.
        EXPECT_LE(largest_array_allocation, std::max<size_t>(recorded + 1, 64 * 1024));
    }
}

namespace {

// An archive in memory that tells which of its bytes were read.
class watched_source : public core::archive_source {
public:
    explicit watched_source(const std::vector<uint8_t>& bytes) : memory(bytes.data(), bytes.size()) {}
    uint64_t size() const override { return memory.size(); }
    bool read(uint64_t offset, uint8_t* destination, uint32_t length) override {
        // Noted before the check for failure, so a read that is refused counts as an attempt to
        // touch its bytes.
        reads.push_back({offset, length});
        // Compares the end of the read, so one that starts before fail_from and crosses it fails
        // as a whole. With fail_from at 100, ten bytes from 90 succeed and eleven fail.
        if (offset + length > fail_from) return false;
        return memory.read(offset, destination, length);
    }
    // True when a read touched a byte from begin up to end.
    bool touched(uint64_t begin, uint64_t end) const {
        for (auto& r : reads) {
            // Both ranges exclude their end. A read of five bytes at 10 touches 14 to 20 but not
            // 15 to 20, since 10 + 5 is not greater than 15.
            if (r.first < end && r.first + r.second > begin) return true;
        }
        return false;
    }
    uint64_t total() const {
        uint64_t sum = 0;
        // Bytes read twice count twice, so the sum measures the work done and not the part of the
        // file covered.
        for (auto& r : reads) sum += r.second;
        return sum;
    }
    std::vector<std::pair<uint64_t, uint32_t>> reads;
    uint64_t fail_from = UINT64_MAX;  // reads of any byte from here on fail

private:
    core::archive_memory memory;
};

}  // namespace

TEST(ZipArchive, ReadsOnlyTheDirectoryAndTheEntryItExtracts) {
    // A large entry, the ROM, then more than the end record's search reads.
    auto noise = [](size_t length) {
        std::vector<uint8_t> bytes(length);
        // Multiplying by a large odd number and keeping bits 24 to 31 gives scattered bytes that
        // are the same on each run.
        for (size_t i = 0; i < length; i++) bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
        return bytes;
    };
    auto rom = rom_bytes(30000, 13);
    // The order matters. The 100,000 bytes of the last entry are more than the search for the end
    // record covers, so that search does not reach the ROM, and the 4 MiB in front would show in
    // the log if they were skipped by reading.
    zip_made zip = make_zip({zip_file("movie.bin", noise(4u << 20), 0), zip_file(rom_name, rom),
                             zip_file("extra.bin", noise(100000), 0)});
    watched_source source(zip.bytes);
    zip_archive archive;
    ASSERT_EQ(archive.open(source, "rom.zip"), archive_result::ok);
    ASSERT_EQ(archive.count(), 3u);
    // The end record's search reads the last 64 KiB, then the directory.
    EXPECT_FALSE(source.touched(0, zip.local[2]));
    // 64 KiB for the search leaves 6 KiB for the directory, plenty for three short records.
    EXPECT_LT(source.total(), 70u * 1024);
    extracted got = extract(archive, 1);
    ASSERT_EQ(got.result, archive_result::ok);
    EXPECT_EQ(got.bytes, rom);
    EXPECT_FALSE(source.touched(0, zip.local[1])) << "the large entry was read";
    // The last 70,000 bytes are left out because opening has read there. About 30,000 bytes of the
    // last entry remain in the range, and the extraction must not have run on into them.
    EXPECT_FALSE(source.touched(zip.local[2], zip.bytes.size() - 70000)) << "the entry after it was read";
}

TEST(ZipArchive, ASourceThatFailsIsUnreadable) {
    zip_made zip =
        make_zip({zip_file(rom_name, rom_bytes(3000, 14)), zip_file("b.gba", rom_bytes(10, 1), 0)});
    watched_source failing(zip.bytes);
    // Every read that asks for at least one byte now fails, so the search for the end record
    // already does.
    failing.fail_from = 0;
    zip_archive archive;
    EXPECT_EQ(archive.open(failing, "rom.zip"), archive_result::unreadable);
    EXPECT_EQ(archive.count(), 0u);
    // Opened, then failing at an entry's local header or at its data.
    for (uint32_t entry : {0u, 1u}) {
        for (bool at_data : {false, true}) {
            watched_source source(zip.bytes);
            ASSERT_EQ(archive.open(source, "rom.zip"), archive_result::ok);
            // Set after open(), which needs the source to work. The first place makes the local
            // header unreadable; the second, 30 bytes and the name further on, leaves it readable
            // and fails at the data. The names are ASCII, so their decoded length equals the
            // stored one.
            source.fail_from = zip.local[entry] + (at_data ? 30 + strlen(archive.entry(entry).name) : 0);
            EXPECT_EQ(extract(archive, entry).result, archive_result::unreadable) << entry << " " << at_data;
        }
    }
}

TEST(ZipArchive, ArchivesBehindAProgramOpenWhetherTheirOffsetsCountItOrNot) {
    auto rom = rom_bytes(5000, 15);
    // At 70,000 bytes the program is longer than 64 KiB, and its first two bytes are no .zip
    // signature, so the start of the file gives no hint that an archive follows.
    std::vector<uint8_t> program(70000, 0);
    program[0] = 'M';
    program[1] = 'Z';
    // Uncounted, all recorded offsets are 70,000 too small for the file as it is; counted, they
    // are right as they stand. The reader has to tell the two apart without being told.
    for (bool counted : {false, true}) {
        SCOPED_TRACE(counted ? "offsets count the program" : "offsets count from the archive");
        zip_made zip = make_zip({zip_file("readme.txt", readme()), zip_file(rom_name, rom)});
        if (counted) {
            // What zip -A makes of it: every offset moved past the program.
            for (size_t central : zip.central)
                put32(zip.bytes, central + 42, get32(zip.bytes, central + 42) + program.size());
            // The directory's own offset has to move with those of the entries, or the archive
            // would contradict itself.
            put32(zip.bytes, zip.end + 16, get32(zip.bytes, zip.end + 16) + program.size());
        }
        std::vector<uint8_t> bytes = program;
        bytes.insert(bytes.end(), zip.bytes.begin(), zip.bytes.end());
        zip_archive archive;
        ASSERT_EQ(open_bytes(archive, bytes), archive_result::ok);
        EXPECT_EQ(names_of(archive), (std::vector<std::string>{"readme.txt", rom_name}));
        EXPECT_EQ(extract(archive, 1).bytes, rom);
        // Extracted after the later entry, so the reader has to find its way back to an earlier
        // place.
        EXPECT_EQ(extract(archive, 0).bytes, readme());
    }
}

TEST(ZipArchive, AnyChangedByteIsRefusedOrReadsTheSameData) {
    auto rom = rom_bytes(400, 9);
    zip_made zip = make_zip({zip_file(rom_name, rom), zip_file("readme.txt", readme(), 0)}, "zc");
    for (size_t at = 0; at < zip.bytes.size(); at++) {
        // The lowest bit, the highest bit and all eight: a slight change, a large one in
        // magnitude, and a complete inversion.
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            auto bytes = zip.bytes;
            bytes[at] ^= flip;
            zip_archive archive;
            // A refusal when opening is a good outcome. What must not happen is an extraction that
            // reports ok and gives other data.
            if (open_bytes(archive, bytes) != archive_result::ok) continue;
            for (uint32_t i = 0; i < archive.count(); i++) {
                extracted got = extract(archive, i);
                if (got.result == archive_result::ok) {
                    // Names are not compared, nor is the result required to be a failure, because
                    // some header bytes have no bearing on the data.
                    EXPECT_TRUE(got.bytes == (i == 0 ? rom : readme()))
                        << "byte " << at << " ^ " << int(flip);
                }
            }
        }
    }
    // Cut anywhere, the archive has no end record any more: a file cut short once it
    // holds its first record's signature.
    for (size_t length = 0; length < zip.bytes.size(); length++) {
        zip_archive archive;
        EXPECT_EQ(open_bytes(archive, zip.bytes, length),
                  length < 4 ? archive_result::damaged : archive_result::truncated)
            << length;
    }
}

TEST(ZipArchive, OpeningAgainForgetsTheFirstArchive) {
    zip_made first =
        make_zip({zip_file("first.gba", rom_bytes(10, 1)), zip_file("second.gba", rom_bytes(10, 2))});
    zip_made other = make_zip({zip_file("other.gba", rom_bytes(20, 3))});
    zip_archive archive;
    ASSERT_EQ(open_bytes(archive, first.bytes), archive_result::ok);
    ASSERT_EQ(open_bytes(archive, other.bytes), archive_result::ok);
    EXPECT_EQ(names_of(archive), std::vector<std::string>{"other.gba"});
    EXPECT_EQ(extract(archive, 0).bytes, rom_bytes(20, 3));
    // Ten bytes hold the first entry's signature but no end record. The failed open must also drop
    // the entry of the archive opened before, which the next line checks.
    EXPECT_EQ(open_bytes(archive, first.bytes, 10), archive_result::truncated);
    EXPECT_EQ(archive.count(), 0u);
    // No bytes at all are damaged, not truncated, since there is no signature to show that a .zip
    // was begun.
    EXPECT_EQ(open_bytes(archive, {}), archive_result::damaged);
}

namespace {

// A .zip archive made up as it is read, never held: count central records of one shape
// (a stored empty entry whose name is name_length bytes of name_byte, with extra_length
// bytes of padding after it), then directory_slack bytes more, then the end record,
// which says the directory holds all of it.
class made_up_directory : public core::archive_source {
public:
    made_up_directory(uint16_t count, uint32_t name_length, uint8_t name_byte, uint32_t extra_length,
                      uint64_t directory_slack)
        : count(count),
          name_length(name_length),
          name_byte(name_byte),
          extra_length(extra_length),
          record_size(46 + name_length + extra_length),
          directory_size(uint64_t{count} * record_size + directory_slack) {
        // The end record is held as real bytes. Its directory offset is 0, because the made-up
        // directory starts the file, and the comment length is 0, so nothing follows the record.
        append32(end, 0x06054B50);
        append16(end, 0);
        append16(end, 0);
        append16(end, count);
        append16(end, count);
        // The field has 32 bits. The largest directory used here, 30,000 records of 65,581 bytes,
        // is 1,967,430,000 bytes and fits.
        append32(end, static_cast<uint32_t>(directory_size));
        append32(end, 0);
        append16(end, 0);
        std::vector<uint8_t> name(name_length, name_byte);
        append32(fixed, 0x02014B50);
        // The bytes left at zero describe a stored entry with no data and a header offset of 0.
        // There is no local header at that place, so these entries can be listed but not
        // extracted.
        fixed.resize(46);
        put16(fixed, 28, name_length);
        put16(fixed, 30, extra_length);
    }
    uint64_t size() const override { return directory_size + end.size(); }
    bool read(uint64_t offset, uint8_t* destination, uint32_t length) override {
        // Written as a subtraction so that a large offset cannot overflow the sum; the first test
        // makes sure that size() - offset does not wrap.
        if (offset > size() || length > size() - offset) return false;
        // Counts the bytes handed out, repeated reads included, which is what the limits on
        // reading are checked against.
        bytes_read += length;
        for (uint32_t i = 0; i < length; i++) destination[i] = at(offset + i);
        return true;
    }
    uint64_t bytes_read = 0;

private:
    // Works out one byte from its position: first the end record, then the slack, then the records
    // by remainder. With 100-byte names and no extra data a record has 146 bytes, so offset 192
    // gives 192 % 146 = 46, the first name byte of the second record.
    uint8_t at(uint64_t offset) const {
        if (offset >= directory_size) return end[offset - directory_size];
        if (offset >= uint64_t{count} * record_size) return 0;
        uint64_t within = offset % record_size;
        if (within < 46) return fixed[within];
        // Past the name lies the extra data, all zeros.
        return within < 46 + name_length ? name_byte : 0;
    }

    uint16_t count;
    uint32_t name_length;
    uint8_t name_byte;
    uint32_t extra_length;
    // Must stay declared before directory_size, which is computed from it: members are initialised
    // in the order of their declaration.
    uint64_t record_size;
    uint64_t directory_size;
    std::vector<uint8_t> fixed, end;
};

}  // namespace

TEST(ZipArchive, ADirectoryCostsWhatItsRecordsNeedNeverWhatItClaims) {
    const struct {
        const char* what;
        // Goes into the 16-bit counts of the end record, where 65,535 is the zip64 marker. 65,534
        // is therefore the highest usable value.
        uint16_t count;
        uint32_t name_length;
        uint8_t name_byte;
        uint32_t extra_length;
        uint64_t slack;
        archive_result expected;
        // Set just above what the records need: 2048 records of 65,591 bytes are 134,330,368
        // bytes, under the 136,314,880 allowed. For the names that would take gigabytes, 8 MiB
        // cover about 127 of the 30,000 records, so the reader has to give up early.
        uint64_t most_read;  // bytes of the source read at most
    } cases[] = {
        {"one record in a directory said to be a gigabyte", 1, 10, 'a', 0, 1ull << 30, archive_result::ok,
         1u << 20},
        {"records whose extra fields take 128 MiB", 2048, 10, 'a', 65535, 0, archive_result::ok, 130u << 20},
        // The most a directory without zip64 lists.
        {"65,534 entries of honest names", 65534, 100, 'a', 0, 0, archive_result::ok, 10u << 20},
        // Each name byte becomes two in UTF-8: 3.9 GB of names from 2 GB of records.
        {"names that would take gigabytes", 30000, 65535, 0x80, 0, 0, archive_result::unsupported, 8u << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        made_up_directory source(c.count, c.name_length, c.name_byte, c.extra_length, c.slack);
        zip_archive archive;
        largest_array_allocation = 0;
        EXPECT_EQ(archive.open(source, "big.zip"), c.expected);
        // Holds for the refused directory as well: no single block may exceed the limit on names,
        // whatever the end record claims.
        EXPECT_LE(largest_array_allocation, size_t{core::largest_zip_names});
        EXPECT_LE(source.bytes_read, c.most_read);
        if (c.expected != archive_result::ok) {
            EXPECT_EQ(archive.count(), 0u);
            continue;
        }
        ASSERT_EQ(archive.count(), c.count);
        // The first and the last entry, which are the same one when the count is 1. A slip in
        // stepping from record to record would add up and show in the last.
        for (uint32_t i : {0u, c.count - 1u}) {
            EXPECT_EQ(std::string(archive.entry(i).name),
                      std::string(c.name_length, static_cast<char>(c.name_byte)));
            EXPECT_EQ(archive.entry(i).recorded.size, 0u);
        }
    }
}
