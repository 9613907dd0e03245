#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture as the artwork tool handles it: 4 bytes per pixel in the order red, green,
// blue, alpha, rows from top to bottom, packed. Transparent pixels keep their colour.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// Reads a PNG file of any colour type and depth into 8-bit RGBA. False, with a reason
// in *error, when the file does not open or is not a readable PNG.
bool readPng(const std::string& path, Image* image, std::string* error);
// The same for a PNG file held in memory (size bytes at data).
bool readPngData(const uint8_t* data, size_t size, Image* image, std::string* error);

// Writes an 8-bit RGBA PNG. False, with a reason in *error, when it cannot.
bool writePng(const std::string& path, const Image& image, std::string* error);
