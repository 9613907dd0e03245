#pragma once

#include <cstdint>

// The pictures compiled into the program: each is a zero-terminated base64url text of
// its pixel data compressed with decompressLzss's format.

// 32 x 32 icons, stored in the final pixel layout: rows top to bottom, 4 bytes per
// pixel in the order blue, green, red, alpha, alpha only 0 or 255 (4096 bytes).
extern const char iconSuccessText[];
extern const char iconFailureText[];
// The 400 x 100 banner, stored as 3 bytes per pixel (blue, green, red), bottom row
// first, rows packed (120000 bytes).
extern const char bannerText[];

constexpr uint32_t iconSize = 32;
constexpr uint32_t bannerWidth = 400;
constexpr uint32_t bannerHeight = 100;

// How a picture's decompressed bytes are laid out.
enum class ArtworkLayout {
    bgra,         // the final layout itself
    bgrBottomUp,  // 3 bytes per pixel, bottom row first; turned into the final layout
};

// Decodes a base64url text: A-Z, a-z, 0-9, "-" and "_" are the values 0 to 63, every
// other character counts as 0. Only whole bytes count, so 4k + 1 characters give 3k
// bytes. The text is not owned. On success *output is a block from
// core::allocate_zeroed of at least *length bytes, owned by the caller (delete[]). False,
// with *output null and *length 0, when the block cannot be had.
bool decodeBase64url(uint8_t** output, uint32_t* length, const char* text);

// Decompresses LZSS data (flag bytes read from bit 0, a clear bit a literal byte, a set
// bit a 16-bit little-endian reference of length (word >> 12) + 3 and distance
// word & 0xFFF into the output so far) until exactly outputLength bytes exist; a
// reference running past the end is cut there; bytes left over are ignored. Reads
// only the inputLength bytes of input, which is not owned. On success *output is a
// block of outputLength bytes from core::allocate_zeroed, owned by the caller
// (delete[]). False, with *output null, when the input ends before the output is
// complete, a reference points before the start of the output, or the block cannot
// be had.
bool decompressLzss(uint8_t** output, const uint8_t* input, uint32_t inputLength, uint32_t outputLength);

// Turns width x height pixels of 3 bytes (blue, green, red), bottom row first, into the
// final layout with alpha 255: every one of the width x height x 4 bytes of pixels is
// written. Neither pointer owns.
void convertBottomUpBgr(const uint8_t* stored, uint32_t width, uint32_t height, uint8_t* pixels);

// Decodes one picture text into a width x height pixel buffer in the final layout: the
// text into a temporary block, that block decompressed into the picture's stored size,
// the temporary block released, and for bgrBottomUp the conversion into a fresh buffer.
// The text is not owned. The buffer (width x height x 4 bytes, from
// core::allocate_zeroed) is owned by the caller (delete[]); null when the text does
// not decode into a whole picture or memory runs out.
uint8_t* decodeArtwork(const char* text, uint32_t width, uint32_t height, ArtworkLayout layout);
