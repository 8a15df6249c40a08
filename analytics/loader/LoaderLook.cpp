/*
 * Turns packed 0xRRGGBB values into float colours, and blends two of them channel by channel.
 */
#include "analytics/loader/LoaderLook.h"

#include <algorithm>
#include <cmath>

namespace pangolin::loader::look {

glm::vec4 Hex(std::uint32_t rgb, float alpha) {
    return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f,
            alpha};
}

glm::vec4 MixHex(std::uint32_t from, std::uint32_t to, float t) {
    // Keeps each channel within 0..255, so none spills into its neighbour's bits. Halfway from red
    // 26 to 75 is 50.5, rounded to 51.
    t = std::clamp(t, 0.0f, 1.0f);
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        float a = float((from >> shift) & 0xff), b = float((to >> shift) & 0xff);
        out |= std::uint32_t(std::lround(a + (b - a) * t)) << shift;
    }
    return Hex(out);
}

}  // namespace pangolin::loader::look
