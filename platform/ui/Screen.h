#pragma once
// The display the game draws on: size in pixels and density. The app writes it when the window opens
// or changes size (headless runs keep the default); the canvas scaler and the cameras read it.
#include <cstdint>

namespace tu {

struct Screen {
    static constexpr float kDefaultDpi = 160.0f;  // what a phone reports at density 1

    int width = 1080;
    int height = 1920;
    float dpi = kDefaultDpi;

    float aspect() const { return float(width) / float(height); }

    static const Screen& Main();
    // Nonsense from a platform (zero or negative sizes, no density) is logged and replaced by the
    // nearest safe value, so no reader ever divides by zero.
    static void Set(int width, int height, float dpi);
    // Bumped on every change that alters a value, for readers that cache layouts.
    static uint64_t version();
};

}  // namespace tu
