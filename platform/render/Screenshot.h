#pragma once
// Reading the frame back and saving it as PNG (for the F12 key, --screenshot and render tests).
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tu {

// Named Picture, not Image: tu::Image is the interface widget.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // top row first

    // True when every pixel has the same colour: a render that drew nothing.
    bool IsFlat() const;
    uint32_t Pixel(int x, int y) const;
};

// The current GL framebuffer's pixels.
Picture ReadFramebuffer(int width, int height);
bool WritePng(const std::filesystem::path& path, const Picture& image);
bool ReadPng(const std::filesystem::path& path, Picture& out);

}  // namespace tu
