#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A minimal PNG writer for test artefacts: 8-bit RGBA, stored (uncompressed) deflate
// blocks, so it needs no compression library. Any PNG reader opens the result.

// CRC-32 as zlib computes it (reflected polynomial 0xEDB88320), continued from crc.
uint32_t png_crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

// Adler-32 as zlib computes it, continued from adler (1 for a fresh sum).
uint32_t png_adler32(const uint8_t* data, size_t size, uint32_t adler = 1);

// The PNG file of a width x height picture given as packed rows from top to bottom,
// 4 bytes per pixel in the order red, green, blue, alpha. Empty when width or height is
// 0 or rgba holds fewer than width * height * 4 bytes.
std::vector<uint8_t> encode_png(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);

// Writes encode_png's result to a UTF-8 path; false when nothing or not all was written.
bool write_png(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);
