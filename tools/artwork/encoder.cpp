#include "tools/artwork/encoder.h"

#include <algorithm>

namespace {

constexpr size_t window = 4095;
constexpr size_t shortest = 3;
constexpr size_t longest = 18;
// Bits a literal and a reference cost, their flag bit included.
constexpr uint32_t literalBits = 9;
constexpr uint32_t referenceBits = 17;

struct Match {
    uint8_t length;  // 0 when no match of at least 3 bytes exists
    uint16_t distance;
};

uint32_t hashOf(const uint8_t* p, int bits) {
    uint32_t key = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    return (key * 2654435761u) >> (32 - bits);
}

// The longest match of every position, found through chains of earlier positions that
// start with the same three bytes. A match may overlap the position itself: the reader
// copies byte by byte, so it sees the bytes it has just written.
std::vector<Match> findMatches(const uint8_t* data, size_t length) {
    std::vector<Match> matches(length, Match{0, 0});
    int bits = 8;  // a table about as large as the input, at most 64k chains
    while (bits < 16 && (size_t(1) << bits) < length) bits++;
    std::vector<int64_t> head(size_t(1) << bits, -1);
    std::vector<int64_t> previous(length, -1);
    for (size_t i = 0; i + shortest <= length; i++) {
        uint32_t hash = hashOf(data + i, bits);
        size_t limit = std::min(longest, length - i);
        size_t best = 0;
        size_t bestDistance = 0;
        for (int64_t j = head[hash]; j >= 0 && i - size_t(j) <= window; j = previous[size_t(j)]) {
            const uint8_t* candidate = data + j;
            size_t k = 0;
            while (k < limit && candidate[k] == data[i + k]) k++;
            if (k > best) {
                best = k;
                bestDistance = i - size_t(j);
                if (best == limit) break;
            }
        }
        if (best >= shortest) matches[i] = Match{uint8_t(best), uint16_t(bestDistance)};
        previous[i] = head[hash];
        head[hash] = int64_t(i);
    }
    return matches;
}

}  // namespace

std::vector<uint8_t> compressLzss(const uint8_t* data, size_t length) {
    std::vector<Match> matches = findMatches(data, length);

    // cost[i]: fewest bits for the bytes from i to the end; step[i]: the length of the
    // reference that starts that cheapest way, or 0 for a literal. A shorter prefix of
    // the longest match is a match at the same distance too.
    std::vector<uint64_t> cost(length + 1, 0);
    std::vector<uint8_t> step(length, 0);
    for (size_t i = length; i-- > 0;) {
        cost[i] = literalBits + cost[i + 1];
        for (size_t n = shortest; n <= matches[i].length; n++) {
            uint64_t c = referenceBits + cost[i + n];
            if (c < cost[i]) {
                cost[i] = c;
                step[i] = uint8_t(n);
            }
        }
    }

    std::vector<uint8_t> out;
    out.reserve(length + length / 8 + 1);
    size_t flagIndex = 0;
    int bit = 8;
    for (size_t i = 0; i < length;) {
        if (bit == 8) {
            flagIndex = out.size();
            out.push_back(0);
            bit = 0;
        }
        if (step[i] == 0) {
            out.push_back(data[i]);
            i++;
        } else {
            uint32_t word = uint32_t(step[i] - shortest) << 12 | matches[i].distance;
            out[flagIndex] |= uint8_t(1 << bit);
            out.push_back(uint8_t(word & 0xFF));
            out.push_back(uint8_t(word >> 8));
            i += step[i];
        }
        bit++;
    }
    return out;
}

std::string encodeBase64url(const uint8_t* data, size_t length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        size_t left = length - i;
        uint32_t group = uint32_t(data[i]) << 16;
        if (left > 1) group |= uint32_t(data[i + 1]) << 8;
        if (left > 2) group |= data[i + 2];
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        if (left > 1) text += alphabet[group >> 6 & 63];
        if (left > 2) text += alphabet[group & 63];
    }
    return text;
}

std::vector<uint8_t> storedLayout(const Image& image, ArtworkLayout layout) {
    std::vector<uint8_t> out;
    uint32_t w = image.width;
    uint32_t h = image.height;
    for (uint32_t row = 0; row < h; row++) {
        uint32_t y = layout == ArtworkLayout::bgra ? row : h - 1 - row;
        for (uint32_t x = 0; x < w; x++) {
            const uint8_t* p = image.rgba.data() + (size_t(y) * w + x) * 4;
            out.insert(out.end(), {p[2], p[1], p[0]});
            if (layout == ArtworkLayout::bgra) out.push_back(p[3]);
        }
    }
    return out;
}

std::string encodeArtwork(const Image& image, ArtworkLayout layout) {
    std::vector<uint8_t> stored = storedLayout(image, layout);
    std::vector<uint8_t> compressed = compressLzss(stored.data(), stored.size());
    return encodeBase64url(compressed.data(), compressed.size());
}

Image imageFromPixels(const uint8_t* pixels, uint32_t width, uint32_t height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * height * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i + 0] = pixels[i + 2];
        image.rgba[i + 1] = pixels[i + 1];
        image.rgba[i + 2] = pixels[i + 0];
        image.rgba[i + 3] = pixels[i + 3];
    }
    return image;
}
