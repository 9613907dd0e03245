// Feeds arbitrary bytes to recogniseFile as a whole file and as the start of a longer
// one, with and without an expected ROM, and checks what any answer must be: texts
// zero-terminated printable UTF-8, nothing looked at past the bytes wanted, a blank
// file's looked-at bytes all its fill byte. The same bytes also go to the expected
// ROM's reader.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "job/file_facts.h"

namespace {

// Zero-terminated within its array, printable UTF-8 (the only bytes under 0x80 are
// printable ASCII).
void checkText(const char* text, size_t room) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(text);
    size_t n = strnlen(text, room);
    if (n == room) abort();
    for (size_t i = 0; i < n;) {
        if (b[i] < 0x80) {
            if (b[i] < 0x20 || b[i] == 0x7F) abort();
            i++;
            continue;
        }
        size_t follow = b[i] >= 0xF0 ? 3 : b[i] >= 0xE0 ? 2 : b[i] >= 0xC2 ? 1 : 0;
        if (follow == 0 || i + follow >= n) abort();
        for (size_t k = 1; k <= follow; k++)
            if ((b[i + k] & 0xC0) != 0x80) abort();
        i += follow + 1;
    }
}

void check(const FileFacts& facts, const FileStart& file, const ExpectedRom* expected) {
    uint64_t most = file.length < file.whole.size ? file.length : file.whole.size;
    if (most > fileFactsWanted) most = fileFactsWanted;
    if (facts.looked != most || facts.whole.size != file.whole.size) abort();
    if ((facts.kind == FileKind::empty) != (file.whole.size == 0)) abort();
    checkText(facts.rom.title, sizeof facts.rom.title);
    checkText(facts.rom.gameCode, sizeof facts.rom.gameCode);
    checkText(facts.rom.maker, sizeof facts.rom.maker);
    bool rom = facts.kind == FileKind::gbaRom || facts.kind == FileKind::dsRom ||
               facts.kind == FileKind::gbRom || facts.kind == FileKind::nesRom ||
               facts.kind == FileKind::snesRom || facts.kind == FileKind::n64Rom;
    if (!rom && (facts.rom.title[0] || facts.rom.gameCode[0] || facts.rom.maker[0])) abort();
    if ((facts.comparison != RomComparison::none) != (facts.kind == FileKind::gbaRom && expected != nullptr))
        abort();
    if (facts.kind == FileKind::blank) {
        if (facts.fill != 0x00 && facts.fill != 0xFF) abort();
        for (uint32_t i = 0; i < facts.looked; i++)
            if (file.bytes[i] != facts.fill) abort();
        if (facts.looked == file.whole.size && !facts.fillWhole) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fileFactsWanted + 64) return 0;
    // An exact-size copy, so that AddressSanitizer sees any read past the bytes given.
    std::vector<uint8_t> bytes(data, data + size);
    ExpectedRom expected;
    bool haveExpected = readExpectedRom(bytes.data(), static_cast<uint32_t>(size), &expected);

    FileStart held;
    held.bytes = bytes.data();
    held.length = static_cast<uint32_t>(size);
    held.whole.size = size;
    check(recogniseFile(held), held, nullptr);
    if (haveExpected) check(recogniseFile(held, &expected), held, &expected);

    // The same bytes as the start of a longer file whose CRC-32 is the last four bytes.
    FileStart start = held;
    start.whole.size = size + (size ? data[0] : 1) + 1;
    start.whole.crc_known = size >= 4;
    if (start.whole.crc_known) memcpy(&start.whole.crc32, data + size - 4, 4);
    ExpectedRom other;
    if (size >= 8) memcpy(&other, data + size / 2, sizeof other < size / 2 ? sizeof other : size / 2);
    check(recogniseFile(start, &other), start, &other);

    return 0;
}
