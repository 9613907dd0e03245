#include "patch/crc32.h"

namespace patch {

namespace {

// tables[0] is the standard table: entry n is n put through eight reflected
// shift-and-xor steps. tables[k][n] is the register change of byte n followed by k
// zero bytes, which lets crc32 fold sixteen bytes with sixteen independent lookups.
struct crc_tables {
    uint32_t t[16][256];
};

constexpr crc_tables make_tables() {
    crc_tables tables{};
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t value = n;
        for (int step = 0; step < 8; step++) value = value & 1 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        tables.t[0][n] = value;
    }
    for (int k = 1; k < 16; k++) {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t previous = tables.t[k - 1][n];
            tables.t[k][n] = (previous >> 8) ^ tables.t[0][previous & 0xFF];
        }
    }
    return tables;
}

constexpr crc_tables tables = make_tables();
static_assert(tables.t[0][1] == 0x77073096u, "the standard table");

uint32_t load_le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

uint32_t crc32_update(uint32_t crc, uint8_t byte) {
    return (crc >> 8) ^ tables.t[0][(crc ^ byte) & 0xFF];
}

uint32_t crc32(const uint8_t* data, uint32_t length) {
    const auto& t = tables.t;
    uint32_t crc = 0xFFFFFFFFu;
    for (; length >= 16; length -= 16, data += 16) {
        uint32_t a = crc ^ load_le32(data);
        uint32_t b = load_le32(data + 4);
        uint32_t c = load_le32(data + 8);
        uint32_t d = load_le32(data + 12);
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
    }
    for (; length > 0; length--) crc = crc32_update(crc, *data++);
    return ~crc;
}

}  // namespace patch
