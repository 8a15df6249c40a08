#pragma once
// The interface pass, drawn after the 3D pass: every root canvas of the scene, back to front, as the
// widget tree's own walk lists it (Canvas::BuildDrawList). Images draw their sprite's look (see
// SpriteTable) through their fill polygon; texts are laid out here (wrapping, alignment, line spacing)
// and drawn from the text atlas. Colours are display (sRGB) values, blended as the designer saw them.
//
//   UiRenderer ui;  ui.Init("/usr/share/fonts/truetype/noto");
//   each frame:     ui.Draw(scene, letterbox, drawableSize);
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Letterbox.h"

namespace tu {
class Scene;
struct UiDrawItem;
}  // namespace tu

namespace tu::render {

class TextAtlas;

struct UiStats {
    int items = 0;
    int textLines = 0;
    int drawCalls = 0;
    int pictureUploads = 0;  // image pixels sent to their texture this frame (only changed ones are)
};

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // False when the shader is refused. Missing fonts are not fatal: text then draws as boxes.
    bool Init(const std::string& fontDir);
    // Draws into the bound framebuffer of `drawable` pixels; widget pixels are the letterbox's.
    void Draw(const Scene& scene, const Letterbox& box, glm::ivec2 drawable);
    void DrawItems(const std::vector<UiDrawItem>& items, const Letterbox& box, glm::ivec2 drawable);

    const UiStats& stats() const { return mStats; }
    TextAtlas& atlas();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    UiStats mStats;
};

}  // namespace tu::render
