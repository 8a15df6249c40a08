#pragma once
// Reading the frame back and saving it as PNG (for the F12 key, --screenshot and render tests).
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tu {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // top row first

    // True when every pixel has the same colour: a render that drew nothing.
    bool IsFlat() const;
    uint32_t Pixel(int x, int y) const;
};

// The current GL framebuffer's pixels.
Image ReadFramebuffer(int width, int height);
bool WritePng(const std::filesystem::path& path, const Image& image);
bool ReadPng(const std::filesystem::path& path, Image& out);

}  // namespace tu
