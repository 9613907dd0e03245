// The interface every kind of archive is read through: the one list of kinds, the pour
// from a source into a sink, and the .zip reader behind the interface.

#include "archive/archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/zip_archive.h"
#include "tests/support/zip_maker.h"

using bytes = std::vector<uint8_t>;

namespace {

// Takes what comes, in rooms of at most roomLength bytes, until it holds limit bytes.
class Collector : public core::archive_sink {
public:
    Collector(uint32_t roomLength, size_t limit) : roomLength(roomLength), limit(limit) {}
    uint8_t* room(uint32_t* length) override {
        if (got.size() >= limit) return nullptr;
        rooms++;
        place.assign(roomLength, 0);
        *length = roomLength;
        return place.data();
    }
    void filled(uint32_t length) override { got.insert(got.end(), place.begin(), place.begin() + length); }

    bytes got;
    int rooms = 0;

private:
    uint32_t roomLength;
    size_t limit;
    bytes place;
};

// A source whose bytes after failAt cannot be read.
class FailingSource : public core::archive_source {
public:
    FailingSource(const bytes& data, uint64_t failAt) : data(data), failAt(failAt) {}
    uint64_t size() const override { return data.size(); }
    bool read(uint64_t offset, uint8_t* destination, uint32_t length) override {
        if (offset + length > failAt) return false;
        memcpy(destination, data.data() + offset, length);
        return true;
    }

private:
    const bytes& data;
    uint64_t failAt;
};

bytes counting(size_t length) {
    bytes data(length);
    for (size_t i = 0; i < length; i++) data[i] = static_cast<uint8_t>(i * 7 + 3);
    return data;
}

}  // namespace

TEST(ArchiveKinds, TheZipKindIsListed) {
    uint32_t count = 0;
    const core::archive_kind* kinds = core::archive_kinds(&count);
    ASSERT_GE(count, 1u);
    EXPECT_STREQ(kinds[0].ending, ".zip");
    EXPECT_STREQ(kinds[0].media_type, "application/zip");
    // Every kind's reader opens an archive of its own kind: the .zip one a .zip archive.
    bytes zip = make_zip({zip_file("a.gba", counting(100))}).bytes;
    std::unique_ptr<core::archive> reader(kinds[0].make());
    ASSERT_NE(reader, nullptr);
    core::archive_memory source(zip.data(), zip.size());
    EXPECT_EQ(reader->open(source), core::archive_result::ok);
    EXPECT_EQ(reader->count(), 1u);
}

TEST(ArchiveKinds, KnownByTheEndOfTheirNameInAnyCase) {
    const struct {
        const char* name;
        const char* kind;  // the ending of the kind it is named as; null for none
    } cases[] = {
        {"rom.zip", ".zip"},
        {"ROM.ZIP", ".zip"},
        {"C:\\games\\Rom.Zip", ".zip"},
        {".zip", ".zip"},
        {"rom.gba", nullptr},
        {"rom.zip.gba", nullptr},
        {"rom.zipx", nullptr},
        {"zip", nullptr},
        {"rom.7z", ".7z"},
        {"/roms/ROM.7Z", ".7z"},
        {"rom.7z.gba", nullptr},
        {"rom.7zip", nullptr},
        // The parts of a split .7z are named as the kind, so that the player is told to join them.
        {"rom.7z.001", ".7z"},
        {"rom.7Z.002", ".7z"},
        {"rom.7z.", nullptr},
        {"rom.zip.001", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const core::archive_kind* kind = core::archive_kind_named(c.name);
        EXPECT_EQ(kind != nullptr, c.kind != nullptr);
        if (kind && c.kind) {
            EXPECT_STREQ(kind->ending, c.kind);
        }
    }
}

TEST(ArchiveKinds, KnownByTheBytesTheyStartWith) {
    bytes zip = make_zip({zip_file("a.gba", counting(10))}).bytes;
    const core::archive_kind* kind = core::archive_kind_of(zip.data(), static_cast<uint32_t>(zip.size()));
    ASSERT_NE(kind, nullptr);
    EXPECT_STREQ(kind->ending, ".zip");
    const uint8_t rom[] = {0x2E, 0x00, 0x00, 0xEA, 'P', 'K', 3, 4};
    EXPECT_EQ(core::archive_kind_of(rom, sizeof rom), nullptr);
    // Too short to hold a signature.
    EXPECT_EQ(core::archive_kind_of(zip.data(), 3), nullptr);
    EXPECT_EQ(core::archive_kind_of(zip.data(), 0), nullptr);
}

TEST(Pour, FillsEveryRoomInOrderUntilTheSinkHasEnough) {
    const bytes data = counting(10000);
    core::archive_memory source(data.data(), data.size());
    for (uint32_t room : {1u, 999u, 4096u, 20000u}) {
        SCOPED_TRACE(room);
        Collector all(room, SIZE_MAX);
        EXPECT_TRUE(core::pour(source, all));
        EXPECT_EQ(all.got, data);
        EXPECT_EQ(all.rooms, static_cast<int>((data.size() + room - 1) / room));
    }
    // A sink that wants no more ends the pour, which is no failure.
    Collector some(1000, 3000);
    EXPECT_TRUE(core::pour(source, some));
    EXPECT_EQ(some.got, bytes(data.begin(), data.begin() + 3000));
    // An empty source asks the sink for nothing.
    core::archive_memory empty(data.data(), 0);
    Collector none(100, SIZE_MAX);
    EXPECT_TRUE(core::pour(empty, none));
    EXPECT_EQ(none.rooms, 0);
}

TEST(Pour, ASourceThatFailsEndsItWithFalse) {
    const bytes data = counting(10000);
    FailingSource source(data, 5500);
    Collector sink(1000, SIZE_MAX);
    EXPECT_FALSE(core::pour(source, sink));
    EXPECT_EQ(sink.got, bytes(data.begin(), data.begin() + 5000));
}

TEST(ArchiveMemory, ReadsOnlyWhatItHolds) {
    const bytes data = counting(100);
    core::archive_memory memory(data.data(), data.size());
    uint8_t out[10] = {};
    EXPECT_TRUE(memory.read(90, out, 10));
    EXPECT_EQ(out[9], data[99]);
    EXPECT_FALSE(memory.read(91, out, 10));
    EXPECT_FALSE(memory.read(UINT64_MAX, out, 1));
    EXPECT_TRUE(memory.read(100, out, 0));
}

TEST(ZipReader, EntriesInTheInterfacesTerms) {
    zip_made zip = make_zip({zip_file("readme.txt", counting(300)), zip_file("roms/a.gba", counting(5000), 0),
                             zip_file("b.gba", counting(7000))});
    // The second entry's size kept in its zip64 field; the third encrypted with AES,
    // which leaves the CRC-32 out.
    put32(zip.bytes, zip.central[1] + 24, 0xFFFFFFFF);
    put16(zip.bytes, zip.central[2] + 10, 99);
    core::archive_memory source(zip.bytes.data(), zip.bytes.size());
    core::zip_reader reader;
    ASSERT_EQ(reader.open(source), core::archive_result::ok);
    ASSERT_EQ(reader.count(), 3u);
    const struct {
        const char* name;
        uint32_t size;
        bool sizeKnown, crcKnown;
    } expected[] = {{"readme.txt", 300, true, true},
                    {"roms/a.gba", 0xFFFFFFFF, false, true},
                    {"b.gba", 7000, true, false}};
    for (uint32_t i = 0; i < 3; i++) {
        SCOPED_TRACE(expected[i].name);
        core::archive_entry entry = reader.entry(i);
        EXPECT_STREQ(entry.name, expected[i].name);
        EXPECT_EQ(entry.recorded.size, expected[i].size);
        EXPECT_EQ(entry.recorded.size_known, expected[i].sizeKnown);
        EXPECT_EQ(entry.recorded.crc_known, expected[i].crcKnown);
        // Where its data lies: at its own local header.
        EXPECT_EQ(entry.data_at, zip.local[i]);
    }
    EXPECT_EQ(reader.entry(0).recorded.crc32, zip_crc(counting(300)));
    EXPECT_STREQ(reader.entry(3).name, "");
}

TEST(ZipReader, TwoRecordsOfTheSameDataShareWhereItLies) {
    zip_made zip = make_zip({zip_file("a.gba", counting(400), 0), zip_file("b.gba", counting(400), 0)});
    // The second record points at the first one's data.
    put32(zip.bytes, zip.central[1] + 42, static_cast<uint32_t>(zip.local[0]));
    core::archive_memory source(zip.bytes.data(), zip.bytes.size());
    core::zip_reader reader;
    ASSERT_EQ(reader.open(source), core::archive_result::ok);
    EXPECT_EQ(reader.entry(0).data_at, reader.entry(1).data_at);
    EXPECT_NE(reader.entry(0).data_at, zip.local[1]);
}

TEST(ZipReader, FailuresInTheInterfacesWords) {
    const struct {
        core::zip_result zip;
        core::archive_result archive;
        bool unsupported;
    } cases[] = {
        {core::zip_result::ok, core::archive_result::ok, false},
        {core::zip_result::damaged, core::archive_result::damaged, false},
        {core::zip_result::encrypted, core::archive_result::encrypted, true},
        {core::zip_result::zip64, core::archive_result::unsupported, true},
        {core::zip_result::method, core::archive_result::unsupported, true},
        {core::zip_result::spanned, core::archive_result::unsupported, true},
        {core::zip_result::too_large, core::archive_result::too_large, true},
        {core::zip_result::out_of_memory, core::archive_result::out_of_memory, false},
        {core::zip_result::no_entry, core::archive_result::no_entry, false},
        {core::zip_result::unreadable, core::archive_result::unreadable, false},
        {core::zip_result::declined, core::archive_result::declined, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.zip));
        EXPECT_EQ(core::archive_result_of(c.zip), c.archive);
        EXPECT_EQ(core::archive_unsupported(c.archive), c.unsupported);
        EXPECT_EQ(core::zip_unsupported(c.zip), c.unsupported);
    }
    // Extracted through the interface, a damaged entry says so in its words.
    zip_made zip = make_zip({zip_file("a.gba", counting(4000))});
    put32(zip.bytes, zip.central[0] + 16, 0x12345678);
    put32(zip.bytes, zip.local[0] + 14, 0x12345678);
    core::archive_memory source(zip.bytes.data(), zip.bytes.size());
    core::zip_reader reader;
    ASSERT_EQ(reader.open(source), core::archive_result::ok);
    Collector sink(65536, SIZE_MAX);
    EXPECT_EQ(reader.extract(0, sink), core::archive_result::damaged);
    EXPECT_EQ(reader.extract(1, sink), core::archive_result::no_entry);
}
