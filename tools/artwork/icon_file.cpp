#include "tools/artwork/icon_file.h"

namespace {

void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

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
        for (uint32_t x = 0; x < w; x++)
            if (image.rgba[(size_t(y) * w + x) * 4 + 3] == 0) mask[x / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

}  // namespace

std::vector<uint8_t> makeIconFile(const std::vector<Image>& images) {
    std::vector<std::vector<uint8_t>> bodies;
    for (const Image& image : images) bodies.push_back(iconImage(image));

    std::vector<uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // an icon, not a cursor
    put16(out, uint32_t(images.size()));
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
    for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
    return out;
}
