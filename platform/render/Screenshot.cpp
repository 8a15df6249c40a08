/*
 * Moves pixels between the GL framebuffer, a top-row-first RGBA buffer and PNG files. A capture is
 * read from GL, flipped in place and can then be checked or written; libpng's simplified API does
 * both directions of file work, so files and memory share one layout of four bytes per pixel.
 */
#include "platform/render/Screenshot.h"

#include <epoxy/gl.h>
#include <png.h>

#include <cstdio>
#include <cstring>

#include "platform/log/Log.h"

namespace tu {

// Compares each pixel with the first, alpha included, and stops at the first difference. A picture
// with no pixels counts as flat.
bool Picture::IsFlat() const {
    if (rgba.size() < 4) return true;
    for (size_t i = 4; i + 3 < rgba.size(); i += 4)
        if (std::memcmp(&rgba[i], &rgba[0], 4) != 0) return false;
    return true;
}

// Packs red into the top byte and alpha into the lowest, so opaque red reads 0xFF0000FF.
// Coordinates are not checked and must lie inside the picture.
uint32_t Picture::Pixel(int x, int y) const {
    size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return uint32_t(rgba[i]) << 24 | uint32_t(rgba[i + 1]) << 16 | uint32_t(rgba[i + 2]) << 8 | rgba[i + 3];
}

Picture ReadFramebuffer(int width, int height) {
    Picture img;
    img.width = width;
    img.height = height;
    img.rgba.resize(size_t(width) * size_t(height) * 4);
    // This pack alignment stays set in the GL context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // GL's first row is the bottom one.
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends; with height 5, rows 0 and 4, then 1 and 3, and the middle row
    // stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &img.rgba[size_t(y) * row];
        uint8_t* b = &img.rgba[size_t(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return img;
}

bool WritePng(const std::filesystem::path& path, const Picture& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    std::error_code ec;
    // A failure to create the folder is not reported here; it surfaces when the file cannot be
    // opened.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 makes libpng assume tightly packed rows, so rgba must hold width * height
    // * 4 bytes.
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
        Log::Error("Cannot write ", path.string(), ": ", png.message);
        return false;
    }
    return true;
}

bool ReadPng(const std::filesystem::path& path, Picture& out) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from it, and makes libpng
    // convert other formats to RGBA.
    png.format = PNG_FORMAT_RGBA;
    out.width = int(png.width);
    out.height = int(png.height);
    out.rgba.resize(PNG_IMAGE_SIZE(png));
    // A failure here returns false with the size and buffer of `out` already changed.
    if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) return false;
    return true;
}

}  // namespace tu
