#include "patch/crc32.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZARVONA_CRC32_CLMUL 1
#endif

namespace patch {

namespace {

// tables[0] is the standard table: entry n is n put through eight reflected
// shift-and-xor steps. tables[k][n] is the register change of byte n followed by k
// zero bytes, which lets the register take sixteen bytes with sixteen independent
// lookups.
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

// Takes the register over length bytes, sixteen at a time where it can.
uint32_t update_blocks(uint32_t crc, const uint8_t* data, uint32_t length) {
    const auto& t = tables.t;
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
    for (; length > 0; length--) crc = (crc >> 8) ^ t[0][(crc ^ *data++) & 0xFF];
    return crc;
}

// Polynomials over GF(2) modulo the CRC's in register order: bit j stands for x^(31 - j).
uint32_t multiply_mod(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (uint32_t bit = 0x80000000u; bit != 0; bit >>= 1) {
        if (a & bit) product ^= b;
        b = b & 1 ? (b >> 1) ^ 0xEDB88320u : b >> 1;  // b times x
    }
    return product;
}

// x^e mod P in register order.
constexpr uint32_t x_power_mod(uint32_t e) {
    uint32_t value = 0x80000000u;  // x^0
    for (uint32_t i = 0; i < e; i++) value = value & 1 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
    return value;
}

// Multiplication by x^(8 2^k) mod P, for every k, as four lookups of a byte each: what
// appending 2^k bytes does to a checksum that came before them. Built once, at first use.
class shift_tables {
public:
    static const shift_tables& get() {
        static const shift_tables built;
        return built;
    }
    uint32_t shift(int k, uint32_t value) const {
        const auto& t = table[k];
        return t[0][value & 0xFF] ^ t[1][(value >> 8) & 0xFF] ^ t[2][(value >> 16) & 0xFF] ^
               t[3][value >> 24];
    }

private:
    shift_tables() {
        uint32_t power = x_power_mod(8);
        for (int k = 0; k < 32; k++, power = multiply_mod(power, power)) {
            for (int part = 0; part < 4; part++) {
                for (uint32_t byte = 0; byte < 256; byte++)
                    table[k][part][byte] = multiply_mod(byte << (8 * part), power);
            }
        }
    }
    uint32_t table[32][4][256];
};

#if ZARVONA_CRC32_CLMUL

// Folding with carry-less multiplication. In the reflected order of this CRC, bit j of
// a 128-bit block of the message stands for x^(127 - j), and bit j of the register for
// x^(31 - j). The register after a message M is M(x) x^32 mod P, so any block X with
// X = M (mod P), standing at the message's end, gives the same register: the loop
// below keeps four such blocks and folds each 64 bytes forward at a time.
//
// Folding a block X = L x^64 + H (L its low eight bytes) forward by n bits multiplies
// it by x^n: L x^(n+64) + H x^n, each factor taken mod P. The product of two reflected
// 64-bit values comes out one degree short in a 128-bit register, so a factor x^e is
// stored as x^(e-1) mod P, in register order, in the high half of a 64-bit word.

constexpr uint64_t fold_factor(uint32_t bits) {
    return uint64_t(x_power_mod(bits - 1)) << 32;
}

__attribute__((target("sse2,pclmul"))) __m128i load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("sse2,pclmul"))) __m128i fold(__m128i block, __m128i factors) {
    return _mm_xor_si128(_mm_clmulepi64_si128(block, factors, 0x00),
                         _mm_clmulepi64_si128(block, factors, 0x11));
}

// The factors of a fold by n bits: for L in the low half, for H in the high half.
template <uint32_t bits>
__attribute__((target("sse2,pclmul"))) __m128i factors() {
    constexpr uint64_t low = fold_factor(bits + 64), high = fold_factor(bits);
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// The register after length bytes, length at least 64.
__attribute__((target("sse2,pclmul"))) uint32_t update_folding(uint32_t crc, const uint8_t* data,
                                                               uint32_t length) {
    __m128i x0 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = load(data + 16), x2 = load(data + 32), x3 = load(data + 48);
    data += 64;
    length -= 64;

    const __m128i by512 = factors<512>();
    for (; length >= 64; length -= 64, data += 64) {
        x0 = _mm_xor_si128(fold(x0, by512), load(data));
        x1 = _mm_xor_si128(fold(x1, by512), load(data + 16));
        x2 = _mm_xor_si128(fold(x2, by512), load(data + 32));
        x3 = _mm_xor_si128(fold(x3, by512), load(data + 48));
    }
    const __m128i by128 = factors<128>();
    __m128i x = _mm_xor_si128(fold(x0, by128), x1);
    x = _mm_xor_si128(fold(x, by128), x2);
    x = _mm_xor_si128(fold(x, by128), x3);
    for (; length >= 16; length -= 16, data += 16) x = _mm_xor_si128(fold(x, by128), load(data));

    // The folded block stands for everything so far: run it through the table from a
    // zero register, then the last bytes.
    uint8_t last[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last), x);
    return update_blocks(update_blocks(0, last, 16), data, length);
}

bool has_clmul() {
    static const bool present = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return present;
}

#endif

}  // namespace

uint32_t crc32_update(uint32_t crc, uint8_t byte) {
    return (crc >> 8) ^ tables.t[0][(crc ^ byte) & 0xFF];
}

uint32_t crc32(const uint8_t* data, uint32_t length) {
    return crc32(data, length, 0);
}

uint64_t crc32_bytes = 0;

uint32_t crc32(const uint8_t* data, uint32_t length, uint32_t previous) {
    crc32_bytes += length;
#if ZARVONA_CRC32_CLMUL
    if (length >= 64 && has_clmul()) return ~update_folding(~previous, data, length);
#endif
    return ~update_blocks(~previous, data, length);
}

uint32_t crc32_repeat(uint8_t byte, uint32_t count, uint32_t previous) {
    // The checksum is linear over GF(2) once its preset and final complement cancel: the
    // checksum of A followed by B is crc(A) x^8|B| + crc(B) mod P. The bytes being equal,
    // count of them are runs of 2^k for the bits k of count, taken in any order: each run
    // shifts what came before by x^(8 2^k), four table lookups, and adds its checksum.
    const shift_tables& shifts = shift_tables::get();
    uint32_t run = ~crc32_update(0xFFFFFFFFu, byte);  // the checksum of 2^k copies, from k = 0
    for (int k = 0; k < 32 && (count >> k) != 0; k++) {
        if (count >> k & 1) previous = shifts.shift(k, previous) ^ run;
        run = shifts.shift(k, run) ^ run;
    }
    return previous;
}

uint32_t crc32_repeat_block(uint32_t block_crc, uint32_t block_length, uint32_t count, uint32_t previous) {
    // The checksum is linear over GF(2) once its preset and final complement cancel: the
    // checksum of A followed by B is crc(A) x^8|B| + crc(B) mod P. So the checksum of n
    // copies and x^8|copies| are built together from the bits of n, doubling the run and
    // adding one block, in 32 steps at most instead of n.
    uint32_t block_shift = 0x80000000u;  // x^(8 * block_length) mod P, by squaring
    for (uint32_t bits = block_length, power = x_power_mod(8); bits != 0; bits >>= 1) {
        if (bits & 1) block_shift = multiply_mod(block_shift, power);
        power = multiply_mod(power, power);
    }
    uint32_t run = 0;              // checksum of the copies so far
    uint32_t shift = 0x80000000u;  // x^(8 * their length) mod P; x^0 for none
    for (int bit = 31; bit >= 0; bit--) {
        run = multiply_mod(run, shift) ^ run;
        shift = multiply_mod(shift, shift);
        if (count >> bit & 1) {
            run = multiply_mod(run, block_shift) ^ block_crc;
            shift = multiply_mod(shift, block_shift);
        }
    }
    return multiply_mod(previous, shift) ^ run;
}

uint32_t crc32_portable(const uint8_t* data, uint32_t length) {
    return ~update_blocks(0xFFFFFFFFu, data, length);
}

}  // namespace patch
