/*
 * Moves pictures between PNG and Image through libpng's simplified interface. The two readers
 * differ only in the source they open: each passes the result of its begin call to finishRead,
 * which decodes the pixels or reports why it cannot. Failures come back as false with a text in
 * *error.
 */
#include "tools/artwork/image.h"

#include <png.h>

namespace {

// Reads the PNG that begin has opened; name stands for it in the error.
bool finishRead(png_image& png, bool begun, const std::string& name, Image* image, std::string* error) {
    if (!begun) {
        *error = name + ": " + png.message;
        return false;
    }
    // A plain 8-bit RGBA copy: no colour-space or alpha conversions, so the colour of a
    // transparent pixel survives.
    png.format = PNG_FORMAT_RGBA;
    // The size depends on png.format, so the format must be set first.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        *error = name + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    // Assigned only after decoding has succeeded: a failed read leaves the caller's image as it
    // was.
    image->width = png.width;
    image->height = png.height;
    image->rgba = std::move(pixels);
    return true;
}

}  // namespace

bool readPng(const std::string& path, Image* image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    return finishRead(png, png_image_begin_read_from_file(&png, path.c_str()), path, image, error);
}

bool readPngData(const uint8_t* data, size_t size, Image* image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    return finishRead(png, png_image_begin_read_from_memory(&png, data, size), "PNG data", image, error);
}

bool writePng(const std::string& path, const Image& image, std::string* error) {
    // libpng gets only a pointer to the pixels and would read past the end of a buffer too short
    // for the stated size.
    if (image.rgba.size() != size_t(image.width) * image.height * 4) {
        *error = path + ": the pixels do not match the size";
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
        *error = path + ": " + png.message;
        return false;
    }
    return true;
}
