/*
 * Turns a picture's text into pixels in stages: text to compressed bytes, those to stored bytes
 * and, for a bottom-up picture, those to four-byte pixels. decodeArtwork runs the stages in that
 * order and releases each intermediate block once the next stage has used it. A stage that fails
 * hands out no block, so a half-decoded picture never reaches the caller.
 */
#include "artwork/artwork.h"

#include <cstring>

#include "core/memory.h"

namespace {

uint8_t base64urlValue(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return 0;
}

}  // namespace

bool decodeBase64url(uint8_t** output, uint32_t* length, const char* text) {
    *output = nullptr;
    *length = 0;
    size_t characters = strlen(text);
    if (characters > UINT32_MAX) return false;
    // One byte per character is more than enough; the write below never passes
    // index 3k + 2 < 4k + 3.
    uint8_t* bytes = core::allocate_zeroed(static_cast<uint32_t>(characters));
    if (!bytes) return false;

    uint32_t index = 0;
    for (size_t i = 0; i < characters; i++) {
        uint8_t v = base64urlValue(static_cast<uint8_t>(text[i]));
        // Four characters carry three bytes. Index moves on only when a byte has all eight bits,
        // so a started byte at the end is not counted. "TWFu" has the values 19, 22, 5 and 46: 76
        // + 1 = 77, then 96 + 1 = 97, then 64 + 46 = 110.
        switch (i % 4) {
        case 0: bytes[index] = static_cast<uint8_t>(v << 2); break;
        case 1:
            bytes[index++] |= v >> 4;
            bytes[index] = static_cast<uint8_t>((v & 0x0F) << 4);
            break;
        case 2:
            bytes[index++] |= v >> 2;
            bytes[index] = static_cast<uint8_t>((v & 0x03) << 6);
            break;
        case 3: bytes[index++] |= v; break;
        }
    }
    *output = bytes;
    *length = index;
    return true;
}

namespace {

// Fills out, which has room for outputLength bytes; false at the first fault.
bool expandLzss(uint8_t* out, uint32_t outputLength, const uint8_t* input, uint32_t inputLength) {
    uint32_t in = 0;
    uint32_t position = 0;
    while (position < outputLength) {
        if (in >= inputLength) return false;
        uint8_t flags = input[in++];
        // Stops within a group once the output is full; the flag bits left over then stand for
        // nothing.
        for (int bit = 0; bit < 8 && position < outputLength; bit++) {
            if (!(flags >> bit & 1)) {
                if (in >= inputLength) return false;
                out[position++] = input[in++];
                continue;
            }
            // in never exceeds inputLength, so the subtraction cannot wrap around.
            if (inputLength - in < 2) return false;
            // The bytes 0x01 0x20 make 0x2001: count 2 + 3 = 5 and distance 1, which repeats the
            // last byte five times.
            uint32_t word = input[in] | input[in + 1] << 8;
            in += 2;
            uint32_t count = (word >> 12) + 3;
            uint32_t distance = word & 0x0FFF;
            // A distance equal to position is still valid: it reaches the first byte of the
            // output.
            if (distance > position) return false;
            if (count > outputLength - position) count = outputLength - position;
            // Byte by byte: a distance shorter than the count repeats the last bytes.
            // Distance 0 copies the still-zero byte onto itself.
            for (uint32_t k = 0; k < count; k++) out[position + k] = out[position + k - distance];
            position += count;
        }
    }
    return true;
}

}  // namespace

bool decompressLzss(uint8_t** output, const uint8_t* input, uint32_t inputLength, uint32_t outputLength) {
    *output = nullptr;
    uint8_t* out = core::allocate_zeroed(outputLength);
    if (!out) return false;
    if (!expandLzss(out, outputLength, input, inputLength)) {
        delete[] out;
        return false;
    }
    *output = out;
    return true;
}

void convertBottomUpBgr(const uint8_t* stored, uint32_t width, uint32_t height, uint8_t* pixels) {
    for (uint32_t y = 0; y < height; y++) {
        // For the 400 x 100 banner, target row 0 comes from stored row 99, at byte 99 * 400 * 3 =
        // 118800.
        const uint8_t* source = stored + size_t(height - 1 - y) * width * 3;
        uint8_t* target = pixels + size_t(y) * width * 4;
        for (uint32_t x = 0; x < width; x++) {
            target[x * 4 + 0] = source[x * 3 + 0];
            target[x * 4 + 1] = source[x * 3 + 1];
            target[x * 4 + 2] = source[x * 3 + 2];
            target[x * 4 + 3] = 255;
        }
    }
}

uint8_t* decodeArtwork(const char* text, uint32_t width, uint32_t height, ArtworkLayout layout) {
    uint64_t pixelBytes = uint64_t(width) * height * 4;
    uint64_t storedBytes = layout == ArtworkLayout::bgra ? pixelBytes : uint64_t(width) * height * 3;
    // Stored pixels take three or four bytes, never more than the final four, so this one limit
    // serves both narrowing casts below.
    if (pixelBytes > UINT32_MAX) return nullptr;

    uint8_t* compressed = nullptr;
    uint32_t compressedLength = 0;
    if (!decodeBase64url(&compressed, &compressedLength, text)) return nullptr;
    uint8_t* stored = nullptr;
    bool expanded = decompressLzss(&stored, compressed, compressedLength, static_cast<uint32_t>(storedBytes));
    delete[] compressed;
    if (!expanded) return nullptr;
    // The decompressed block already has the final layout and passes to the caller without a copy.
    if (layout == ArtworkLayout::bgra) return stored;

    uint8_t* pixels = core::allocate_zeroed(static_cast<uint32_t>(pixelBytes));
    // Without memory for the pixels, stored is still released and the null is returned.
    if (pixels) convertBottomUpBgr(stored, width, height, pixels);
    delete[] stored;
    return pixels;
}
