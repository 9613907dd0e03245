/*
 * Turns the list of known copies into one checksummed block of bytes and back. Reading takes over
 * the caller's block, checks it as a whole, then walks its records with one moving offset, filling
 * a fixed array whose bridges point into that block. A failure at any step frees the block and
 * leaves the list empty, so no partly read list shows. Writing measures and checks every copy
 * first, then allocates once and fills the block in the order that reading expects, its checksum
 * last.
 */
#include "job/known_copies.h"

#include <cstring>

#include "core/memory.h"
#include "core/utf.h"
#include "patch/crc32.h"

namespace {

const char signature[8] = {'Z', 'C', 'O', 'P', 'I', 'E', 'S', '1'};
constexpr uint32_t headLength = sizeof signature + gbaHeaderLength + 4 + 4;

uint32_t readWord(const uint8_t* at) {
    // Widened before the shift: a byte promotes to int, where 0x80 << 24 would reach the sign bit.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void writeWord(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; i++) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A label a message can say: UTF-8 without control characters.
bool labelFits(const char* label, uint32_t length) {
    if (length == 0 || length > knownCopyLabelLongest || !core::utf8_valid(label, length)) return false;
    for (uint32_t i = 0; i < length; i++) {
        uint8_t byte = static_cast<uint8_t>(label[i]);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

// Reads a word at *at of the length bytes, moving past it; false when they end first.
bool takeWord(const uint8_t* bytes, uint32_t length, uint32_t* at, uint32_t* value) {
    // Subtracting cannot wrap while *at is at most length, which callers keep true; *at + 4 could.
    if (length - *at < 4) return false;
    *value = readWord(bytes + *at);
    *at += 4;
    return true;
}

}  // namespace

KnownCopies::~KnownCopies() {
    delete[] bytes;
}

// Leaves the read state alone, so take() can set it first and still return it afterwards. Old
// entries stay in the list, out of reach behind a count of zero.
void KnownCopies::forget() {
    delete[] bytes;
    bytes = nullptr;
    copies = 0;
    rom = ExpectedRom();
}

CopiesRead KnownCopies::take(uint8_t* block, uint32_t length) {
    forget();
    bytes = block;
    // Damaged until proven otherwise: each early return below reports this value.
    read = length == 0 ? CopiesRead::none : CopiesRead::damaged;
    if (!block || length == 0) {
        forget();
        return read;
    }
    // The checksum first: nothing of a file whose bytes are not the release's is used.
    if (length > knownCopiesLargest || length < headLength + 4 ||
        memcmp(block, signature, sizeof signature) != 0 ||
        patch::crc32(block, length - 4) != readWord(block + length - 4)) {
        forget();
        return read;
    }
    // Records must end before the checksum, so its four bytes can never be taken for a label or
    // bridge.
    const uint32_t end = length - 4;
    memcpy(rom.header, block + sizeof signature, gbaHeaderLength);
    rom.size = readWord(block + sizeof signature + gbaHeaderLength);
    uint32_t count = readWord(block + sizeof signature + gbaHeaderLength + 4);
    if (count > knownCopiesMost) {
        forget();
        return read;
    }
    uint32_t at = headLength;
    for (uint32_t i = 0; i < count; i++) {
        KnownCopy& copy = list[i];
        uint32_t labelLength = 0;
        // The order matters: each takeWord moves at, and the label's length is held against the
        // bytes left before labelFits reads them.
        if (!takeWord(block, end, &at, &copy.size) || !takeWord(block, end, &at, &copy.crc) ||
            !takeWord(block, end, &at, &labelLength) || labelLength > end - at ||
            !labelFits(reinterpret_cast<const char*>(block + at), labelLength)) {
            forget();
            return read;
        }
        memcpy(copy.label, block + at, labelLength);
        copy.label[labelLength] = 0;
        at += labelLength;
        if (!takeWord(block, end, &at, &copy.bridgeLength) || copy.bridgeLength > end - at) {
            forget();
            return read;
        }
        copy.bridge = block + at;
        at += copy.bridgeLength;
    }
    // Bytes after the last copy are no part of any.
    if (at != end) {
        forget();
        return read;
    }
    copies = count;
    return read = CopiesRead::read;
}

uint8_t* writeKnownCopies(const ExpectedRom& expected, const KnownCopy* copies, uint32_t count,
                          uint32_t* length) {
    if (count > knownCopiesMost) return nullptr;
    // 64 bits wide, since the bridge lengths are unchecked here and their sum could wrap 32 bits
    // and pass the limit.
    uint64_t total = headLength + 4;
    for (uint32_t i = 0; i < count; i++) {
        // An unterminated label measures 65 here, which labelFits refuses, so the strlen below
        // always finds an end.
        uint32_t labelLength = static_cast<uint32_t>(strnlen(copies[i].label, sizeof copies[i].label));
        if (!labelFits(copies[i].label, labelLength)) return nullptr;
        // Four words of 4 bytes frame each copy: a 5-byte label and a 100-byte bridge add 121.
        total += 16ull + labelLength + copies[i].bridgeLength;
    }
    if (total > knownCopiesLargest) return nullptr;
    uint8_t* block = core::allocate(static_cast<uint32_t>(total));
    if (!block) return nullptr;
    uint8_t* at = block;
    memcpy(at, signature, sizeof signature);
    at += sizeof signature;
    memcpy(at, expected.header, gbaHeaderLength);
    at += gbaHeaderLength;
    writeWord(at, expected.size);
    writeWord(at + 4, count);
    at += 8;
    for (uint32_t i = 0; i < count; i++) {
        const KnownCopy& copy = copies[i];
        uint32_t labelLength = static_cast<uint32_t>(strlen(copy.label));
        writeWord(at, copy.size);
        writeWord(at + 4, copy.crc);
        writeWord(at + 8, labelLength);
        at += 12;
        memcpy(at, copy.label, labelLength);
        at += labelLength;
        writeWord(at, copy.bridgeLength);
        at += 4;
        // An empty bridge may be null, which memcpy does not allow even for zero bytes.
        if (copy.bridgeLength) memcpy(at, copy.bridge, copy.bridgeLength);
        at += copy.bridgeLength;
    }
    uint32_t body = static_cast<uint32_t>(at - block);
    writeWord(at, patch::crc32(block, body));
    *length = static_cast<uint32_t>(total);
    return block;
}
