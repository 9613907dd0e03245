// The .gz reader on gzipped files made here with zlib's deflate (tests/support/zip_maker.h),
// each checked first against zlib's own gzip decoding, then damaged field by field.

#include "archive/gzip_archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "tests/support/zip_maker.h"

using bytes = std::vector<uint8_t>;
using core::archive_result;

namespace {

// Compressible data that is not strictly periodic: the 251-byte run is altered every 512 bytes by
// i >> 9. For i = 600 and seed 3 it gives 98 ^ 1 ^ 3 = 96. Different seeds below 256 give
// different bytes at each place, so two contents of one length can be told apart.
bytes pattern(size_t length, uint32_t seed) {
    bytes data(length);
    for (size_t i = 0; i < length; i++) data[i] = static_cast<uint8_t>((i % 251) ^ (i >> 9) ^ seed);
    return data;
}

// A xorshift generator with a fixed start, so each run gets the same bytes. The start must not be
// 0, which the shifts would keep at 0 for good. Deflate cannot shrink such data, so a gzipped file
// of it is about as long as its content, and tests can count on an offset lying inside the data.
bytes noise(size_t length) {
    bytes data(length);
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < length; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        data[i] = static_cast<uint8_t>(x);
    }
    return data;
}

// What zlib itself makes of a gzipped file: its first member's bytes.
bytes zlib_gunzip(const bytes& gz) {
    z_stream stream = {};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer, so it checks the
    // CRC-32 and the size too.
    EXPECT_EQ(inflateInit2(&stream, 16 + MAX_WBITS), Z_OK);
    bytes out, piece(1 << 16);
    // The cast is there for zlib's non-const pointer; inflate does not write to its input.
    stream.next_in = const_cast<Bytef*>(gz.data());
    stream.avail_in = static_cast<uInt>(gz.size());
    int status = Z_OK;
    // Runs on while zlib makes progress. Input that stops early ends the loop with Z_BUF_ERROR
    // instead of turning for ever, and the check after the loop reports it.
    while (status == Z_OK) {
        stream.next_out = piece.data();
        stream.avail_out = static_cast<uInt>(piece.size());
        status = inflate(&stream, Z_NO_FLUSH);
        // next_out stands just behind the last byte written, so this adds what the one call
        // produced and not the whole 64 KiB piece.
        out.insert(out.end(), piece.data(), stream.next_out);
    }
    EXPECT_EQ(status, Z_STREAM_END);
    inflateEnd(&stream);
    return out;
}

// Takes what comes, at most limit bytes, in rooms of 4 KiB.
class collector : public core::archive_sink {
public:
    explicit collector(size_t limit = SIZE_MAX) : limit(limit) {}
    uint8_t* room(uint32_t* length) override {
        // Checked before a room is given, so got may pass the limit by less than one room.
        if (got.size() >= limit) return nullptr;
        rooms++;
        place.assign(4096, 0);
        *length = 4096;
        return place.data();
    }
    void filled(uint32_t length) override { got.insert(got.end(), place.begin(), place.begin() + length); }
    bytes got;
    int rooms = 0;

private:
    size_t limit;
    bytes place;
};

// A source whose bytes from fail_at up to fail_to cannot be read.
class failing_source : public core::archive_source {
public:
    failing_source(const bytes& data, uint64_t fail_at, uint64_t fail_to)
        : data(data), fail_at(fail_at), fail_to(fail_to) {}
    uint64_t size() const override { return data.size(); }
    bool read(uint64_t offset, uint8_t* destination, uint32_t length) override {
        // Fails when the range asked for overlaps the bad one. With 10000 and 15000, a read of
        // 1000 at 9000 succeeds, one of 1001 fails, and a read at 15000 succeeds again. With both
        // ends at UINT64_MAX nothing fails, and the source just counts.
        if (offset + length > fail_at && offset < fail_to) return false;
        // Bytes read twice count twice, so the total measures the work done and not the part of
        // the file seen.
        bytes_read += length;
        // A read of nothing may come with a null destination, which memcpy does not allow even for
        // a length of 0.
        if (length) memcpy(destination, data.data() + offset, length);
        return true;
    }

    uint64_t bytes_read = 0;

private:
    // Not a copy: the file's bytes must outlive the source.
    const bytes& data;
    uint64_t fail_at, fail_to;
};

struct opened_file {
    archive_result opened;
    archive_result extracted;
    bytes got;
};

opened_file run(const bytes& gz, const char* name = "rom.gba.gz") {
    core::archive_memory source(gz.data(), gz.size());
    core::gzip_archive archive;
    // The extraction result starts as no_entry and stays so when opening fails, which is why the
    // tables pair a refused file with no_entry.
    opened_file r{archive.open(source, name), archive_result::no_entry, {}};
    if (r.opened != archive_result::ok) {
        // A failed opening must leave no entry behind.
        EXPECT_EQ(archive.count(), 0u);
        return r;
    }
    collector sink;
    r.extracted = archive.extract(0, sink);
    // Taken whatever the extraction returned, so that a caller can also check how much a failed
    // one let through.
    r.got = sink.got;
    return r;
}

// Its 19 characters and their closing zero follow the 10 fixed header bytes, so in a file with no
// other optional field the deflate data starts at offset 30. Some of the damage below relies on
// this.
const char* const rom_name = "ZARVONA (Japan).gba";

// A file with named false differs from one with an empty name: the first lacks the field, the
// second has it with nothing in it. Both must fall back to the file's own name.
gzip_item item(bytes content, bool named = true, std::string name = "", std::string comment = "",
               bytes extra = {}, bool header_crc = false) {
    gzip_item made;
    made.content = std::move(content);
    made.named = named;
    made.name = std::move(name);
    made.comment = std::move(comment);
    made.extra = std::move(extra);
    made.header_crc = header_crc;
    return made;
}

}  // namespace

TEST(GzipArchive, OneEntryNamedByItsHeaderOrByTheFile) {
    const bytes rom = pattern(70000, 3);
    // The first name is not valid UTF-8, as E9 is followed by a plain t, so it is read as Latin-1
    // and each E9 becomes C3 A9. The second is valid and must come through unchanged.
    const std::string latin1 = "\xE9t\xE9.gba", utf8 = "\xC3\xA9t\xC3\xA9 \xE3\x83\xAD\xE3\x83\xA0.gba";
    struct {
        const char* what;
        gzip_item item;
        const char* file;
        // The header's name is used unless it is empty, holds a slash, a backslash or a line
        // break, or is longer than 255 bytes: 251 + 4 is taken, 252 + 4 is not. Otherwise the
        // entry gets the file's name without its folders and without .gz in any case.
        std::string expected;
    } cases[] = {
        {"the header's name", item(rom, true, rom_name), "other.gz", rom_name},
        {"no name: the file's without .gz", item(rom, false), "ROM.gba.gz", "ROM.gba"},
        {"no name, a Windows path in another case", item(rom, false), "C:\\roms\\Rom.GBA.GZ", "Rom.GBA"},
        {"no name, a Unix path", item(rom, false), "/home/p/r.gba.gz", "r.gba"},
        {"no name, a file not named .gz", item(rom, false), "r.gba", "r.gba"},
        {"an empty name", item(rom, true, ""), "a.gba.gz", "a.gba"},
        {"a name with a folder", item(rom, true, "roms/z.gba"), "a.gba.gz", "a.gba"},
        {"a name with a Windows folder", item(rom, true, "roms\\z.gba"), "a.gba.gz", "a.gba"},
        {"a name with a line break", item(rom, true, "z\n.gba"), "a.gba.gz", "a.gba"},
        {"a Latin-1 name", item(rom, true, latin1), "a.gz", "\xC3\xA9t\xC3\xA9.gba"},
        {"a UTF-8 name", item(rom, true, utf8), "a.gz", utf8},
        {"the longest name taken", item(rom, true, std::string(251, 'n') + ".gba"), "a.gba.gz",
         std::string(251, 'n') + ".gba"},
        {"a longer name", item(rom, true, std::string(252, 'n') + ".gba"), "a.gba.gz", "a.gba"},
        {"every field", item(rom, true, rom_name, "made by a test", {'A', 'B', 2, 0, 7, 7}, true), "a.gz",
         rom_name},
        {"nothing in it", item({}, true, "empty.gba"), "a.gz", "empty.gba"},
        {"incompressible", item(noise(100000), true, rom_name), "a.gz", rom_name},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bytes gz = make_gzip(c.item);
        // Comes first so that a fault in how the test file was made is not blamed on the reader.
        ASSERT_EQ(zlib_gunzip(gz), c.item.content);
        core::archive_memory source(gz.data(), gz.size());
        core::gzip_archive archive;
        ASSERT_EQ(archive.open(source, c.file), archive_result::ok);
        ASSERT_EQ(archive.count(), 1u);
        core::archive_entry entry = archive.entry(0);
        EXPECT_EQ(std::string(entry.name), c.expected);
        EXPECT_FALSE(entry.folder);
        EXPECT_TRUE(entry.recorded.size_known && entry.recorded.crc_known);
        EXPECT_EQ(entry.recorded.size, c.item.content.size());
        EXPECT_EQ(entry.recorded.crc32,
                  crc32(0, c.item.content.data(), static_cast<uInt>(c.item.content.size())));
        collector sink;
        EXPECT_EQ(archive.extract(0, sink), archive_result::ok);
        EXPECT_EQ(sink.got, c.item.content);
        // A gzipped file has one entry, so index 1 is already out of range, for extracting as for
        // listing.
        EXPECT_EQ(archive.extract(1, sink), archive_result::no_entry);
        EXPECT_STREQ(archive.entry(1).name, "");
    }
}

TEST(GzipArchive, ADamagedOrLyingFileIsRefused) {
    const bytes rom = pattern(50000, 5);
    using change = std::function<void(bytes&)>;
    // The last 8 bytes: the CRC-32, then at + 4 the size, both little-endian. Worked out from the
    // current length at each call, so it must be asked again once bytes are added.
    auto trailer = [](bytes& gz) { return gz.size() - 8; };
    struct {
        const char* what;
        change damage;
        archive_result opened;
        archive_result extracted;  // when it opened
    } cases[] = {
        {"nothing wrong", [](bytes&) {}, archive_result::ok, archive_result::ok},
        {"a size one more than the data",
         [&](bytes& gz) { put32(gz, trailer(gz) + 4, get32(gz, trailer(gz) + 4) + 1); },
         archive_result::damaged, archive_result::no_entry},
        {"a size one less than the data",
         [&](bytes& gz) { put32(gz, trailer(gz) + 4, get32(gz, trailer(gz) + 4) - 1); },
         archive_result::damaged, archive_result::no_entry},
        {"another CRC-32", [&](bytes& gz) { gz[trailer(gz)] ^= 1; }, archive_result::damaged,
         archive_result::no_entry},
        {"a size the data cannot inflate to", [&](bytes& gz) { put32(gz, trailer(gz) + 4, 0x7FFFFFF0); },
         archive_result::damaged, archive_result::no_entry},
        {"a size smaller than the data could be", [&](bytes& gz) { put32(gz, trailer(gz) + 4, 3); },
         archive_result::damaged, archive_result::no_entry},
        {"a second member",
         [&](bytes& gz) {
             // The second member also holds 50000 bytes, so the size at the end of the file fits
             // the first member's data. The different seed makes the CRC-32 differ.
             bytes second = make_gzip(item(pattern(50000, 9), true, "b.gba"));
             gz.insert(gz.end(), second.begin(), second.end());
         },
         archive_result::damaged, archive_result::no_entry},
        {"the same member twice",
         [&](bytes& gz) {
             // Copied first, since a vector cannot insert a range of itself. Here the last trailer
             // matches the first member in both size and CRC-32, so only the bytes left over
             // between the end of the first stream and that trailer give it away.
             bytes again = gz;
             gz.insert(gz.end(), again.begin(), again.end());
         },
         archive_result::damaged, archive_result::no_entry},
        {"bytes between the stream and the trailer",
         [&](bytes& gz) { gz.insert(gz.begin() + static_cast<ptrdiff_t>(trailer(gz)), 4, 0); },
         archive_result::damaged, archive_result::no_entry},
        {"a changed byte of the data", [&](bytes& gz) { gz[40] ^= 0x55; }, archive_result::damaged,
         archive_result::no_entry},
        {"reserved flags", [](bytes& gz) { gz[3] |= 0x20; }, archive_result::damaged,
         archive_result::no_entry},
        {"a header checksum that fails",
         [](bytes& gz) {
             gz[3] |= 2;
             // Flag 2 announces a checksum of the header, which stands after the name: 10 + 19 + 1
             // = offset 30. The two bytes are inserted there, so the data behind them stays whole.
             gz.insert(gz.begin() + 10 + strlen(rom_name) + 1, {0x12, 0x34});
         },
         archive_result::damaged, archive_result::no_entry},
        {"a name that never ends",
         [](bytes& gz) {
             gz.resize(10 + 5);
             // Flag 8 says that a name follows, but the file ends after five of its characters,
             // without the closing zero.
             gz[3] = 8;
         },
         archive_result::truncated, archive_result::no_entry},
        {"an extra field longer than the file",
         [](bytes& gz) {
             gz[3] = 4;
             // With flag 4 alone, the two bytes at offset 10 are the length of the extra field
             // instead of the start of the name. 65535 is more than the whole file, whose content
             // is 50000 bytes.
             put16(gz, 10, 0xFFFF);
         },
         archive_result::truncated, archive_result::no_entry},
        {"the header alone", [](bytes& gz) { gz.resize(10); }, archive_result::truncated,
         archive_result::no_entry},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so no damage carries over.
        bytes gz = make_gzip(item(rom, true, rom_name));
        c.damage(gz);
        opened_file r = run(gz);
        EXPECT_EQ(r.opened, c.opened);
        if (r.opened != archive_result::ok) continue;
        EXPECT_EQ(r.extracted, c.extracted);
        // Never more than the recorded size.
        EXPECT_LE(r.got.size(), get32(gz, gz.size() - 4));
    }
}

TEST(GzipArchive, CutAnywhereItIsNeverWhole) {
    const bytes gz = make_gzip(item(pattern(20000, 7), true, rom_name));
    // Goes through each length from 0 to one byte short of the whole. A cut may be noticed on
    // opening or on extracting, but one of the two must report it, and as damage or truncation,
    // not as some other failure.
    for (size_t length = 0; length < gz.size(); length++) {
        bytes cut(gz.begin(), gz.begin() + static_cast<ptrdiff_t>(length));
        opened_file r = run(cut);
        if (r.opened == archive_result::ok) {
            EXPECT_TRUE(r.extracted == archive_result::damaged || r.extracted == archive_result::truncated)
                << length << ": " << static_cast<int>(r.extracted);
        } else {
            EXPECT_TRUE(r.opened == archive_result::damaged || r.opened == archive_result::truncated)
                << length << ": " << static_cast<int>(r.opened);
        }
    }
}

TEST(GzipArchive, InflationStopsAtTheRecordedSize) {
    // 64 MiB said to be 8 MiB, with those bytes' CRC-32: the data is read only as far as
    // they take, an eighth of it, not to its end, and the file does not open.
    const bytes content = pattern(64u << 20, 11);
    bytes gz = make_gzip(item(content, true, rom_name));
    put32(gz, gz.size() - 4, 8u << 20);
    // Size and CRC-32 both fit the first 8 MiB, so neither can expose the file. What does is that
    // the stream has not ended when the recorded size is reached.
    put32(gz, gz.size() - 8, static_cast<uint32_t>(crc32(0, content.data(), 8u << 20)));
    // Makes sure the compressed file is large enough for the share that was read to mean
    // something.
    ASSERT_GT(gz.size(), 1u << 20);
    failing_source source(gz, UINT64_MAX, UINT64_MAX);
    core::gzip_archive archive;
    EXPECT_EQ(archive.open(source, "a.gz"), archive_result::damaged);
    // About an eighth is needed; a quarter leaves room for reading ahead and for the header and
    // trailer, yet is far from the whole.
    EXPECT_LE(source.bytes_read, gz.size() / 4);
}

TEST(GzipArchive, ASizeOfTwoGibibytesIsRefusedBeforeAByteGoes) {
    // Deflate yields at most about 1032 bytes from one, so 2200000 bytes could stand for
    // 2270400000, more than the 2147483648 claimed. A shorter file would be refused on opening as
    // impossible, and the extraction would not be reached.
    bytes data = noise(2200000);
    bytes gz = make_gzip(item(data, true, rom_name));
    put32(gz, gz.size() - 4, 0x80000000u);
    core::archive_memory source(gz.data(), gz.size());
    core::gzip_archive archive;
    ASSERT_EQ(archive.open(source, "a.gz"), archive_result::ok);
    EXPECT_EQ(archive.entry(0).recorded.size, 0x80000000u);
    collector sink;
    EXPECT_EQ(archive.extract(0, sink), archive_result::too_large);
    // Refused by its size before the sink is asked for its first room.
    EXPECT_EQ(sink.rooms, 0);
    EXPECT_TRUE(core::archive_unsupported(archive_result::too_large));
}

TEST(GzipArchive, ASourceThatFailsIsUnreadable) {
    // Noise keeps the file near 20000 bytes, so offset 10000 lies inside the compressed data.
    const bytes gz = make_gzip(item(noise(20000), true, rom_name));
    // At the header, at the trailer, in the data; and, once open, at the data again.
    for (uint64_t fail_at : {uint64_t{0}, uint64_t{gz.size() - 4}, uint64_t{10000}}) {
        SCOPED_TRACE(fail_at);
        failing_source source(gz, fail_at, fail_at + 5000);
        core::gzip_archive archive;
        EXPECT_EQ(archive.open(source, "a.gz"), archive_result::unreadable);
        EXPECT_EQ(archive.count(), 0u);
    }
    failing_source source(gz, UINT64_MAX, UINT64_MAX);
    core::gzip_archive archive;
    ASSERT_EQ(archive.open(source, "a.gz"), archive_result::ok);
    // The reader that has just opened well is used again, so nothing kept from the first opening
    // may hide the failure of the second.
    failing_source failing(gz, 10000, 15000);
    ASSERT_EQ(archive.open(failing, "a.gz"), archive_result::unreadable);
}

TEST(GzipArchive, TheListKnowsItByItsSignatureAndItsEnding) {
    const bytes gz = make_gzip(item(pattern(100, 1), true, rom_name));
    const core::archive_kind* kind = core::archive_kind_of(gz.data(), static_cast<uint32_t>(gz.size()));
    ASSERT_NE(kind, nullptr);
    EXPECT_STREQ(kind->ending, ".gz");
    EXPECT_STREQ(kind->media_type, "application/gzip");
    // Compares pointers: name and signature must lead to the same element of the list, not to two
    // alike.
    EXPECT_EQ(core::archive_kind_named("Z.GBA.GZ"), kind);
    // Another method than deflate is no gzipped file this reader reads.
    bytes other = gz;
    other[2] = 7;
    EXPECT_EQ(core::archive_kind_of(other.data(), static_cast<uint32_t>(other.size())), nullptr);
    std::unique_ptr<core::archive> archive(kind->make());
    ASSERT_NE(archive, nullptr);
    core::archive_memory source(gz.data(), gz.size());
    ASSERT_EQ(core::open_archive(*archive, source, *kind, "dir/Z.gba.gz"), archive_result::ok);
    // The name in the header wins over the one made from the path.
    EXPECT_STREQ(archive->entry(0).name, rom_name);
    core::archive_memory wrong(other.data(), other.size());
    // The same reader is reused, and the wrong signature is refused although it had a good file
    // open before.
    EXPECT_EQ(core::open_archive(*archive, wrong, *kind, "Z.gba.gz"), archive_result::damaged);
}

// A small file whose trailer claims far more than any ROM opens as the trailer says, with
// nothing inflated: only its header and its trailer are read (a few KiB of its 2 MiB).
// Extracting it inflates, and finds the trailer false.
TEST(GzipArchive, AMemberLargerThanAnyRomIsListedWithoutInflating) {
    const bytes content = pattern(2u << 20, 12);
    bytes gz = make_gzip(item(content, true, rom_name));
    const uint32_t claimed = core::largest_gzip_checked + 1;
    // The claim must stay within deflate's limit of about 1032 to 1. Otherwise the file would be
    // refused on opening for a size its data cannot reach, and the listing would go untested.
    ASSERT_LE(claimed / 1032, gz.size());
    put32(gz, gz.size() - 4, claimed);
    failing_source source(gz, UINT64_MAX, UINT64_MAX);
    core::gzip_archive archive;
    ASSERT_EQ(archive.open(source, "a.gz"), archive_result::ok);
    // Reading so little of a much longer file shows that the data was not inflated.
    EXPECT_LT(source.bytes_read, 16u << 10);
    EXPECT_EQ(archive.entry(0).recorded.size, claimed);
    collector sink;
    // The stream ends after 2 MiB, short of the claimed size, and that is found only now.
    EXPECT_EQ(archive.extract(0, sink), archive_result::damaged);
}
