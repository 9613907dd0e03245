/*
 * Builds the bytes of a Windows icon file in memory, along with the enlarged pictures that go into
 * it. makeIconFile first turns each image into a finished body, because a directory entry must
 * give its body's size and offset before any body is written. A body is a PNG file or a bitmap
 * with a mask, depending on the image's size. The icon's own fields go out low byte first through
 * put16 and put32, the PNG's high byte first through putBig32. The helpers share no state: each
 * appends to the vector it is given.
 */
#include "tools/artwork/icon_file.h"

#include <zlib.h>

namespace {

// Low byte first. Bits above the sixteenth are dropped: 0x12345 is written as 45 23.
void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// One bit per pixel, rounded up to whole 32-bit units: a width of 16 gives 47 / 32 = 1 unit, 4
// bytes; 48 gives 79 / 32 = 2 units, 8 bytes.
uint32_t maskRowBytes(uint32_t width) {
    return (width + 31) / 32 * 4;
}

// BITMAPINFOHEADER (its height counts colour and mask), the colour rows and the mask
// rows, both bottom row first.
std::vector<uint8_t> iconImage(const Image& image) {
    uint32_t w = image.width;
    uint32_t h = image.height;
    uint32_t maskSize = maskRowBytes(w) * h;
    std::vector<uint8_t> out;
    put32(out, 40);
    put32(out, w);
    put32(out, h * 2);
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, 0);   // no compression
    put32(out, w * h * 4 + maskSize);
    // Four zero fields bring the 24 bytes written so far to the 40 that the header states as its
    // size.
    for (int i = 0; i < 4; i++) put32(out, 0);
    for (uint32_t y = h; y-- > 0;) {
        const uint8_t* row = image.rgba.data() + size_t(y) * w * 4;
        for (uint32_t x = 0; x < w; x++) {
            const uint8_t* p = row + x * 4;
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    for (uint32_t y = h; y-- > 0;) {
        std::vector<uint8_t> mask(maskRowBytes(w), 0);
        // The leftmost pixel has the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in byte
        // 1. Bits past the width stay 0.
        for (uint32_t x = 0; x < w; x++)
            if (image.rgba[(size_t(y) * w + x) * 4 + 3] == 0) mask[x / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

void putBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// Length, type, data and the CRC-32 of type and data.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBig32(out, uint32_t(data.size()));
    // The checksum starts at the type, so the length just written stays out of it.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// The image as a PNG file: 8-bit RGBA rows, unfiltered, compressed by zlib at its best
// level, which gives the same bytes every time. Empty when zlib fails.
std::vector<uint8_t> pngImage(const Image& image) {
    size_t row = size_t(image.width) * 4;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < image.height; y++) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), image.rgba.begin() + y * row, image.rgba.begin() + (y + 1) * row);
    }
    // compressBound gives the worst case, so the buffer is large enough for any input. compress2
    // then replaces packedSize with the real size, to which the buffer is cut.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    putBig32(header, image.width);
    putBig32(header, image.height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

}  // namespace

// The integer division picks the source pixel: with factor 3, columns 0 to 2 read column 0 and
// columns 3 to 5 read column 1.
Image enlarged(const Image& image, uint32_t factor) {
    Image big;
    big.width = image.width * factor;
    big.height = image.height * factor;
    big.rgba.resize(size_t(big.width) * big.height * 4);
    for (uint32_t y = 0; y < big.height; y++)
        for (uint32_t x = 0; x < big.width; x++)
            for (int c = 0; c < 4; c++)
                big.rgba[(size_t(y) * big.width + x) * 4 + c] =
                    image.rgba[(size_t(y / factor) * image.width + x / factor) * 4 + c];
    return big;
}

std::vector<Image> programIconImages(const Image& drawn32, const Image& drawn16) {
    return {drawn32, drawn16, enlarged(drawn16, 3), enlarged(drawn32, 2), enlarged(drawn32, 8)};
}

std::vector<uint8_t> makeIconFile(const std::vector<Image>& images) {
    std::vector<std::vector<uint8_t>> bodies;
    for (const Image& image : images) {
        bodies.push_back(image.width == 256 && image.height == 256 ? pngImage(image) : iconImage(image));
        // iconImage returns at least its 40-byte header, so an empty body can only mean that
        // pngImage failed.
        if (bodies.back().empty()) return {};
    }

    std::vector<uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // an icon, not a cursor
    put16(out, uint32_t(images.size()));
    // The first body follows the 6-byte header and one 16-byte entry per image: with five images
    // it starts at 6 + 80 = 86.
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t i = 0; i < images.size(); i++) {
        out.push_back(uint8_t(images[i].width & 0xFF));  // 256 is written as 0
        out.push_back(uint8_t(images[i].height & 0xFF));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(out, 1);
        put16(out, 32);
        put32(out, uint32_t(bodies[i].size()));
        put32(out, offset);
        offset += uint32_t(bodies[i].size());
    }
    // Must keep the order of the loop above, which added up the offsets in it.
    for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
    return out;
}
