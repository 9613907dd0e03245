// The interface every kind of archive is read through: the one list of kinds, the pour
// from a source into a sink, and the .zip reader behind the interface.

#include "archive/archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/zip_archive.h"
#include "core/string.h"
#include "tests/support/zip_maker.h"

using bytes = std::vector<uint8_t>;

namespace {

// Takes what comes, in rooms of at most roomLength bytes, until it holds limit bytes.
class Collector : public core::archive_sink {
public:
    Collector(uint32_t roomLength, size_t limit) : roomLength(roomLength), limit(limit) {}
    uint8_t* room(uint32_t* length) override {
        // The limit is checked before a room is given, not while one is being filled, so the last
        // room may carry got past it: with rooms of 1000, a limit of 2500 ends at 3000.
        if (got.size() >= limit) return nullptr;
        rooms++;
        // Zeroing the room each time keeps the previous round's bytes from passing for new ones.
        // The pointer handed out holds until the next call, which may move the storage.
        place.assign(roomLength, 0);
        *length = roomLength;
        return place.data();
    }
    // Takes just the bytes reported, so a last room that is partly filled adds no padding to got.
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
        // A read that reaches past failAt fails whole and copies nothing. With failAt at 5500, a
        // read of 1000 bytes at 4000 succeeds and one at 5000 does not. No other bound is checked
        // here, so failAt must not lie beyond the data.
        if (offset + length > failAt) return false;
        memcpy(destination, data.data() + offset, length);
        return true;
    }

private:
    // Held by reference: the bytes must outlive the source.
    const bytes& data;
    uint64_t failAt;
};

// Neighbouring bytes differ by 7, so the values run 3, 10, 17 and wrap at index 37 (262 becomes
// 6). As 7 is odd, they repeat only after 256 bytes, and a block lost, doubled or misplaced by any
// other distance shows up in a comparison.
bytes counting(size_t length) {
    bytes data(length);
    for (size_t i = 0; i < length; i++) data[i] = static_cast<uint8_t>(i * 7 + 3);
    return data;
}

}  // namespace

TEST(ArchiveKinds, TheZipKindIsListed) {
    uint32_t count = 0;
    const core::archive_kind* kinds = core::archive_kinds(&count);
    // An assertion rather than an expectation, as kinds[0] is read right after it.
    ASSERT_GE(count, 1u);
    EXPECT_STREQ(kinds[0].ending, ".zip");
    EXPECT_STREQ(kinds[0].media_type, "application/zip");
    // Every kind's reader opens an archive of its own kind: the .zip one a .zip archive.
    bytes zip = make_zip({zip_file("a.gba", counting(100))}).bytes;
    // The kind's make hands over a new reader, which the caller owns.
    std::unique_ptr<core::archive> reader(kinds[0].make());
    ASSERT_NE(reader, nullptr);
    core::archive_memory source(zip.data(), zip.size());
    EXPECT_EQ(reader->open(source, "a.zip"), core::archive_result::ok);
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
        // The last ending decides, not one further inside: "rom.zip.gba" is no archive. A numbered
        // part counts for .7z but not for .zip, and a bare "rom.7z." has no number and so no kind.
        const core::archive_kind* kind = core::archive_kind_named(c.name);
        EXPECT_EQ(kind != nullptr, c.kind != nullptr);
        // Both strings must exist before they are compared. If just one is null, the expectation
        // above has already reported it.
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
    // The .zip signature stands at offset 4 here, behind other bytes, so this fails if the lookup
    // searches the data instead of comparing its start.
    const uint8_t rom[] = {0x2E, 0x00, 0x00, 0xEA, 'P', 'K', 3, 4};
    EXPECT_EQ(core::archive_kind_of(rom, sizeof rom), nullptr);
    // An empty .zip is its end record alone; a spanned one's first part starts with a marker.
    const uint8_t empty[] = {'P', 'K', 5, 6, 0}, spanned[] = {'P', 'K', 7, 8, 'P', 'K', 3, 4};
    ASSERT_NE(core::archive_kind_of(empty, sizeof empty), nullptr);
    EXPECT_STREQ(core::archive_kind_of(empty, sizeof empty)->ending, ".zip");
    ASSERT_NE(core::archive_kind_of(spanned, sizeof spanned), nullptr);
    EXPECT_STREQ(core::archive_kind_of(spanned, sizeof spanned)->ending, ".zip");
    const uint8_t sevenzip[] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
    ASSERT_NE(core::archive_kind_of(sevenzip, sizeof sevenzip), nullptr);
    EXPECT_STREQ(core::archive_kind_of(sevenzip, sizeof sevenzip)->ending, ".7z");
    // The .7z signature is six bytes long; five matching ones are not enough.
    EXPECT_EQ(core::archive_kind_of(sevenzip, 5), nullptr);
    // Too short to hold a signature.
    EXPECT_EQ(core::archive_kind_of(zip.data(), 3), nullptr);
    // With a length of 0 the pointer is still valid, so it is the length that must keep the lookup
    // from reading.
    EXPECT_EQ(core::archive_kind_of(zip.data(), 0), nullptr);
}

namespace {

// A reader that tells whether it was opened and answers as it is told.
class ScriptedReader : public core::archive {
public:
    // Ignores the source and the name, so whatever open_archive returns beyond this answer was
    // decided by open_archive itself. The counter shows whether it got as far as calling the
    // reader.
    core::archive_result open(core::archive_source&, const char*) override {
        opened++;
        return answer;
    }
    uint32_t count() const override { return 0; }
    core::archive_entry entry(uint32_t) const override { return {"", {}, 0, false}; }
    core::archive_result extract(uint32_t, core::archive_sink&) override {
        return core::archive_result::no_entry;
    }

    core::archive_result answer = core::archive_result::ok;
    int opened = 0;
};

// Serves as the kind's own test for the name of a split part. It accepts the first part and a
// later one, which open_archive meets in different ways: the first has the signature, the later
// one does not.
bool partName(const char* name) {
    return core::ends_with_nocase(name, ".x.001") || core::ends_with_nocase(name, ".x.002");
}

}  // namespace

// The reader's answer passes through unchanged except in one case: truncated becomes split when
// the name is a part's. A missing signature ends the opening before the reader is called, as split
// for a part's name and as damaged for another, unless the kind allows other bytes in front.
TEST(OpenArchive, ChecksTheSignatureAndTellsASplitPartOnlyWhenItsNameSaysSo) {
    const uint8_t magic[] = {'X', 'Y'};
    const core::archive_signature signature[] = {{magic, sizeof magic}};
    // The trailing underscores are needed because signed, unsigned and short are keywords.
    const bytes signed_ = {'X', 'Y', 1, 2, 3}, unsigned_ = {'M', 'Z', 1, 2, 3}, short_ = {'X'};
    const struct {
        const char* what;
        // Refers to one of the three vectors above, which live as long as the table.
        const bytes& data;
        const char* name;
        bool afterOtherBytes;
        core::archive_result answer;  // the reader's own
        core::archive_result expected;
        bool opened;
    } cases[] = {
        {"its signature", signed_, "a.x", false, core::archive_result::ok, core::archive_result::ok, true},
        {"another start", unsigned_, "a.x", false, core::archive_result::ok, core::archive_result::damaged,
         false},
        {"shorter than its signature", short_, "a.x", false, core::archive_result::ok,
         core::archive_result::damaged, false},
        {"another start, records that may follow other bytes", unsigned_, "a.x", true,
         core::archive_result::ok, core::archive_result::ok, true},
        {"cut short", signed_, "a.x", false, core::archive_result::truncated, core::archive_result::truncated,
         true},
        {"cut short, named as a first part", signed_, "a.x.001", false, core::archive_result::truncated,
         core::archive_result::split, true},
        {"damaged, named as a first part", signed_, "a.x.001", false, core::archive_result::damaged,
         core::archive_result::damaged, true},
        {"unsupported, named as a part", signed_, "a.x.001", false, core::archive_result::unsupported,
         core::archive_result::unsupported, true},
        {"whole, named as a part", signed_, "a.x.001", false, core::archive_result::ok,
         core::archive_result::ok, true},
        {"a later part, which starts inside the archive", unsigned_, "a.x.002", false,
         core::archive_result::ok, core::archive_result::split, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The maker is null because the test passes in its own reader; open_archive must manage
        // without it.
        const core::archive_kind kind = {".x",    "application/x", signature, 1, c.afterOtherBytes,
                                         nullptr, partName};
        ScriptedReader reader;
        reader.answer = c.answer;
        core::archive_memory source(c.data.data(), c.data.size());
        EXPECT_EQ(core::open_archive(reader, source, kind, c.name), c.expected);
        EXPECT_EQ(reader.opened, c.opened ? 1 : 0);
    }
    // The start that cannot be read.
    const core::archive_kind kind = {".x", "application/x", signature, 1, false, nullptr, nullptr};
    // Failing from offset 0 makes the signature itself unreadable. That must be told apart from a
    // wrong signature, which gives damaged, and the reader must not be tried.
    FailingSource failing(signed_, 0);
    ScriptedReader reader;
    EXPECT_EQ(core::open_archive(reader, failing, kind, "a.x"), core::archive_result::unreadable);
    EXPECT_EQ(reader.opened, 0);
}

TEST(Pour, FillsEveryRoomInOrderUntilTheSinkHasEnough) {
    const bytes data = counting(10000);
    core::archive_memory source(data.data(), data.size());
    // Rooms of one byte, of a size that does not divide the data, of a size that leaves a larger
    // rest, and of more than the whole. Rooms of 999 take ten full ones (9990 bytes) and an
    // eleventh for the last 10.
    for (uint32_t room : {1u, 999u, 4096u, 20000u}) {
        SCOPED_TRACE(room);
        Collector all(room, SIZE_MAX);
        EXPECT_TRUE(core::pour(source, all));
        EXPECT_EQ(all.got, data);
        // The division rounds up: (10000 + 998) / 999 is 11. The count also shows that no further
        // room is asked for once the source is used up, since this sink would have granted and
        // counted it.
        EXPECT_EQ(all.rooms, static_cast<int>((data.size() + room - 1) / room));
    }
    // A sink that wants no more ends the pour, which is no failure.
    Collector some(1000, 3000);
    // Three rooms of 1000 reach the limit, and the fourth request is answered with null.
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
    // Five reads of 1000 succeed; the sixth would cover 5000 to 5999 and fails at 5500. What came
    // before stays in the sink, and the 500 readable bytes of the failed read are not delivered.
    EXPECT_EQ(sink.got, bytes(data.begin(), data.begin() + 5000));
}

TEST(ArchiveMemory, ReadsOnlyWhatItHolds) {
    const bytes data = counting(100);
    core::archive_memory memory(data.data(), data.size());
    uint8_t out[10] = {};
    EXPECT_TRUE(memory.read(90, out, 10));
    EXPECT_EQ(out[9], data[99]);
    EXPECT_FALSE(memory.read(91, out, 10));
    // Offset plus length wraps round to 0 here, so a check of the sum alone would let this read
    // through.
    EXPECT_FALSE(memory.read(UINT64_MAX, out, 1));
    // Reading nothing at the very end is allowed, although offset 100 holds no byte.
    EXPECT_TRUE(memory.read(100, out, 0));
}

TEST(ZipReader, EntriesInTheInterfacesTerms) {
    zip_made zip = make_zip({zip_file("readme.txt", counting(300)), zip_file("roms/a.gba", counting(5000), 0),
                             zip_file("b.gba", counting(7000))});
    // The second entry's size kept in its zip64 field; the third encrypted with AES,
    // which leaves the CRC-32 out.
    put32(zip.bytes, zip.central[1] + 24, 0xFFFFFFFF);
    // In a central record, offset 24 is the uncompressed size and offset 10 the compression
    // method. The local headers keep their old values, so the expectations below show that the
    // listing follows the central records.
    put16(zip.bytes, zip.central[2] + 10, 99);
    core::archive_memory source(zip.bytes.data(), zip.bytes.size());
    core::zip_archive reader;
    ASSERT_EQ(reader.open(source, "a.zip"), core::archive_result::ok);
    ASSERT_EQ(reader.count(), 3u);
    const struct {
        const char* name;
        uint32_t size;
        // A size or checksum counts only when its flag is set. The second entry still reports the
        // raw 0xFFFFFFFF, which must not be taken for a length.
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
    // An index past the last entry gives an empty name, not a null pointer.
    EXPECT_STREQ(reader.entry(3).name, "");
}

// Only a forward slash at the end makes a folder. A backslash there does not, nor does a slash
// further in, and an index past the end is no folder either.
TEST(ZipReader, NamesEndingInASlashAreFolders) {
    zip_made zip = make_zip({zip_file("roms/", {}, 0), zip_file("roms/a.gba", counting(50)),
                             zip_file("roms\\", {}, 0), zip_file("b/.gba", counting(5))});
    core::archive_memory source(zip.bytes.data(), zip.bytes.size());
    core::zip_archive reader;
    ASSERT_EQ(reader.open(source, "a.zip"), core::archive_result::ok);
    ASSERT_EQ(reader.count(), 4u);
    EXPECT_TRUE(reader.entry(0).folder);
    EXPECT_FALSE(reader.entry(1).folder);
    EXPECT_FALSE(reader.entry(2).folder);
    EXPECT_FALSE(reader.entry(3).folder);
    EXPECT_FALSE(reader.entry(4).folder);
}

TEST(ZipReader, TwoRecordsOfTheSameDataShareWhereItLies) {
    zip_made zip = make_zip({zip_file("a.gba", counting(400), 0), zip_file("b.gba", counting(400), 0)});
    // The second record points at the first one's data.
    put32(zip.bytes, zip.central[1] + 42, static_cast<uint32_t>(zip.local[0]));
    core::archive_memory source(zip.bytes.data(), zip.bytes.size());
    core::zip_archive reader;
    ASSERT_EQ(reader.open(source, "a.zip"), core::archive_result::ok);
    EXPECT_EQ(reader.entry(0).data_at, reader.entry(1).data_at);
    // Guards the comparison above: the shared place is the first entry's, so the second record's
    // own local header is no longer used.
    EXPECT_NE(reader.entry(0).data_at, zip.local[1]);
}

// Split counts as unsupported while truncated does not, though open_archive makes the one from the
// other: a part's name shows that the archive is whole elsewhere, while a plain cut is a fault of
// the file.
TEST(ArchiveResult, TheUnsupportedResultsNameWhatAReaderDoesNotRead) {
    const struct {
        core::archive_result result;
        bool unsupported;
    } cases[] = {
        {core::archive_result::ok, false},        {core::archive_result::damaged, false},
        {core::archive_result::encrypted, true},  {core::archive_result::unsupported, true},
        {core::archive_result::too_large, true},  {core::archive_result::out_of_memory, false},
        {core::archive_result::no_entry, false},  {core::archive_result::unreadable, false},
        {core::archive_result::declined, false},  {core::archive_result::split, true},
        {core::archive_result::truncated, false}, {core::archive_result::too_deep, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        EXPECT_EQ(core::archive_unsupported(c.result), c.unsupported);
    }
}

TEST(ZipReader, ADamagedEntrySaysSo) {
    zip_made zip = make_zip({zip_file("a.gba", counting(4000))});
    put32(zip.bytes, zip.central[0] + 16, 0x12345678);
    // The CRC-32 is changed alike in the central record (offset 16) and in the local header
    // (offset 14), so the two agree and only the data contradicts them. Opening therefore
    // succeeds, and the damage appears on extraction.
    put32(zip.bytes, zip.local[0] + 14, 0x12345678);
    core::archive_memory source(zip.bytes.data(), zip.bytes.size());
    core::zip_archive reader;
    ASSERT_EQ(reader.open(source, "a.zip"), core::archive_result::ok);
    Collector sink(65536, SIZE_MAX);
    EXPECT_EQ(reader.extract(0, sink), core::archive_result::damaged);
    EXPECT_EQ(reader.extract(1, sink), core::archive_result::no_entry);
}
