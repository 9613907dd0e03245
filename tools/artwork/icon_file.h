#pragma once

#include <cstdint>
#include <vector>

#include "tools/artwork/image.h"

// The image made factor times as wide and as high, every pixel repeated factor × factor
// times: pixel art stays sharp. factor must be at least 1.
Image enlarged(const Image& image, uint32_t factor);

// The images of the program icon, in the order of the icon file, from the two drawn
// sizes: 32 and 16 as drawn, then 48 (the 16 x 16 one three times), 64 (the 32 x 32
// one twice) and 256 (it eight times), for the shell's larger views and scales.
std::vector<Image> programIconImages(const Image& drawn32, const Image& drawn16);

// The bytes of a Windows icon file (.ico) holding the images in the given order. An
// image 256 pixels wide and high is stored as a PNG file, as Windows expects an image of
// that size; the others as 32-bit images with their alpha and a mask in which exactly
// the pixels of alpha 0 are transparent. Every image must be 1 to 256 pixels wide and
// high. Empty when a PNG cannot be compressed.
std::vector<uint8_t> makeIconFile(const std::vector<Image>& images);
