#pragma once

#include <cstdint>
#include <vector>

#include "tools/artwork/image.h"

// The bytes of a Windows icon file (.ico) holding the images in the given order, each
// as a 32-bit image with its alpha and a mask in which exactly the pixels of alpha 0
// are transparent. Every image must be 1 to 256 pixels wide and high.
std::vector<uint8_t> makeIconFile(const std::vector<Image>& images);
