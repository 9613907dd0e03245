#pragma once

#include <cstdint>

namespace patch {

// CRC-32 of IEEE 802.3: reflected polynomial 0xEDB88320, register preset to
// 0xFFFFFFFF, result complemented. The check value of "123456789" is 0xCBF43926.

// One step of the register over one byte. Start from 0xFFFFFFFF and complement the
// final register to get the checksum.
uint32_t crc32_update(uint32_t crc, uint8_t byte);

// How many bytes crc32 has gone over since the program started (crc32_repeat and
// crc32_repeat_block go over none): tests read it to bound the work of a job.
extern uint64_t crc32_bytes;

// The checksum of length bytes at data; the same value as crc32_update over every
// byte in order, computed several bytes at a time: with carry-less multiplication
// where the processor has it, otherwise as crc32_portable does.
uint32_t crc32(const uint8_t* data, uint32_t length);

// The checksum of earlier bytes whose checksum is previous (0 for none) followed by
// these length bytes: crc32(b, n) continued by crc32(c, m, crc32(b, n)) is the checksum
// of b and c one after the other.
uint32_t crc32(const uint8_t* data, uint32_t length, uint32_t previous);

// The same for count copies of one byte, as padding after earlier bytes, computed
// without going over them: its cost grows with the number of count's bits, not with count.
uint32_t crc32_repeat(uint8_t byte, uint32_t count, uint32_t previous);

// The same for count copies of a block of block_length bytes whose checksum is block_crc,
// one after the other: an image and its mirrors, told without their bytes.
uint32_t crc32_repeat_block(uint32_t block_crc, uint32_t block_length, uint32_t count, uint32_t previous);

// The same checksum with table lookups only, sixteen bytes at a time.
uint32_t crc32_portable(const uint8_t* data, uint32_t length);

}  // namespace patch
