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

using core::archive_result;
using core::sevenzip_reader;

namespace {

using bytes = std::vector<uint8_t>;

uint32_t crc_of(const bytes& data) {
    return static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// Opens archive on bytes, which must outlive it; every source made here stays until the
// test program ends.
archive_result open_bytes(sevenzip_reader& archive, const bytes& data) {
    static std::deque<core::archive_memory> sources;
    sources.emplace_back(data.data(), data.size());
    return archive.open(sources.back(), "");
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
    archive_result result;
    bytes data;
};

extracted extract(sevenzip_reader& archive, uint32_t index) {
    collecting_sink sink;
    archive_result result = archive.extract(index, sink);
    return {result, sink.kept};
}

int32_t find(const sevenzip_reader& archive, const std::string& name) {
    for (uint32_t i = 0; i < archive.count(); i++) {
        if (archive.entry(i).name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

bool folder(const core::archive_entry& e) {
    size_t length = strlen(e.name);
    return length > 0 && e.name[length - 1] == '/';
}

// Where an entry's bytes start in an archive of one solid block: after those of the
// entries before it, which 7-Zip lists in the block's order.
uint64_t offset_in_block(const sevenzip_reader& archive, uint32_t index) {
    uint64_t offset = 0;
    for (uint32_t i = 0; i < index; i++) offset += archive.entry(i).recorded.size;
    return offset;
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

// Headers for entries stored as they are, block by block: blocks[b] lists the sizes of
// block b's entries, whose data is one packed stream per block right after the start
// header; digests records of the entries' CRC-32s (of zeros) follow their sizes. The
// entries are named "0", "1", ... in order.
bytes stored_blocks_header(const std::vector<std::vector<uint64_t>>& blocks, int digests = 0) {
    auto total = [](const std::vector<uint64_t>& sizes) {
        uint64_t sum = 0;
        for (uint64_t size : sizes) sum += size;
        return sum;
    };
    bytes h = {0x01, 0x04, 0x06};
    number(h, 0);
    number(h, blocks.size());
    h.push_back(0x09);
    for (const auto& b : blocks) number(h, total(b));
    h.insert(h.end(), {0x00, 0x07, 0x0B});
    number(h, blocks.size());
    h.push_back(0);
    for (size_t i = 0; i < blocks.size(); i++) h.insert(h.end(), {1, 0x01, 0x00});
    h.push_back(0x0C);
    for (const auto& b : blocks) number(h, total(b));
    h.insert(h.end(), {0x00, 0x08, 0x0D});
    uint64_t files = 0;
    for (const auto& b : blocks) number(h, b.size()), files += b.size();
    h.push_back(0x09);
    for (const auto& b : blocks) {
        for (size_t j = 0; j + 1 < b.size(); j++) number(h, b[j]);
    }
    for (int d = 0; d < digests; d++) {
        h.insert(h.end(), {0x0A, 0x01});
        for (const auto& b : blocks) {
            for (uint64_t size : b) {
                const bytes zeros(size, 0);
                h.resize(h.size() + 4);
                put32(h, h.size() - 4, crc_of(zeros));
            }
        }
    }
    h.insert(h.end(), {0x00, 0x00, 0x05});  // the substreams end, and the streams info
    number(h, files);
    bytes names;
    for (uint64_t i = 0; i < files; i++) {
        for (char c : std::to_string(i)) names.insert(names.end(), {static_cast<uint8_t>(c), 0});
        names.insert(names.end(), {0, 0});
    }
    h.push_back(0x11);
    number(h, 1 + names.size());
    h.push_back(0);
    h.insert(h.end(), names.begin(), names.end());
    h.insert(h.end(), {0x00, 0x00});
    return h;
}

// An archive whose packed data, of any length, is zeros that take no memory, followed
// by the headers given.
class zeros_archive : public core::archive_source {
public:
    zeros_archive(uint64_t zeros, const bytes& header) : zeros(zeros), front(archive_of({}, header)) {
        // archive_of wrote the start header for no packed data: it lies after the zeros.
        for (int i = 0; i < 8; i++) front[12 + i] = static_cast<uint8_t>(zeros >> (8 * i));
        put32(front, 8, static_cast<uint32_t>(crc32(0, front.data() + 12, 20)));
    }
    uint64_t size() const override { return front.size() + zeros; }
    bool read(uint64_t offset, uint8_t* destination, uint32_t length) override {
        if (offset > size() || length > size() - offset) return false;
        memset(destination, 0, length);
        for (uint32_t i = 0; i < length; i++, offset++) {
            if (offset < 32) destination[i] = front[offset];
            if (offset >= 32 + zeros) destination[i] = front[offset - zeros];
            if (offset >= 32 && offset < 32 + zeros) {  // the rest of the zeros, all at once
                uint64_t skip = std::min<uint64_t>(32 + zeros - offset, length - i) - 1;
                i += static_cast<uint32_t>(skip);
                offset += skip;
            }
        }
        return true;
    }

private:
    uint64_t zeros;
    bytes front;  // the start header, then the headers
};

// Takes up to limit bytes of an entry without keeping them, then declines the rest.
class counting_sink : public core::archive_sink {
public:
    explicit counting_sink(uint64_t limit = UINT64_MAX) : limit(limit) {}
    uint8_t* room(uint32_t* length) override {
        if (given >= limit) return nullptr;
        *length = static_cast<uint32_t>(std::min<uint64_t>(sizeof piece, limit - given));
        return piece;
    }
    void filled(uint32_t length) override { given += length; }
    uint64_t given = 0;

private:
    uint64_t limit;
    uint8_t piece[65536];
};

}  // namespace

TEST(SevenZipArchive, ExtractsEveryMethodAndFilterExactly) {
    const bytes rom = sevenzip_content(rom_name), readme = sevenzip_content("readme.txt");
    struct {
        const char* archive;
        archive_result result;  // of both entries
        uint32_t blocks;
    } cases[] = {
        {"copy.7z", archive_result::ok, 2},  // stored data is never solid
        {"lzma.7z", archive_result::ok, 1},
        {"lzma2.7z", archive_result::ok, 1},
        {"ppmd.7z", archive_result::ok, 1},
        {"deflate.7z", archive_result::ok, 1},
        {"bcj.7z", archive_result::ok, 1},
        {"bcj2.7z", archive_result::ok, 1},
        {"arm.7z", archive_result::ok, 1},
        {"armt.7z", archive_result::ok, 1},
        {"arm64.7z", archive_result::ok, 1},
        {"delta.7z", archive_result::ok, 1},
        {"plain_headers.7z", archive_result::ok, 1},
        {"not_solid.7z", archive_result::ok, 2},
        {"bzip2.7z", archive_result::unsupported, 1},
        {"deflate64.7z", archive_result::unsupported, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const bytes data = sevenzip_archive_file(c.archive);
        sevenzip_reader archive;
        ASSERT_EQ(open_bytes(archive, data), archive_result::ok);
        ASSERT_EQ(archive.count(), 2u);
        // Read from the back, so that a solid block starts again for the first entry.
        for (uint32_t i = 2; i-- > 0;) {
            const core::archive_entry e = archive.entry(i);
            const bytes& expected = std::string(e.name) == rom_name ? rom : readme;
            EXPECT_TRUE(std::string(e.name) == rom_name || std::string(e.name) == "readme.txt") << e.name;
            EXPECT_EQ(e.recorded.size, expected.size());
            EXPECT_TRUE(e.recorded.crc_known);
            EXPECT_EQ(e.recorded.crc32, crc_of(expected));
            EXPECT_FALSE(folder(e));
            extracted got = extract(archive, i);
            EXPECT_EQ(got.result, c.result);
            if (c.result == archive_result::ok) {
                EXPECT_TRUE(got.data == expected);
            } else {
                EXPECT_TRUE(got.data.empty());
            }
        }
        EXPECT_NE(archive.entry(0).data_at, archive.entry(1).data_at);
        // The second entry alone: in a solid block the first is decoded on the way.
        if (c.result == archive_result::ok) {
            ASSERT_EQ(open_bytes(archive, data), archive_result::ok);
            ASSERT_EQ(extract(archive, 1).result, archive_result::ok);
            uint64_t second = archive.entry(1).recorded.size;
            EXPECT_EQ(archive.bytes_decoded(),
                      c.blocks == 1 ? second + archive.entry(0).recorded.size : second);
        }
        EXPECT_EQ(extract(archive, 2).result, archive_result::no_entry);
        EXPECT_STREQ(archive.entry(2).name, "");
    }
}

// LZMA data and packed headers whose recorded dictionary is 16 bytes, with matches 4,000
// bytes back: the decoder takes any dictionary as 4 KiB at least, and so must its buffer.
TEST(SevenZipArchive, ReadsLzmaWhoseDictionaryIsSmallerThanTheDecodersLeast) {
    const bytes rom = sevenzip_content("tiny dictionary.gba");
    for (const char* file : {"tiny_dictionary.7z", "tiny_dictionary_headers.7z"}) {
        SCOPED_TRACE(file);
        const bytes data = sevenzip_archive_file(file);
        sevenzip_reader archive;
        ASSERT_EQ(open_bytes(archive, data), archive_result::ok);
        ASSERT_EQ(archive.count(), 2u);
        EXPECT_EQ(strlen(archive.entry(1).name), 3000u);
        extracted got = extract(archive, 0);
        EXPECT_EQ(got.result, archive_result::ok);
        EXPECT_TRUE(got.data == rom);
    }
}

TEST(SevenZipArchive, SkipsTheEntriesBeforeTheWantedOneInASolidBlock) {
    const bytes data = sevenzip_archive_file("many.7z");
    sevenzip_reader archive;
    ASSERT_EQ(open_bytes(archive, data), archive_result::ok);
    ASSERT_EQ(archive.count(), 42u);  // the folder and its 41 files
    int32_t rom = find(archive, std::string("many/20 ") + rom_name);
    int32_t next = find(archive, "many/20.sav"), earlier = find(archive, "many/03.sav");
    ASSERT_GE(rom, 0);
    ASSERT_GE(next, 0);
    ASSERT_GE(earlier, 0);
    EXPECT_TRUE(folder(archive.entry(find(archive, "many/"))));
    const core::archive_entry e = archive.entry(rom);
    const uint64_t rom_offset = offset_in_block(archive, rom);
    EXPECT_GT(rom_offset, 40000u);
    EXPECT_EQ(next, rom + 1);
    // Entries of one solid block are different data, whatever their sizes.
    std::vector<uint64_t> places;
    for (uint32_t i = 0; i < archive.count(); i++) places.push_back(archive.entry(i).data_at);
    std::sort(places.begin(), places.end());
    EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end());

    extracted got = extract(archive, rom);
    ASSERT_EQ(got.result, archive_result::ok);
    EXPECT_TRUE(got.data == sevenzip_content(std::string("many/20 ") + rom_name));
    // The entries before it decoded once, and nothing after it.
    EXPECT_EQ(archive.bytes_decoded(), rom_offset + e.recorded.size);
    // The next entry carries on where it ended; an earlier one starts the block again.
    got = extract(archive, next);
    EXPECT_EQ(got.result, archive_result::ok);
    EXPECT_TRUE(got.data == sevenzip_content("many/20.sav"));
    EXPECT_EQ(archive.bytes_decoded(), rom_offset + e.recorded.size + archive.entry(next).recorded.size);
    uint64_t before = archive.bytes_decoded();
    got = extract(archive, earlier);
    EXPECT_EQ(got.result, archive_result::ok);
    EXPECT_TRUE(got.data == sevenzip_content("many/03.sav"));
    EXPECT_EQ(archive.bytes_decoded() - before,
              offset_in_block(archive, earlier) + archive.entry(earlier).recorded.size);

    // A sink that declines ends the entry; the next extract of it starts afresh.
    collecting_sink declining(10000);
    EXPECT_EQ(archive.extract(rom, declining), archive_result::declined);
    got = extract(archive, rom);
    EXPECT_EQ(got.result, archive_result::ok);
    EXPECT_TRUE(got.data == sevenzip_content(std::string("many/20 ") + rom_name));
}

TEST(SevenZipArchive, ListsUnicodeNamesFoldersAndEmptyFiles) {
    const bytes data = sevenzip_archive_file("unicode.7z");
    sevenzip_reader archive;
    ASSERT_EQ(open_bytes(archive, data), archive_result::ok);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < archive.count(); i++) names.push_back(archive.entry(i).name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"empty.txt", "roms/", "roms/saves/", japanese}));

    const core::archive_entry rom = archive.entry(find(archive, japanese));
    EXPECT_FALSE(folder(rom));
    EXPECT_EQ(extract(archive, find(archive, japanese)).data, sevenzip_content(japanese));
    const core::archive_entry empty = archive.entry(find(archive, "empty.txt"));
    EXPECT_FALSE(folder(empty));
    EXPECT_EQ(empty.recorded.size, 0u);
    extracted got = extract(archive, find(archive, "empty.txt"));
    EXPECT_EQ(got.result, archive_result::ok);
    EXPECT_TRUE(got.data.empty());
    EXPECT_TRUE(folder(archive.entry(find(archive, "roms/saves/"))));
    EXPECT_EQ(extract(archive, find(archive, "roms/")).result, archive_result::no_entry);
}

TEST(SevenZipArchive, RefusesEncryptedDataAndHeaders) {
    const bytes data = sevenzip_archive_file("encrypted_data.7z");
    sevenzip_reader archive;
    ASSERT_EQ(open_bytes(archive, data), archive_result::ok);
    ASSERT_EQ(archive.count(), 2u);
    for (uint32_t i = 0; i < 2; i++) {
        extracted got = extract(archive, i);
        EXPECT_EQ(got.result, archive_result::encrypted);
        EXPECT_TRUE(got.data.empty());
    }
    EXPECT_EQ(archive.bytes_decoded(), 0u);

    const bytes hidden = sevenzip_archive_file("encrypted_headers.7z");
    EXPECT_EQ(open_bytes(archive, hidden), archive_result::encrypted);
    EXPECT_EQ(archive.count(), 0u);
}

TEST(SevenZipArchive, TellsSplitAndCutArchivesFromDamagedOnes) {
    sevenzip_reader archive;
    const bytes first = sevenzip_archive_file("split.7z.001");
    EXPECT_EQ(open_bytes(archive, first), archive_result::truncated);
    EXPECT_EQ(archive.count(), 0u);

    const bytes whole = sevenzip_archive_file("lzma2.7z");
    for (size_t length : {whole.size() - 1, whole.size() / 2, size_t{33}, size_t{32}}) {
        SCOPED_TRACE(length);
        const bytes cut(whole.begin(), whole.begin() + length);
        EXPECT_EQ(open_bytes(archive, cut), archive_result::truncated);
    }
    for (size_t length : {size_t{31}, size_t{6}, size_t{0}}) {
        const bytes cut(whole.begin(), whole.begin() + length);
        EXPECT_EQ(open_bytes(archive, cut), archive_result::damaged);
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
        sevenzip_reader archive;
        archive_result opened = open_bytes(archive, data);
        if (!c.opens) {
            EXPECT_EQ(opened, archive_result::damaged);
            EXPECT_EQ(archive.count(), 0u);
            continue;
        }
        ASSERT_EQ(opened, archive_result::ok);
        int32_t rom = find(archive, rom_name);
        ASSERT_GE(rom, 0);
        EXPECT_EQ(extract(archive, rom).result, archive_result::damaged);
    }
}

TEST(SevenZipArchive, AnswersBombsAndHugeClaimsFromTheRecordedSizes) {
    // 3 GiB of zeros in less than a megabyte: refused before a byte is decoded.
    const bytes zeros = sevenzip_archive_file("zeros.7z");
    sevenzip_reader archive;
    ASSERT_EQ(open_bytes(archive, zeros), archive_result::ok);
    ASSERT_EQ(archive.count(), 1u);
    EXPECT_EQ(archive.entry(0).recorded.size, uint64_t{3} << 30);
    EXPECT_EQ(extract(archive, 0).result, archive_result::too_large);
    EXPECT_EQ(archive.bytes_decoded(), 0u);
    EXPECT_LT(archive.bytes_read(), 4096u);  // the headers only

    // A model larger than the bound: refused before it is taken.
    const bytes model = sevenzip_archive_file("dictionary.7z");
    ASSERT_EQ(open_bytes(archive, model), archive_result::ok);
    EXPECT_EQ(extract(archive, 0).result, archive_result::unsupported);
    EXPECT_EQ(archive.bytes_decoded(), 0u);

    // Headers that claim what no archive holds.
    const bytes ten(10, 0x55);
    struct {
        const char* what;
        bytes archive;
        archive_result opened;
        archive_result extracted;
    } cases[] = {
        {"a terabyte in ten bytes", archive_of(ten, stored_header(10, uint64_t{1} << 40)), archive_result::ok,
         archive_result::too_large},
        {"a hundred bytes in ten", archive_of(ten, stored_header(10, 100)), archive_result::ok,
         archive_result::damaged},
        {"ten bytes as they are", archive_of(ten, stored_header(10, 10)), archive_result::ok,
         archive_result::ok},
        {"packed data past the headers", archive_of(ten, stored_header(uint64_t{1} << 40, 10)),
         archive_result::damaged, archive_result::no_entry},
        {"2^40 files", archive_of(ten, stored_header(10, 10, uint64_t{1} << 40)), archive_result::damaged,
         archive_result::no_entry},
        {"no coder", archive_of(ten, stored_header(10, 10, 1, {0})), archive_result::damaged,
         archive_result::no_entry},
        {"an unknown method", archive_of(ten, stored_header(10, 10, 1, {1, 0x03, 0x7F, 0x7F, 0x7F})),
         archive_result::ok, archive_result::unsupported},
        // Two coders, each feeding the other and neither the block.
        {"coders in a loop",
         archive_of(ten, stored_header(10, 10, 1, {2, 0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00})),
         archive_result::damaged, archive_result::no_entry},
        {"headers of 3 MiB", archive_of(ten, bytes(3 << 20, 0x01)), archive_result::too_large,
         archive_result::no_entry},
        {"a dictionary of 4 GiB for ten bytes",
         archive_of(ten, stored_header(10, 10, 1, {1, 0x21, 0x21, 0x01, 40})), archive_result::ok,
         archive_result::damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(open_bytes(archive, c.archive), c.opened);
        extracted got = extract(archive, 0);
        EXPECT_EQ(got.result, c.extracted);
        if (c.extracted == archive_result::ok) {
            EXPECT_TRUE(got.data == ten);
        }
        EXPECT_LE(archive.bytes_decoded(), 10u);
    }
}

TEST(SevenZipArchive, DecodesALargeSolidBlockWithinItsDictionary) {
    const bytes data = sevenzip_archive_file("big.7z");
    sevenzip_reader archive;
    ASSERT_EQ(open_bytes(archive, data), archive_result::ok);
    ASSERT_EQ(archive.count(), 200u);
    int32_t rom = find(archive, std::string("zz ") + rom_name);
    ASSERT_GE(rom, 0);
    EXPECT_EQ(offset_in_block(archive, rom), uint64_t{199} << 20);
#if ZARVONA_MEASURES_MEMORY
    collecting_sink sink;
    sink.kept.reserve(1 << 20);  // the sink's own block, taken before measuring
    memory_peak peak;
    peak.start();
    archive_result result = archive.extract(rom, sink);
    // What the extract takes beyond what it gives back is the dictionary, a few buffers
    // and no more: at most a mebibyte beside 64 MiB.
    size_t taken = peak.stop();
    EXPECT_GE(taken, core::largest_sevenzip_memory);
    EXPECT_LE(taken, core::largest_sevenzip_memory + (1 << 20));
    printf("peak memory of the extract: %zu bytes\n", taken);
#else
    collecting_sink sink;
    archive_result result = archive.extract(rom, sink);
#endif
    EXPECT_EQ(result, archive_result::ok);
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
    sevenzip_reader archive;
    failing_source start(data, 16, 17);
    EXPECT_EQ(archive.open(start, ""), archive_result::unreadable);
    failing_source headers(data, data.size() - 10, data.size());
    EXPECT_EQ(archive.open(headers, ""), archive_result::unreadable);
    // The headers lie at the end and read; the packed data does not.
    failing_source packed(data, 5000, 5001);
    ASSERT_EQ(archive.open(packed, ""), archive_result::ok);
    EXPECT_EQ(extract(archive, static_cast<uint32_t>(find(archive, rom_name))).result,
              archive_result::unreadable);
}

// Entries of one solid block tried in turn, each declined after its first bytes: the
// decoder carries on from where each stopped, so the block is decoded once.
TEST(SevenZipArchive, DecodesASolidBlockOnceWhenItsEntriesAreDeclined) {
    const uint64_t entry = 100001;
    const std::vector<std::vector<uint64_t>> blocks = {std::vector<uint64_t>(64, entry)};
    zeros_archive source(64 * entry, stored_blocks_header(blocks));
    sevenzip_reader archive;
    ASSERT_EQ(archive.open(source, ""), archive_result::ok);
    ASSERT_EQ(archive.count(), 64u);
    for (uint32_t i = 0; i < 64; i++) {
        counting_sink sink(1000);
        EXPECT_EQ(archive.extract(i, sink), archive_result::declined);
        EXPECT_EQ(sink.given, 1000u);
    }
    EXPECT_EQ(archive.bytes_decoded(), 63 * entry + 1000);
}

// What a reader decodes beside the entry it gives is bounded: 256 MiB, or eight times the
// entry's size, at most 1 GiB. Past it the entry is too deep, told before decoding when
// its place shows it.
TEST(SevenZipArchive, RefusesAnEntryPastTheDecodingBudget) {
    constexpr uint64_t MiB = 1 << 20;
    EXPECT_EQ(core::sevenzip_decoding_budget(0), 256 * MiB);
    EXPECT_EQ(core::sevenzip_decoding_budget(32 * MiB), 256 * MiB);
    EXPECT_EQ(core::sevenzip_decoding_budget(40 * MiB), 320 * MiB);
    EXPECT_EQ(core::sevenzip_decoding_budget(200 * MiB), 1024 * MiB);
    EXPECT_EQ(core::sevenzip_decoding_budget(uint64_t{3} << 30), 1024 * MiB);
    const struct {
        const char* what;
        uint64_t before, rom;  // the entry ahead of the ROM in its block, and the ROM
        archive_result extracted;
        uint64_t decoded;
    } cases[] = {
        {"right at the budget", 256 * MiB, 1 * MiB, archive_result::ok, 257 * MiB},
        {"a byte past it", 256 * MiB + 1, 1 * MiB, archive_result::too_deep, 0},
        {"eight times a large ROM", 320 * MiB, 40 * MiB, archive_result::ok, 360 * MiB},
        {"16 GiB of zeros first", uint64_t{16} << 30, 1 * MiB, archive_result::too_deep, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zeros_archive source(c.before + c.rom, stored_blocks_header({{c.before, c.rom}}));
        sevenzip_reader archive;
        ASSERT_EQ(archive.open(source, ""), archive_result::ok);
        counting_sink sink;
        EXPECT_EQ(archive.extract(1, sink), c.extracted);
        EXPECT_EQ(archive.bytes_decoded(), c.decoded);
        EXPECT_EQ(sink.given, c.extracted == archive_result::ok ? c.rom : 0);
    }

    // Many blocks of one large entry each, every one declined after 33 MiB: what they
    // decode adds up, and the entries past the budget are too deep before their first byte.
    const std::vector<std::vector<uint64_t>> blocks(12, std::vector<uint64_t>{40 * MiB});
    zeros_archive source(12 * 40 * MiB, stored_blocks_header(blocks));
    sevenzip_reader archive;
    ASSERT_EQ(archive.open(source, ""), archive_result::ok);
    uint32_t declined = 0, deep = 0;
    for (uint32_t i = 0; i < archive.count(); i++) {
        counting_sink sink(33 * MiB);
        archive_result got = archive.extract(i, sink);
        EXPECT_TRUE(got == archive_result::declined || got == archive_result::too_deep) << i;
        declined += got == archive_result::declined;
        deep += got == archive_result::too_deep;
        if (got == archive_result::too_deep) {
            EXPECT_EQ(sink.given, 0u);
        }
    }
    EXPECT_EQ(declined, 10u);  // 9 x 33 MiB is within 320 MiB, the budget for 40 MiB; 10 are past it
    EXPECT_EQ(deep, 2u);
    EXPECT_LE(archive.bytes_decoded(), core::sevenzip_decoding_budget(40 * MiB) + 40 * MiB);
}

// The digests of a block's entries in one record, read in one pass: a second record,
// which 7-Zip never writes and which would walk every block again, is damage.
TEST(SevenZipArchive, ReadsTheEntriesDigestsInOnePass) {
    const std::vector<std::vector<uint64_t>> blocks = {{10, 20, 30}, {5}, {7, 8}};
    for (int digests : {0, 1, 2}) {
        SCOPED_TRACE(digests);
        zeros_archive source(80, stored_blocks_header(blocks, digests));
        sevenzip_reader archive;
        ASSERT_EQ(archive.open(source, ""), digests < 2 ? archive_result::ok : archive_result::damaged);
        if (digests == 2) continue;
        ASSERT_EQ(archive.count(), 6u);
        for (uint32_t i = 0; i < archive.count(); i++) {
            EXPECT_EQ(archive.entry(i).recorded.crc_known, digests == 1);
            if (digests == 1) {
                EXPECT_EQ(archive.entry(i).recorded.crc32, crc_of(bytes(archive.entry(i).recorded.size, 0)));
            }
            collecting_sink sink;
            EXPECT_EQ(archive.extract(i, sink), archive_result::ok);
            EXPECT_EQ(sink.kept, bytes(archive.entry(i).recorded.size, 0));
        }
    }
}

// An archive of nothing, as 7-Zip writes one (no headers at all), or with headers that
// list no entry, opens with no entries.
TEST(SevenZipArchive, OpensAnEmptyArchiveWithNoEntries) {
    const bytes nothing = archive_of({}, {});
    const bytes no_entries = archive_of({}, {0x01, 0x05, 0x00, 0x00});
    const bytes no_streams = archive_of({}, {0x01, 0x00});
    for (const bytes* data : {&nothing, &no_entries, &no_streams}) {
        sevenzip_reader archive;
        EXPECT_EQ(open_bytes(archive, *data), archive_result::ok);
        EXPECT_EQ(archive.count(), 0u);
        EXPECT_EQ(extract(archive, 0).result, archive_result::no_entry);
    }
}

// The start header's place and length are checked without wrapping around: a length
// that reaches past the end of the file, however large, is a file cut short.
TEST(SevenZipArchive, ChecksTheStartHeaderWithoutWrapAround) {
    const bytes ten(10, 0x55);
    const struct {
        const char* what;
        uint64_t offset, size;
        archive_result opened;
    } cases[] = {
        {"the headers' length wrapping past zero", 0, UINT64_MAX - 15, archive_result::truncated},
        {"their place wrapping past zero", UINT64_MAX - 15, 10, archive_result::truncated},
        {"both at their largest", UINT64_MAX, UINT64_MAX, archive_result::truncated},
        {"a byte longer than the file", 10, 0, archive_result::truncated},  // 0: computed below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bytes data = archive_of(ten, stored_header(10, 10));
        const uint64_t size = c.size ? c.size : data.size() - 32 - c.offset + 1;
        for (int i = 0; i < 8; i++) {
            data[12 + i] = static_cast<uint8_t>(c.offset >> (8 * i));
            data[20 + i] = static_cast<uint8_t>(size >> (8 * i));
        }
        put32(data, 8, static_cast<uint32_t>(crc32(0, data.data() + 12, 20)));
        sevenzip_reader archive;
        EXPECT_EQ(open_bytes(archive, data), c.opened);
        EXPECT_EQ(archive.count(), 0u);
    }
}

// Headers of up to 2 MiB whose counts ask for more records than they are worth: what the
// records take is bounded, whatever the counts, and the headers that would need more
// are too large. 16 MiB at most beside the headers' own bytes.
TEST(SevenZipArchive, TakesNoMoreMemoryForHeadersThanItsBound) {
    // 900,000 empty files, each a bit in two vectors and an empty name.
    const uint64_t files = 900000;
    bytes empties = {0x01, 0x05};
    number(empties, files);
    for (uint8_t property : {0x0E, 0x0F}) {
        empties.push_back(property);
        number(empties, (files + 7) / 8);
        empties.insert(empties.end(), (files + 7) / 8, 0xFF);
    }
    empties.push_back(0x11);
    number(empties, 1 + 2 * files);
    empties.push_back(0);
    empties.insert(empties.end(), 2 * files, 0);
    empties.insert(empties.end(), {0x00, 0x00});
    // Two million packed streams of no bytes.
    bytes packs = {0x01, 0x04, 0x06, 0x00};
    number(packs, 2000000);
    packs.push_back(0x09);
    packs.insert(packs.end(), 2000000, 0x00);
    packs.insert(packs.end(), {0x00, 0x00, 0x00});
    // 600,000 blocks of one stored coder each.
    bytes blocks = {0x01, 0x04, 0x07, 0x0B};
    number(blocks, 600000);
    blocks.push_back(0);
    for (int i = 0; i < 600000; i++) blocks.insert(blocks.end(), {1, 0x01, 0x00});
    blocks.insert(blocks.end(), {0x00, 0x00});
    // The same, stored as packed headers.
    auto packed = [](const bytes& header) {
        bytes outer = {0x17, 0x06, 0x00, 0x01, 0x09};
        number(outer, header.size());
        outer.insert(outer.end(), {0x00, 0x07, 0x0B, 0x01, 0x00, 0x01, 0x01, 0x00, 0x0C});
        number(outer, header.size());
        outer.insert(outer.end(), {0x0A, 0x01, 0, 0, 0, 0, 0x00, 0x00});
        put32(outer, outer.size() - 6, crc_of(header));
        return archive_of(header, outer);
    };
    const struct {
        const char* what;
        bytes archive;
        archive_result opened;
    } cases[] = {
        {"900,000 empty files", archive_of({}, empties), archive_result::too_large},
        {"two million packed streams", archive_of({}, packs), archive_result::too_large},
        {"600,000 blocks", archive_of({}, blocks), archive_result::too_large},
        {"900,000 empty files in packed headers", packed(empties), archive_result::too_large},
        {"600,000 blocks in packed headers", packed(blocks), archive_result::too_large},
        {"41 files of a solid block", sevenzip_archive_file("many.7z"), archive_result::ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.archive.size(), 2u * (2 << 20) + 100);
        core::archive_memory source(c.archive.data(), c.archive.size());
        sevenzip_reader archive;
#if ZARVONA_MEASURES_MEMORY
        memory_peak peak;
        peak.start();
        EXPECT_EQ(archive.open(source, ""), c.opened);
        size_t taken = peak.stop();
        EXPECT_LE(taken, size_t{16} << 20);
        printf("%s: peak memory of the open %zu bytes\n", c.what, taken);
#else
        EXPECT_EQ(archive.open(source, ""), c.opened);
#endif
    }
}
