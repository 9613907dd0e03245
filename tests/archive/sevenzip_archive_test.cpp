// The .7z reader on archives made by Debian's 7-Zip at build time (make_archives in
// tests/archive/sevenzip_archive/, into ZARVONA_SEVENZIP_ARCHIVES, beside the files they
// pack), damaged byte by byte here, and on headers this test writes itself to claim
// what 7-Zip never would.

#include "archive/sevenzip_archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "tests/support/sevenzip_archives.h"

using core::sevenzip_archive;
using core::sevenzip_result;

namespace {

using bytes = std::vector<uint8_t>;

uint32_t crc_of(const bytes& data) {
    return static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// Opens archive on bytes, which must outlive it; every source made here stays until the
// test program ends.
sevenzip_result open_bytes(sevenzip_archive& archive, const bytes& data) {
    static std::deque<core::archive_memory> sources;
    sources.emplace_back(data.data(), data.size());
    return archive.open(sources.back());
}

// Keeps what it is given, in rooms of an odd size so that pieces never line up with the
// reader's own; or only counts them past keep_limit bytes.
class collecting_sink : public core::archive_sink {
public:
    explicit collecting_sink(uint64_t decline_after = UINT64_MAX) : decline_after(decline_after) {}
    uint8_t* room(uint32_t* length) override {
        if (given >= decline_after) return nullptr;
        *length = sizeof piece;
        return piece;
    }
    void filled(uint32_t length) override {
        kept.insert(kept.end(), piece, piece + length);
        given += length;
    }
    bytes kept;
    uint64_t given = 0;

private:
    uint64_t decline_after;
    uint8_t piece[7777];
};

struct extracted {
    sevenzip_result result;
    bytes data;
};

extracted extract(sevenzip_archive& archive, uint32_t index) {
    collecting_sink sink;
    sevenzip_result result = archive.extract(index, sink);
    return {result, sink.kept};
}

int32_t find(const sevenzip_archive& archive, const std::string& name) {
    for (uint32_t i = 0; i < archive.count(); i++) {
        if (archive.entry(i).name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

const char* const rom_name = "ZARVONA (Japan).gba";
const char* const japanese = "\xE3\x82\xBC\xE3\x83\xAB\xE3\x83\x9C\xE3\x83\x8A (Japan).gba";

// 7-Zip's numbers, for headers written here.
void number(bytes& out, uint64_t value) {
    int extra = 0;
    while (extra < 8 && value >= (uint64_t{1} << (7 * (extra + 1)))) extra++;
    uint8_t first = static_cast<uint8_t>(0xFF00 >> extra);
    if (extra < 8) first |= static_cast<uint8_t>(value >> (8 * extra));
    out.push_back(first);
    for (int i = 0; i < extra; i++) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put32(bytes& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// An archive of packed bytes and a header, with a start header whose checksums fit.
bytes archive_of(const bytes& packed, const bytes& header) {
    bytes out = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
    out.resize(32, 0);
    uint64_t offset = packed.size(), size = header.size();
    for (int i = 0; i < 8; i++) {
        out[12 + i] = static_cast<uint8_t>(offset >> (8 * i));
        out[20 + i] = static_cast<uint8_t>(size >> (8 * i));
    }
    put32(out, 28, crc_of(header));
    put32(out, 8, static_cast<uint32_t>(crc32(0, out.data() + 12, 20)));
    out.insert(out.end(), packed.begin(), packed.end());
    out.insert(out.end(), header.begin(), header.end());
    return out;
}

// A header for one stored file of packed_size bytes that claims to hold size bytes,
// with the folder record given (Copy by default) and the number of files given.
bytes stored_header(uint64_t packed_size, uint64_t size, uint64_t files = 1,
                    const bytes& folder = {1, 0x01, 0x00}) {
    bytes h = {0x01, 0x04, 0x06};
    number(h, 0);  // packed data right after the start header
    number(h, 1);
    h.push_back(0x09);
    number(h, packed_size);
    h.insert(h.end(), {0x00, 0x07, 0x0B});
    number(h, 1);
    h.push_back(0);
    h.insert(h.end(), folder.begin(), folder.end());
    h.push_back(0x0C);
    number(h, size);
    h.insert(h.end(), {0x00, 0x00});  // the unpack info ends, and the streams info
    h.push_back(0x05);
    number(h, files);
    h.push_back(0x11);
    number(h, 1 + 6);
    h.insert(h.end(), {0, 'a', 0, '.', 0, 0, 0});
    h.insert(h.end(), {0x00, 0x00});
    return h;
}

}  // namespace

TEST(SevenZipArchive, ExtractsEveryMethodAndFilterExactly) {
    const bytes rom = sevenzip_content(rom_name), readme = sevenzip_content("readme.txt");
    struct {
        const char* archive;
        sevenzip_result result;  // of both entries
        uint32_t blocks;
    } cases[] = {
        {"copy.7z", sevenzip_result::ok, 2},  // stored data is never solid
        {"lzma.7z", sevenzip_result::ok, 1},          {"lzma2.7z", sevenzip_result::ok, 1},
        {"ppmd.7z", sevenzip_result::ok, 1},          {"deflate.7z", sevenzip_result::ok, 1},
        {"bcj.7z", sevenzip_result::ok, 1},           {"bcj2.7z", sevenzip_result::ok, 1},
        {"arm.7z", sevenzip_result::ok, 1},           {"armt.7z", sevenzip_result::ok, 1},
        {"arm64.7z", sevenzip_result::ok, 1},         {"delta.7z", sevenzip_result::ok, 1},
        {"plain_headers.7z", sevenzip_result::ok, 1}, {"not_solid.7z", sevenzip_result::ok, 2},
        {"bzip2.7z", sevenzip_result::method, 1},     {"deflate64.7z", sevenzip_result::method, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const bytes data = sevenzip_archive_file(c.archive);
        sevenzip_archive archive;
        ASSERT_EQ(open_bytes(archive, data), sevenzip_result::ok);
        ASSERT_EQ(archive.count(), 2u);
        // Read from the back, so that a solid block starts again for the first entry.
        for (uint32_t i = 2; i-- > 0;) {
            const core::sevenzip_entry& e = archive.entry(i);
            const bytes& expected = std::string(e.name) == rom_name ? rom : readme;
            EXPECT_TRUE(std::string(e.name) == rom_name || std::string(e.name) == "readme.txt") << e.name;
            EXPECT_EQ(e.size, expected.size());
            EXPECT_TRUE(e.has_crc);
            EXPECT_EQ(e.crc32, crc_of(expected));
            EXPECT_FALSE(e.folder);
            EXPECT_LT(e.block, c.blocks);
            EXPECT_EQ(e.refusal, c.result);
            extracted got = extract(archive, i);
            EXPECT_EQ(got.result, c.result);
            if (c.result == sevenzip_result::ok) {
                EXPECT_TRUE(got.data == expected);
            } else {
                EXPECT_TRUE(got.data.empty());
            }
        }
        EXPECT_EQ(archive.entry(0).block == archive.entry(1).block, c.blocks == 1);
        EXPECT_EQ(extract(archive, 2).result, sevenzip_result::no_entry);
        EXPECT_STREQ(archive.entry(2).name, "");
    }
}

TEST(SevenZipArchive, SkipsTheEntriesBeforeTheWantedOneInASolidBlock) {
    const bytes data = sevenzip_archive_file("many.7z");
    sevenzip_archive archive;
    ASSERT_EQ(open_bytes(archive, data), sevenzip_result::ok);
    ASSERT_EQ(archive.count(), 42u);  // the folder and its 41 files
    int32_t rom = find(archive, std::string("many/20 ") + rom_name);
    int32_t next = find(archive, "many/20.sav"), earlier = find(archive, "many/03.sav");
    ASSERT_GE(rom, 0);
    ASSERT_GE(next, 0);
    ASSERT_GE(earlier, 0);
    EXPECT_TRUE(archive.entry(find(archive, "many/")).folder);
    const core::sevenzip_entry& e = archive.entry(rom);
    EXPECT_GT(e.block_offset, 40000u);
    EXPECT_EQ(archive.entry(next).block, e.block);
    EXPECT_EQ(archive.entry(next).block_offset, e.block_offset + e.size);

    extracted got = extract(archive, rom);
    ASSERT_EQ(got.result, sevenzip_result::ok);
    EXPECT_TRUE(got.data == sevenzip_content(std::string("many/20 ") + rom_name));
    // The entries before it decoded once, and nothing after it.
    EXPECT_EQ(archive.bytes_decoded(), e.block_offset + e.size);
    // The next entry carries on where it ended; an earlier one starts the block again.
    got = extract(archive, next);
    EXPECT_EQ(got.result, sevenzip_result::ok);
    EXPECT_TRUE(got.data == sevenzip_content("many/20.sav"));
    EXPECT_EQ(archive.bytes_decoded(), e.block_offset + e.size + archive.entry(next).size);
    uint64_t before = archive.bytes_decoded();
    got = extract(archive, earlier);
    EXPECT_EQ(got.result, sevenzip_result::ok);
    EXPECT_TRUE(got.data == sevenzip_content("many/03.sav"));
    EXPECT_EQ(archive.bytes_decoded() - before,
              archive.entry(earlier).block_offset + archive.entry(earlier).size);

    // A sink that declines ends the entry; the next extract of it starts afresh.
    collecting_sink declining(10000);
    EXPECT_EQ(archive.extract(rom, declining), sevenzip_result::declined);
    got = extract(archive, rom);
    EXPECT_EQ(got.result, sevenzip_result::ok);
    EXPECT_TRUE(got.data == sevenzip_content(std::string("many/20 ") + rom_name));
}

TEST(SevenZipArchive, ListsUnicodeNamesFoldersAndEmptyFiles) {
    const bytes data = sevenzip_archive_file("unicode.7z");
    sevenzip_archive archive;
    ASSERT_EQ(open_bytes(archive, data), sevenzip_result::ok);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < archive.count(); i++) names.push_back(archive.entry(i).name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"empty.txt", "roms/", "roms/saves/", japanese}));

    const core::sevenzip_entry& rom = archive.entry(find(archive, japanese));
    EXPECT_FALSE(rom.folder);
    EXPECT_EQ(extract(archive, find(archive, japanese)).data, sevenzip_content(japanese));
    const core::sevenzip_entry& empty = archive.entry(find(archive, "empty.txt"));
    EXPECT_FALSE(empty.folder);
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(empty.block, core::sevenzip_no_block);
    extracted got = extract(archive, find(archive, "empty.txt"));
    EXPECT_EQ(got.result, sevenzip_result::ok);
    EXPECT_TRUE(got.data.empty());
    EXPECT_TRUE(archive.entry(find(archive, "roms/saves/")).folder);
    EXPECT_EQ(extract(archive, find(archive, "roms/")).result, sevenzip_result::no_entry);
}

TEST(SevenZipArchive, RefusesEncryptedDataAndHeaders) {
    const bytes data = sevenzip_archive_file("encrypted_data.7z");
    sevenzip_archive archive;
    ASSERT_EQ(open_bytes(archive, data), sevenzip_result::ok);
    ASSERT_EQ(archive.count(), 2u);
    for (uint32_t i = 0; i < 2; i++) {
        EXPECT_EQ(archive.entry(i).refusal, sevenzip_result::encrypted);
        extracted got = extract(archive, i);
        EXPECT_EQ(got.result, sevenzip_result::encrypted);
        EXPECT_TRUE(got.data.empty());
    }
    EXPECT_EQ(archive.bytes_decoded(), 0u);
    EXPECT_TRUE(core::sevenzip_unsupported(sevenzip_result::encrypted));

    const bytes hidden = sevenzip_archive_file("encrypted_headers.7z");
    EXPECT_EQ(open_bytes(archive, hidden), sevenzip_result::encrypted);
    EXPECT_EQ(archive.count(), 0u);
}

TEST(SevenZipArchive, TellsSplitAndCutArchivesFromDamagedOnes) {
    sevenzip_archive archive;
    const bytes first = sevenzip_archive_file("split.7z.001");
    EXPECT_EQ(open_bytes(archive, first), sevenzip_result::truncated);
    EXPECT_EQ(archive.count(), 0u);

    const bytes whole = sevenzip_archive_file("lzma2.7z");
    for (size_t length : {whole.size() - 1, whole.size() / 2, size_t{33}, size_t{32}}) {
        SCOPED_TRACE(length);
        const bytes cut(whole.begin(), whole.begin() + length);
        EXPECT_EQ(open_bytes(archive, cut), sevenzip_result::truncated);
    }
    for (size_t length : {size_t{31}, size_t{6}, size_t{0}}) {
        const bytes cut(whole.begin(), whole.begin() + length);
        EXPECT_EQ(open_bytes(archive, cut), sevenzip_result::damaged);
    }

    struct {
        const char* name;
        bool volume;
    } names[] = {
        {"ZARVONA (Japan).7z.001", true},
        {"roms/ZARVONA.7Z.002", true},
        {"a.7z.1", true},
        {"ZARVONA (Japan).7z", false},
        {"ZARVONA.001", false},
        {"a.7z.", false},
        {".7z.001", true},
        {"7z.001", false},
        {"a.zip.001", false},
    };
    for (const auto& n : names) EXPECT_EQ(core::sevenzip_volume_name(n.name), n.volume) << n.name;
}

TEST(SevenZipArchive, FindsDamageInEveryPart) {
    struct {
        const char* archive;
        size_t at;  // from the end when negative in spirit: see from_end
        bool from_end;
        uint8_t change;
        bool opens;  // the damage is found only in the data
    } cases[] = {
        {"lzma2.7z", 0, false, 0x01, false},   // the signature
        {"lzma2.7z", 6, false, 0x01, false},   // the major version
        {"lzma2.7z", 9, false, 0x01, false},   // the start header's CRC
        {"lzma2.7z", 13, false, 0x01, false},  // where the headers are
        {"lzma2.7z", 22, false, 0x01, false},  // how long they are
        {"lzma2.7z", 30, false, 0x01, false},  // their CRC
        {"lzma2.7z", 3, true, 0x01, false},    // the (packed) headers themselves
        {"plain_headers.7z", 20, true, 0x40, false},
        {"copy.7z", 5000, false, 0x01, true},   // stored data: the CRC finds it
        {"lzma2.7z", 5000, false, 0x01, true},  // packed data
        {"ppmd.7z", 5000, false, 0x01, true},
        {"bcj2.7z", 5000, false, 0x01, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + " at " + std::to_string(c.at) +
                     (c.from_end ? " from the end" : ""));
        bytes data = sevenzip_archive_file(c.archive);
        data[c.from_end ? data.size() - c.at : c.at] ^= c.change;
        sevenzip_archive archive;
        sevenzip_result opened = open_bytes(archive, data);
        if (!c.opens) {
            EXPECT_EQ(opened, sevenzip_result::damaged);
            EXPECT_EQ(archive.count(), 0u);
            continue;
        }
        ASSERT_EQ(opened, sevenzip_result::ok);
        int32_t rom = find(archive, rom_name);
        ASSERT_GE(rom, 0);
        EXPECT_EQ(extract(archive, rom).result, sevenzip_result::damaged);
    }
}

TEST(SevenZipArchive, AnswersBombsAndHugeClaimsFromTheRecordedSizes) {
    // 3 GiB of zeros in less than a megabyte: refused before a byte is decoded.
    const bytes zeros = sevenzip_archive_file("zeros.7z");
    sevenzip_archive archive;
    ASSERT_EQ(open_bytes(archive, zeros), sevenzip_result::ok);
    ASSERT_EQ(archive.count(), 1u);
    EXPECT_EQ(archive.entry(0).size, uint64_t{3} << 30);
    EXPECT_EQ(archive.entry(0).refusal, sevenzip_result::too_large);
    EXPECT_EQ(extract(archive, 0).result, sevenzip_result::too_large);
    EXPECT_EQ(archive.bytes_decoded(), 0u);
    EXPECT_LT(archive.bytes_read(), 4096u);  // the headers only

    // A model larger than the bound: refused before it is taken.
    const bytes model = sevenzip_archive_file("dictionary.7z");
    ASSERT_EQ(open_bytes(archive, model), sevenzip_result::ok);
    EXPECT_EQ(archive.entry(0).refusal, sevenzip_result::dictionary);
    EXPECT_EQ(extract(archive, 0).result, sevenzip_result::dictionary);
    EXPECT_EQ(archive.bytes_decoded(), 0u);

    // Headers that claim what no archive holds.
    const bytes ten(10, 0x55);
    struct {
        const char* what;
        bytes archive;
        sevenzip_result opened;
        sevenzip_result extracted;
    } cases[] = {
        {"a terabyte in ten bytes", archive_of(ten, stored_header(10, uint64_t{1} << 40)),
         sevenzip_result::ok, sevenzip_result::too_large},
        {"a hundred bytes in ten", archive_of(ten, stored_header(10, 100)), sevenzip_result::ok,
         sevenzip_result::damaged},
        {"ten bytes as they are", archive_of(ten, stored_header(10, 10)), sevenzip_result::ok,
         sevenzip_result::ok},
        {"packed data past the headers", archive_of(ten, stored_header(uint64_t{1} << 40, 10)),
         sevenzip_result::damaged, sevenzip_result::no_entry},
        {"2^40 files", archive_of(ten, stored_header(10, 10, uint64_t{1} << 40)), sevenzip_result::damaged,
         sevenzip_result::no_entry},
        {"no coder", archive_of(ten, stored_header(10, 10, 1, {0})), sevenzip_result::damaged,
         sevenzip_result::no_entry},
        {"an unknown method", archive_of(ten, stored_header(10, 10, 1, {1, 0x03, 0x7F, 0x7F, 0x7F})),
         sevenzip_result::ok, sevenzip_result::method},
        // Two coders, each feeding the other and neither the block.
        {"coders in a loop",
         archive_of(ten, stored_header(10, 10, 1, {2, 0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00})),
         sevenzip_result::damaged, sevenzip_result::no_entry},
        {"headers of 3 MiB", archive_of(ten, bytes(3 << 20, 0x01)), sevenzip_result::too_large,
         sevenzip_result::no_entry},
        {"a dictionary of 4 GiB for ten bytes",
         archive_of(ten, stored_header(10, 10, 1, {1, 0x21, 0x21, 0x01, 40})), sevenzip_result::ok,
         sevenzip_result::damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(open_bytes(archive, c.archive), c.opened);
        extracted got = extract(archive, 0);
        EXPECT_EQ(got.result, c.extracted);
        if (c.extracted == sevenzip_result::ok) {
            EXPECT_TRUE(got.data == ten);
        }
        EXPECT_LE(archive.bytes_decoded(), 10u);
    }
}

TEST(SevenZipArchive, DecodesALargeSolidBlockWithinItsDictionary) {
    const bytes data = sevenzip_archive_file("big.7z");
    sevenzip_archive archive;
    ASSERT_EQ(open_bytes(archive, data), sevenzip_result::ok);
    ASSERT_EQ(archive.count(), 200u);
    int32_t rom = find(archive, std::string("zz ") + rom_name);
    ASSERT_GE(rom, 0);
    EXPECT_EQ(archive.entry(rom).block_offset, uint64_t{199} << 20);
#if ZARVONA_MEASURES_MEMORY
    collecting_sink sink;
    sink.kept.reserve(1 << 20);  // the sink's own block, taken before measuring
    memory_peak peak;
    peak.start();
    sevenzip_result result = archive.extract(rom, sink);
    // What the extract takes beyond what it gives back is the dictionary, a few buffers
    // and no more: at most a mebibyte beside 64 MiB.
    size_t taken = peak.stop();
    EXPECT_GE(taken, core::largest_sevenzip_memory);
    EXPECT_LE(taken, core::largest_sevenzip_memory + (1 << 20));
    printf("peak memory of the extract: %zu bytes\n", taken);
#else
    collecting_sink sink;
    sevenzip_result result = archive.extract(rom, sink);
#endif
    EXPECT_EQ(result, sevenzip_result::ok);
    EXPECT_TRUE(sink.kept == sevenzip_content(std::string("big ") + rom_name));
    EXPECT_EQ(archive.bytes_decoded(), uint64_t{200} << 20);
}

TEST(SevenZipArchive, ReportsASourceThatFails) {
    // Reads that touch the bytes from `from` to `to` fail.
    class failing_source : public core::archive_source {
    public:
        failing_source(const bytes& data, uint64_t from, uint64_t to) : data(data), from(from), to(to) {}
        uint64_t size() const override { return data.size(); }
        bool read(uint64_t offset, uint8_t* destination, uint32_t length) override {
            if ((offset < to && offset + length > from) || offset + length > data.size()) return false;
            memcpy(destination, data.data() + offset, length);
            return true;
        }

    private:
        const bytes& data;
        uint64_t from, to;
    };
    const bytes data = sevenzip_archive_file("lzma2.7z");
    sevenzip_archive archive;
    failing_source start(data, 16, 17);
    EXPECT_EQ(archive.open(start), sevenzip_result::unreadable);
    failing_source headers(data, data.size() - 10, data.size());
    EXPECT_EQ(archive.open(headers), sevenzip_result::unreadable);
    // The headers lie at the end and read; the packed data does not.
    failing_source packed(data, 5000, 5001);
    ASSERT_EQ(archive.open(packed), sevenzip_result::ok);
    EXPECT_EQ(extract(archive, static_cast<uint32_t>(find(archive, rom_name))).result,
              sevenzip_result::unreadable);
}

// The reader behind the interface of every archive kind: entries in its terms, each with
// data of its own, and the failures in its words.
TEST(SevenZipReader, EntriesAndFailuresInTheInterfacesTerms) {
    const bytes many = sevenzip_archive_file("many.7z");
    core::archive_memory source(many.data(), many.size());
    core::sevenzip_reader reader;
    ASSERT_EQ(reader.open(source, "many.7z"), core::archive_result::ok);
    sevenzip_archive direct;
    ASSERT_EQ(open_bytes(direct, many), sevenzip_result::ok);
    ASSERT_EQ(reader.count(), direct.count());
    std::vector<uint64_t> places;
    for (uint32_t i = 0; i < reader.count(); i++) {
        SCOPED_TRACE(i);
        const core::archive_entry e = reader.entry(i);
        EXPECT_STREQ(e.name, direct.entry(i).name);
        EXPECT_EQ(e.recorded.size, direct.entry(i).size);
        EXPECT_EQ(e.recorded.crc32, direct.entry(i).crc32);
        EXPECT_TRUE(e.recorded.size_known);
        EXPECT_EQ(e.recorded.crc_known, direct.entry(i).has_crc);
        places.push_back(e.data_at);
    }
    // Entries of one solid block are different data, whatever their sizes.
    std::sort(places.begin(), places.end());
    EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end());
    const uint32_t rom = static_cast<uint32_t>(find(direct, std::string("many/20 ") + rom_name));
    collecting_sink sink;
    EXPECT_EQ(reader.extract(rom, sink), core::archive_result::ok);
    EXPECT_TRUE(sink.kept == sevenzip_content(std::string("many/20 ") + rom_name));
    EXPECT_EQ(reader.bytes_decoded(), direct.entry(rom).block_offset + direct.entry(rom).size);

    const struct {
        const char* file;
        core::archive_result opened, extracted;
    } cases[] = {
        {"encrypted_data.7z", core::archive_result::ok, core::archive_result::encrypted},
        {"encrypted_headers.7z", core::archive_result::encrypted, core::archive_result::ok},
        {"bzip2.7z", core::archive_result::ok, core::archive_result::unsupported},
        {"dictionary.7z", core::archive_result::ok, core::archive_result::unsupported},
        {"zeros.7z", core::archive_result::ok, core::archive_result::too_large},
        {"split.7z.001", core::archive_result::truncated, core::archive_result::ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const bytes data = sevenzip_archive_file(c.file);
        core::archive_memory bytes_source(data.data(), data.size());
        core::sevenzip_reader r;
        ASSERT_EQ(r.open(bytes_source, "rom.7z"), c.opened);
        if (c.opened != core::archive_result::ok) continue;
        collecting_sink s;
        EXPECT_EQ(r.extract(0, s), c.extracted);
    }
    // 3 GiB recorded: a size the interface holds, larger than any file here.
    const bytes zeros = sevenzip_archive_file("zeros.7z");
    core::archive_memory zeros_source(zeros.data(), zeros.size());
    ASSERT_EQ(reader.open(zeros_source, "zeros.7z"), core::archive_result::ok);
    EXPECT_EQ(reader.entry(0).recorded.size, uint64_t{3} << 30);
}
