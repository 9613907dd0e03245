/*
 * Builds a PNG in memory and, on request, writes it to disk. encode_png puts a filter byte before
 * every pixel row, wraps the rows in a zlib stream without compressing them, and frames the result
 * as three chunks. The two checksum functions serve the chunk framing and the zlib stream, and can
 * also be called on their own.
 */
#include "tests/support/png.h"

#include <filesystem>
#include <fstream>

namespace {

// Appends the high byte first, the order PNG and zlib's trailing checksum use: 300 becomes 00 00
// 01 2C.
void put32(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Length, type, data and a CRC over type and data.
void put_chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    // Marks where the type begins, because the CRC leaves out the length field before it.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, png_crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks: 65535 bytes each at most, the last one flagged.
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t offset = 0;
    // The body runs at least once, so empty input still yields a final block of length 0. An input
    // of 160100 bytes becomes blocks of 65535, 65535 and 29030.
    do {
        size_t length = raw.size() - offset;
        if (length > 65535) length = 65535;
        bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        // The length and then its complement go out low byte first, unlike the numbers written by
        // put32.
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(~length));
        out.push_back(static_cast<uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(offset),
                   raw.begin() + static_cast<ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < raw.size());
    put32(out, png_adler32(raw.data(), raw.size()));
    return out;
}

}  // namespace

uint32_t png_crc32(const uint8_t* data, size_t size, uint32_t crc) {
    // The table is built on the first call and kept for later ones.
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The inversion here undoes the one at the end of an earlier call, which is what lets a result
    // be passed back in to continue the sum.
    crc = ~crc;
    for (size_t i = 0; i < size; i++) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t png_adler32(const uint8_t* data, size_t size, uint32_t adler) {
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    for (size_t i = 0; i < size; i++) {
        // Reducing at every byte keeps both sums below 65521, so they fit the two 16-bit halves of
        // the result.
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

std::vector<uint8_t> encode_png(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
    // Dividing the buffer size avoids a product of width and height that could overflow. For 2 x 2
    // pixels and 15 bytes, 15 / 4 / 2 is 1, less than the height, so the picture is refused.
    if (width == 0 || height == 0 || rgba.size() / 4 / width < height) return {};
    size_t row = size_t{width} * 4;
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * height);
    for (uint32_t y = 0; y < height; y++) {
        raw.push_back(0);  // filter type: none
        raw.insert(raw.end(), rgba.begin() + static_cast<ptrdiff_t>(y * row),
                   rgba.begin() + static_cast<ptrdiff_t>((y + 1) * row));
    }

    std::vector<uint8_t> header;
    put32(header, width);
    put32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", zlib_stored(raw));
    put_chunk(out, "IEND", {});
    return out;
}

bool write_png(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
    auto bytes = encode_png(width, height, rgba);
    // Checked before the file is opened, so a refused picture neither creates a file nor truncates
    // an existing one.
    if (bytes.empty()) return false;
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a late write error shows in the state tested next; a
    // failed open shows there too.
    out.close();
    return !out.fail();
}
