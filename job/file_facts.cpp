#include "job/file_facts.h"

#include <cstring>

#include "archive/archive.h"
#include "patch/crc32.h"

namespace {

// The leading bytes that recognition may read, and what it knows of the rest.
struct Start {
    const uint8_t* bytes;
    uint32_t length;
    uint64_t size;

    bool has(uint32_t end) const { return end <= length; }
    bool at(uint32_t offset, const char* signature, uint32_t n) const {
        return has(offset + n) && memcmp(bytes + offset, signature, n) == 0;
    }
    uint32_t le16(uint32_t offset) const { return bytes[offset] | bytes[offset + 1] << 8; }
    uint32_t le32(uint32_t offset) const { return le16(offset) | le16(offset + 2) << 16; }
};

bool isAlphanumeric(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A header's text field of n bytes, up to its first zero byte and without its trailing
// spaces, as printable UTF-8; kana: bytes 0xA1 to 0xDF are JIS X 0201's half-width
// katakana, U+FF61 to U+FF9F. Byte i of the field is read at index(i), so that a ROM
// stored in another byte order reads as its header says.
template <typename Index>
void headerText(const uint8_t* bytes, uint32_t n, Index index, bool kana, char* out, uint32_t room) {
    uint32_t end = 0;
    while (end < n && bytes[index(end)] != 0) end++;
    while (end > 0 && bytes[index(end - 1)] == ' ') end--;
    uint32_t w = 0;
    for (uint32_t i = 0; i < end && w + 4 <= room; i++) {
        uint8_t c = bytes[index(i)];
        if (c >= 0x20 && c < 0x7F) {
            out[w++] = static_cast<char>(c);
        } else if (kana && c >= 0xA1 && c <= 0xDF) {
            uint32_t code = 0xFF61 + (c - 0xA1);
            out[w++] = static_cast<char>(0xE0 | code >> 12);
            out[w++] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out[w++] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out[w++] = '?';
        }
    }
    out[w] = 0;
}

uint32_t inOrder(uint32_t i) {
    return i;
}

void plainText(const uint8_t* bytes, uint32_t n, char* out, uint32_t room) {
    headerText(bytes, n, inOrder, false, out, room);
}

// A code of n letters or digits; any other byte shows as "?". A field of zero bytes or
// spaces holds none.
void code(const uint8_t* bytes, uint32_t n, char* out) {
    bool unset = true;
    for (uint32_t i = 0; i < n; i++) {
        out[i] = isAlphanumeric(bytes[i]) ? static_cast<char>(bytes[i]) : '?';
        unset = unset && (bytes[i] == 0 || bytes[i] == ' ');
    }
    out[unset ? 0 : n] = 0;
}

void hexByte(uint8_t byte, char* out) {
    static const char digits[] = "0123456789ABCDEF";
    out[0] = digits[byte >> 4];
    out[1] = digits[byte & 15];
    out[2] = 0;
}

// The last letter of a game code. The Nintendo 64 gives some letters other markets.
GameRegion regionLetter(char letter, bool n64) {
    if (n64) {
        switch (letter) {
        case 'B': return GameRegion::brazil;
        case 'N': return GameRegion::canada;
        case 'W': return GameRegion::scandinavia;
        case 'G':
        case 'L':
        case 'M':
        case 'O':
        case 'Q':
        case 'R':
        case 'T':
        case 'V':
        case 'Z': return GameRegion::unknown;
        default: break;
        }
    }
    switch (letter) {
    case 'A': return GameRegion::asia;
    case 'C': return GameRegion::china;
    case 'D': return GameRegion::germany;
    case 'E': return GameRegion::usa;
    case 'F': return GameRegion::france;
    case 'H': return GameRegion::netherlands;
    case 'I': return GameRegion::italy;
    case 'J': return GameRegion::japan;
    case 'K': return GameRegion::korea;
    case 'L': return GameRegion::usa;
    case 'M': return GameRegion::sweden;
    case 'N': return GameRegion::norway;
    case 'O': return GameRegion::international;
    case 'P': return GameRegion::europe;
    case 'Q': return GameRegion::denmark;
    case 'R': return GameRegion::russia;
    case 'S': return GameRegion::spain;
    case 'T': return GameRegion::usaAustralia;
    case 'U': return GameRegion::australia;
    case 'V': return GameRegion::europeAustralia;
    case 'W':
    case 'X':
    case 'Y':
    case 'Z': return GameRegion::europe;
    default: return GameRegion::unknown;
    }
}

GameRegion snesDestination(uint8_t code) {
    static const GameRegion regions[] = {
        GameRegion::japan,     GameRegion::usa,       GameRegion::europe,        GameRegion::sweden,
        GameRegion::finland,   GameRegion::denmark,   GameRegion::france,        GameRegion::netherlands,
        GameRegion::spain,     GameRegion::germany,   GameRegion::italy,         GameRegion::china,
        GameRegion::indonesia, GameRegion::korea,     GameRegion::international, GameRegion::canada,
        GameRegion::brazil,    GameRegion::australia,
    };
    return code < sizeof regions / sizeof regions[0] ? regions[code] : GameRegion::unknown;
}

// The Game Boy Advance header, bytes 0xA0 to 0xBF: its complement at 0xBD makes the
// bytes from 0xA0 to 0xBD and 0x19 sum to zero.
constexpr uint32_t gbaFixedByte = 0xB2 - gbaHeaderStart, gbaComplement = 0xBD - gbaHeaderStart;

bool gbaComplementHolds(const uint8_t* header) {
    uint32_t sum = 0x19;
    for (uint32_t i = 0; i <= gbaComplement; i++) sum += header[i];
    return (sum & 0xFF) == 0;
}

RomFacts gbaFacts(const uint8_t* header) {
    RomFacts rom;
    plainText(header, 12, rom.title, sizeof rom.title);
    code(header + 0x0C, 4, rom.gameCode);
    code(header + 0x10, 2, rom.maker);
    rom.region = regionLetter(rom.gameCode[3], false);
    rom.revision = header[0xBC - gbaHeaderStart];
    rom.check = gbaComplementHolds(header) ? HeaderCheck::holds : HeaderCheck::fails;
    return rom;
}

// A GBA ROM has the header's fixed byte and either its complement or, at its start, the
// ARM branch over the header that every cartridge begins with: one byte alone is too
// often there by chance.
bool isGba(const Start& s) {
    if (!s.has(gbaHeaderStart + gbaHeaderLength)) return false;
    const uint8_t* header = s.bytes + gbaHeaderStart;
    return header[gbaFixedByte] == 0x96 && (gbaComplementHolds(header) || s.bytes[3] == 0xEA);
}

RomComparison compare(const RomFacts& rom, uint64_t size, const ExpectedRom& expected) {
    RomFacts want = expectedRomFacts(expected);
    if (memcmp(rom.gameCode, want.gameCode, 3) != 0) return RomComparison::otherGame;
    if (rom.gameCode[3] != want.gameCode[3]) return RomComparison::otherRegion;
    if (rom.revision != want.revision) return RomComparison::otherRevision;
    if (size != expected.size) return RomComparison::otherSize;
    return RomComparison::otherBytes;
}

// CRC-16 with the reflected polynomial 0xA001, from 0xFFFF: the DS header's.
uint32_t crc16(const uint8_t* bytes, uint32_t length) {
    uint32_t crc = 0xFFFF;
    for (uint32_t i = 0; i < length; i++) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; bit++) crc = crc & 1 ? crc >> 1 ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// The DS header holds the CRC-16 of the logo that every cartridge shows, 0xCF56, at
// 0x15C, and its own CRC-16 at 0x15E.
bool readDs(const Start& s, RomFacts* rom) {
    if (!s.has(0x160) || s.le16(0x15C) != 0xCF56) return false;
    bool holds = crc16(s.bytes, 0x15E) == s.le16(0x15E);
    uint8_t unit = s.bytes[0x12];
    // Without its checksum, the unit code and the chip's size must still make sense.
    if (!holds && (unit > 3 || unit == 1 || s.bytes[0x14] > 0x0F)) return false;
    plainText(s.bytes, 12, rom->title, sizeof rom->title);
    code(s.bytes + 0x0C, 4, rom->gameCode);
    code(s.bytes + 0x10, 2, rom->maker);
    rom->region = regionLetter(rom->gameCode[3], false);
    rom->revision = s.bytes[0x1E];
    rom->check = holds ? HeaderCheck::holds : HeaderCheck::fails;
    rom->dsUnit = unit == 3 ? DsUnit::dsiOnly : unit == 2 ? DsUnit::dsiEnhanced : DsUnit::ds;
    return true;
}

// The Nintendo logo that the Game Boy's boot program compares, at 0x104.
const uint8_t gbLogo[48] = {
    0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83, 0x00, 0x0C, 0x00, 0x0D,
    0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E, 0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99,
    0xBB, 0xBB, 0x67, 0x63, 0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E,
};

bool readGb(const Start& s, RomFacts* rom) {
    if (!s.has(0x150) || memcmp(s.bytes + 0x104, gbLogo, sizeof gbLogo) != 0) return false;
    const uint8_t* b = s.bytes;
    uint8_t flag = b[0x143];
    rom->gbColour = flag == 0xC0 ? GbColour::only : flag == 0x80 ? GbColour::enhanced : GbColour::none;
    uint32_t titleLength = rom->gbColour == GbColour::none ? 16 : 15;
    // Later colour cartridges end their title at 0x13E and put a four-letter code after
    // it, whose first letter names the cartridge's features.
    if (rom->gbColour != GbColour::none && b[0x13F] != 0 && strchr("ABHKV", b[0x13F]) &&
        isAlphanumeric(b[0x140]) && isAlphanumeric(b[0x141]) && isAlphanumeric(b[0x142])) {
        titleLength = 11;
        code(b + 0x13F, 4, rom->gameCode);
    }
    plainText(b + 0x134, titleLength, rom->title, sizeof rom->title);
    if (b[0x14B] == 0x33)
        code(b + 0x144, 2, rom->maker);
    else
        hexByte(b[0x14B], rom->maker);
    rom->region = b[0x14A] == 0   ? GameRegion::japan
                  : b[0x14A] == 1 ? GameRegion::outsideJapan
                                  : GameRegion::unknown;
    rom->revision = b[0x14C];
    uint32_t sum = 0;
    for (uint32_t i = 0x134; i <= 0x14C; i++) sum = sum - b[i] - 1;
    rom->check = (sum & 0xFF) == b[0x14D] ? HeaderCheck::holds : HeaderCheck::fails;
    return true;
}

bool readNes(const Start& s, RomFacts* rom) {
    if (!s.at(0, "NES\x1A", 4) || !s.has(16)) return false;
    rom->nes2 = (s.bytes[7] & 0x0C) == 0x08;
    return true;
}

// The first word 0x80371240, as it reads in each byte order.
bool readN64(const Start& s, RomFacts* rom) {
    if (!s.has(0x40)) return false;
    uint32_t swap;
    if (s.at(0, "\x80\x37\x12\x40", 4)) {
        rom->n64Order = N64Order::bigEndian;
        swap = 0;
    } else if (s.at(0, "\x37\x80\x40\x12", 4)) {
        rom->n64Order = N64Order::byteSwapped;
        swap = 1;
    } else if (s.at(0, "\x40\x12\x37\x80", 4)) {
        rom->n64Order = N64Order::littleEndian;
        swap = 3;
    } else {
        return false;
    }
    auto index = [swap](uint32_t base) { return [base, swap](uint32_t i) { return (base + i) ^ swap; }; };
    headerText(s.bytes, 20, index(0x20), true, rom->title, sizeof rom->title);
    uint8_t gameCode[4];
    for (uint32_t i = 0; i < 4; i++) gameCode[i] = s.bytes[index(0x3B)(i)];
    code(gameCode, 4, rom->gameCode);
    rom->region = regionLetter(rom->gameCode[3], true);
    rom->revision = s.bytes[index(0x3F)(0)];
    return true;
}

// The SNES header at 0x7FC0 or 0xFFC0 of the ROM, after a copier's 512-byte header when
// the file has one: a map mode of 0x20 to 0x3F at 0x15 and the checksum and its
// complement at 0x1E and 0x1C, which together have every bit set.
bool snesHeaderAt(const Start& s, uint32_t at) {
    if (!s.has(at + 0x20)) return false;
    const uint8_t* h = s.bytes + at;
    return (h[0x15] & 0xE0) == 0x20 && (s.le16(at + 0x1C) ^ s.le16(at + 0x1E)) == 0xFFFF;
}

bool readSnes(const Start& s, RomFacts* rom) {
    // The size tells a copier's header first (a ROM is made of whole kibibytes); then
    // the other way is tried too.
    uint32_t copier = s.size % 1024 == 512 ? 512 : 0;
    const uint32_t candidates[4][2] = {
        {copier, 0x7FC0}, {copier, 0xFFC0}, {512 - copier, 0x7FC0}, {512 - copier, 0xFFC0}};
    for (auto& candidate : candidates) {
        uint32_t at = candidate[0] + candidate[1];
        if (!snesHeaderAt(s, at)) continue;
        const uint8_t* h = s.bytes + at;
        rom->snesCopierHeader = candidate[0] != 0;
        rom->snesHiRom = candidate[1] == 0xFFC0;
        headerText(h, 21, inOrder, true, rom->title, sizeof rom->title);
        rom->region = snesDestination(h[0x19]);
        // Maker 0x33 means a newer header whose maker and game code lie just before it.
        if (h[0x1A] == 0x33) {
            code(h - 0x10, 2, rom->maker);
            code(h - 0x0E, 4, rom->gameCode);
        } else {
            hexByte(h[0x1A], rom->maker);
        }
        rom->revision = h[0x1B];
        return true;
    }
    return false;
}

bool readPatch(const Start& s, PatchFormat* format) {
    if (s.at(0, "UPS1", 4))
        *format = PatchFormat::ups;
    else if (s.at(0, "BPS1", 4))
        *format = PatchFormat::bps;
    else if (s.at(0, "PATCH", 5))
        *format = PatchFormat::ips;
    else if (s.at(0, "\xD6\xC3\xC4\x00", 4))
        *format = PatchFormat::vcdiff;
    else
        return false;
    return true;
}

// Files a player picks by mistake that are neither ROMs nor archives: pictures, documents
// and programs, by their signatures. A Windows program's header says where its "PE"
// signature lies; one that points past the bytes looked at is not told.
FileKind otherKind(const Start& s) {
    if (s.at(0, "\x89PNG\r\n\x1A\n", 8)) return FileKind::png;
    if (s.at(0, "\xFF\xD8\xFF", 3)) return FileKind::jpeg;
    if (s.at(0, "%PDF-", 5)) return FileKind::pdf;
    if (s.at(0,
             "\x7F"
             "ELF",
             4))
        return FileKind::linuxProgram;
    if (s.at(0, "MZ", 2) && s.has(0x40) && s.le32(0x3C) <= s.length - 4 && s.at(s.le32(0x3C), "PE\0\0", 4))
        return FileKind::windowsProgram;
    return FileKind::unknown;
}

// A tar header's checksum at 148, in octal: the sum of its 512 bytes with those eight
// counted as spaces (as unsigned bytes, or as signed ones by some old tars).
bool tarChecksumHolds(const Start& s) {
    if (!s.has(512)) return false;
    const uint8_t* b = s.bytes;
    uint32_t at = 148, end = 156;
    while (at < end && (b[at] == ' ' || b[at] == 0)) at++;
    uint32_t recorded = 0, digits = 0;
    for (; at < end && b[at] >= '0' && b[at] <= '7'; at++, digits++) recorded = recorded * 8 + (b[at] - '0');
    if (digits == 0 || (at < end && b[at] != ' ' && b[at] != 0)) return false;
    uint32_t sum = 0;
    int32_t signedSum = 0;
    for (uint32_t i = 0; i < 512; i++) {
        uint8_t c = i >= 148 && i < 156 ? ' ' : b[i];
        sum += c;
        signedSum += static_cast<int8_t>(c);
    }
    return recorded == sum || static_cast<int32_t>(recorded) == signedSum;
}

// The format of a kind the list of archive kinds holds, by its ending.
bool listedFormat(const core::archive_kind& kind, ArchiveFormat* format) {
    static const struct {
        const char* ending;
        ArchiveFormat format;
    } formats[] = {
        {".zip", ArchiveFormat::zip}, {".7z", ArchiveFormat::sevenZip}, {".gz", ArchiveFormat::gzip}};
    for (auto& f : formats) {
        if (strcmp(kind.ending, f.ending) == 0) {
            *format = f.format;
            return true;
        }
    }
    return false;
}

bool readArchive(const Start& s, ArchiveFormat* format, const core::archive_kind** kind) {
    // The kinds the job reads by their signatures in the list; then those it only names.
    const core::archive_kind* listed = core::archive_kind_of(s.bytes, s.length);
    if (listed && listedFormat(*listed, format)) {
        *kind = listed;
        return true;
    }
    static const struct {
        const char* signature;
        uint32_t length;
        ArchiveFormat format;
    } signatures[] = {
        {"Rar!\x1A\x07\x00", 7, ArchiveFormat::rar4},
        {"Rar!\x1A\x07\x01\x00", 8, ArchiveFormat::rar5},
        {"\xFD\x37zXZ\x00", 6, ArchiveFormat::xz},
        {"\x28\xB5\x2F\xFD", 4, ArchiveFormat::zstd},
    };
    for (auto& signature : signatures) {
        if (s.at(0, signature.signature, signature.length)) {
            *format = signature.format;
            return true;
        }
    }
    // "BZh", the block size from 1 to 9, then a block's or the stream end's magic.
    if (s.at(0, "BZh", 3) && s.has(10) && s.bytes[3] >= '1' && s.bytes[3] <= '9' &&
        (s.at(4, "\x31\x41\x59\x26\x53\x59", 6) || s.at(4, "\x17\x72\x45\x38\x50\x90", 6))) {
        *format = ArchiveFormat::bzip2;
        return true;
    }
    if ((s.at(257, "ustar\0", 6) || s.at(257, "ustar  \0", 8)) && tarChecksumHolds(s)) {
        *format = ArchiveFormat::tar;
        return true;
    }
    return false;
}

// Every byte the same, 0x00 or 0xFF.
bool blankStart(const Start& s, uint8_t* fill) {
    uint8_t first = s.bytes[0];
    if (first != 0x00 && first != 0xFF) return false;
    for (uint32_t i = 1; i < s.length; i++)
        if (s.bytes[i] != first) return false;
    *fill = first;
    return true;
}

// Printable UTF-8: characters from U+0020 (and tab, line feed, form feed, carriage
// return) in their shortest form, no surrogates. A character cut by the end of the bytes
// looked at counts when the file goes on.
bool printable(const Start& s) {
    const uint8_t* b = s.bytes;
    uint32_t n = s.length;
    for (uint32_t i = 0; i < n;) {
        uint8_t c = b[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') return false;
            if (c == 0x7F) return false;
            i++;
            continue;
        }
        uint32_t follow, least;
        uint32_t code;
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1, least = 0x80, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2, least = 0x800, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3, least = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        uint32_t j = 1;
        for (; j <= follow && i + j < n; j++) {
            if ((b[i + j] & 0xC0) != 0x80) return false;
            code = code << 6 | (b[i + j] & 0x3F);
        }
        if (j <= follow) return n < s.size;  // cut by the end of what was looked at
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (code >= 0x80 && code < 0xA0) return false;  // C1 controls
        i += j;
    }
    return true;
}

// HTML or XML: after a byte order mark and white space, one of the tags that begin a
// page or a document, in any case.
bool markup(const Start& s) {
    uint32_t i = s.at(0, "\xEF\xBB\xBF", 3) ? 3 : 0;
    while (i < s.length &&
           (s.bytes[i] == ' ' || s.bytes[i] == '\t' || s.bytes[i] == '\n' || s.bytes[i] == '\r'))
        i++;
    static const char* const tags[] = {"<!doctype html", "<html", "<head",  "<body", "<?xml", "<!--",
                                       "<script",        "<meta", "<title", "<link", "<style"};
    for (const char* tag : tags) {
        uint32_t n = static_cast<uint32_t>(strlen(tag));
        if (!s.has(i + n)) continue;
        uint32_t k = 0;
        while (k < n && (s.bytes[i + k] | (isAlphanumeric(s.bytes[i + k]) ? 0x20 : 0)) == tag[k]) k++;
        if (k == n) return true;
    }
    return false;
}

bool isSaveSize(uint64_t size) {
    return size == 512 || size == 8 << 10 || size == 32 << 10 || size == 64 << 10 || size == 128 << 10;
}

// The CRC-32 of size copies of one byte, for sizes a CRC-32 can have been computed over.
bool crcOfRepeats(uint8_t byte, uint64_t size, uint32_t crc) {
    if (size > UINT32_MAX) return false;
    return patch::crc32_repeat(byte, static_cast<uint32_t>(size), 0) == crc;
}

}  // namespace

FileFacts recogniseFile(const FileStart& file, const ExpectedRom* expected) {
    FileFacts facts;
    facts.whole.size = file.whole.size;
    facts.whole.crc_known = file.whole.crc_known;
    facts.whole.crc32 = file.whole.crc32;
    facts.saveSized = isSaveSize(file.whole.size);
    uint64_t looked = file.length;
    if (looked > file.whole.size) looked = file.whole.size;
    if (looked > fileFactsWanted) looked = fileFactsWanted;
    facts.looked = static_cast<uint32_t>(looked);
    if (file.whole.size == 0) {
        facts.kind = FileKind::empty;
        return facts;
    }
    const Start s{file.bytes, facts.looked, file.whole.size};
    if (s.length == 0) return facts;

    // The strongest signatures first: an archive's or a patch's magic, then the headers
    // that hold the most fixed bits, the weakest (a SNES header's) last among the ROMs.
    if (readArchive(s, &facts.archive, &facts.archiveKind)) {
        facts.kind = FileKind::archive;
    } else if (readPatch(s, &facts.patch) && !(facts.patch == PatchFormat::ips && printable(s))) {
        // An IPS patch holds offsets and bytes; text that begins with the word is text.
        facts.kind = FileKind::patch;
    } else if (FileKind other = otherKind(s); other != FileKind::unknown) {
        facts.kind = other;
    } else if (readNes(s, &facts.rom)) {
        facts.kind = FileKind::nesRom;
    } else if (readN64(s, &facts.rom)) {
        facts.kind = FileKind::n64Rom;
    } else if (readGb(s, &facts.rom)) {
        facts.kind = FileKind::gbRom;
    } else if (isGba(s)) {
        facts.kind = FileKind::gbaRom;
        facts.rom = gbaFacts(s.bytes + gbaHeaderStart);
        if (expected) facts.comparison = compare(facts.rom, file.whole.size, *expected);
    } else if (readDs(s, &facts.rom)) {
        facts.kind = FileKind::dsRom;
    } else if (blankStart(s, &facts.fill)) {
        facts.kind = FileKind::blank;
        facts.fillWhole =
            s.length == file.whole.size ||
            (file.whole.crc_known && crcOfRepeats(facts.fill, file.whole.size, file.whole.crc32));
    } else if (markup(s)) {
        facts.kind = FileKind::webPage;
    } else if (printable(s)) {
        facts.kind = FileKind::text;
    } else if (readSnes(s, &facts.rom)) {
        facts.kind = FileKind::snesRom;
    } else if (facts.saveSized) {
        facts.kind = FileKind::save;
    }
    if (facts.kind != FileKind::patch) facts.patch = PatchFormat::ups;
    return facts;
}

bool readExpectedRom(const uint8_t* rom, uint32_t length, ExpectedRom* expected) {
    if (length < gbaHeaderStart + gbaHeaderLength || rom[gbaHeaderStart + gbaFixedByte] != 0x96) return false;
    memcpy(expected->header, rom + gbaHeaderStart, gbaHeaderLength);
    expected->size = length;
    return true;
}

RomFacts expectedRomFacts(const ExpectedRom& expected) {
    return gbaFacts(expected.header);
}

void expectedRomText(const ExpectedRom& expected, char (&text)[expectedRomTextLength + 1]) {
    static const char digits[] = "0123456789abcdef";
    char* w = text;
    for (uint8_t byte : expected.header) {
        *w++ = digits[byte >> 4];
        *w++ = digits[byte & 15];
    }
    *w++ = ':';
    for (int shift = 28; shift >= 0; shift -= 4) *w++ = digits[expected.size >> shift & 15];
    *w = 0;
}
