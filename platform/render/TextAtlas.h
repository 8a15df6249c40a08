#pragma once
// Text and icons as textures. SDL_ttf shapes each line with HarfBuzz (so Arabic joins and runs right
// to left) and rasterises it; since it does not hand out the shaped glyph run, the cache keeps whole
// shaped lines, packed on shelves into one 8-bit coverage atlas. Emoji icons are rasterised once
// from the colour emoji font into a second, mipmapped RGBA atlas.
//
// Needs a current GL context. A missing font is logged once; the affected lines report !ok and the
// UI pass draws placeholder boxes instead.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace tu::render {

struct TextStyle {
    int pixelSize = 32;
    bool bold = false;
    bool italic = false;
};

struct AtlasRegion {
    bool ok = false;
    glm::vec4 uv{0.0f};  // u0, v0, u1, v1 (v0 the top row)
    glm::ivec2 size{0};  // pixels
};

class TextAtlas {
public:
    TextAtlas();
    ~TextAtlas();
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    // `fontDir` holds the Noto faces. Returns false when no text face could be opened (text then
    // draws as boxes); the emoji font may be missing on its own (icons then draw as discs).
    bool Init(const std::string& fontDir);

    // Lines that did not fit the last frame make the atlas start afresh here.
    void BeginFrame();
    // Uploads mipmaps of icons added during the frame.
    void EndFrame();

    // Width in pixels of `text` set on one line.
    int Measure(std::string_view text, const TextStyle& style);
    // The characters of `text` that the face it is set in cannot draw (they show as empty boxes), in
    // order; empty when every one draws or no face could be opened.
    std::string MissingCharacters(std::string_view text, const TextStyle& style);
    // Distance between baselines, and the part of it above the baseline.
    int LineSkip(const TextStyle& style);
    // The shaped line in the text atlas, rasterised on first use.
    AtlasRegion Line(std::string_view text, const TextStyle& style);
    // An emoji from the icon atlas.
    AtlasRegion Icon(uint32_t codepoint);

    unsigned textTexture() const;
    unsigned iconTexture() const;
    bool hasTextFont() const;

    // True when a line contains right-to-left letters (Hebrew, Arabic and their presentation forms).
    static bool IsRightToLeft(std::string_view utf8);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace tu::render
