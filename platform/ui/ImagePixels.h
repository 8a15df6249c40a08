#pragma once
// Pixels an image shows instead of its sprite (a video's pictures, for one). The renderer keeps a
// texture per ImagePixels and uploads it again only when `version` has changed, so whoever writes the
// pixels bumps it once per new picture.
#include <cstdint>
#include <vector>

namespace tu {

struct ImagePixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // tightly packed rows, top row first, straight (not premultiplied) alpha
    uint64_t version = 0;

    bool valid() const {
        return width > 0 && height > 0 && rgba.size() == size_t(width) * size_t(height) * 4;
    }
};

}  // namespace tu
