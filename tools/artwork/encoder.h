#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "artwork/artwork.h"
#include "tools/artwork/image.h"

// The writing side of the artwork format, for the tool that makes the texts.

// Compresses bytes into the LZSS format that decompressLzss reads back: flag bytes whose
// bits, from bit 0, say literal (clear) or reference (set); a reference is a 16-bit
// little-endian word, length - 3 in the top 4 bits and a distance of 1 to 4095 below.
// Each position's longest match (up to 18 bytes) is searched in the whole 4095-byte
// window, and of all ways to split the input into literals and references the one with
// the fewest bits is written. The output carries no length: the reader must know it.
std::vector<uint8_t> compressLzss(const uint8_t* data, size_t length);

// The base64url text of bytes, without fill characters: 3k bytes give 4k characters,
// 3k + 1 give 4k + 2, 3k + 2 give 4k + 3.
std::string encodeBase64url(const uint8_t* data, size_t length);

// The bytes of an RGBA image in a stored layout: bgra keeps the rows and alpha,
// bgrBottomUp drops alpha and puts the bottom row first.
std::vector<uint8_t> storedLayout(const Image& image, ArtworkLayout layout);

// The text of an image as the program stores it: its stored layout, compressed, in
// base64url.
std::string encodeArtwork(const Image& image, ArtworkLayout layout);

// An image from a pixel buffer in the program's final layout (blue, green, red, alpha,
// top row first). The buffer does not pass ownership.
Image imageFromPixels(const uint8_t* pixels, uint32_t width, uint32_t height);
