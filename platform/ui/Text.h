#pragma once
// A label. The model keeps what to write and how; shaping and drawing belong to the renderer.
#include <string>

#include "platform/ui/Graphic.h"

namespace tu {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
    TU_COMPONENT(Text)
public:
    Text() { color = glm::vec4(0.196f, 0.196f, 0.196f, 1.0f); }

    std::string text;
    std::string font;        // font id; empty: the game's default face
    float fontSize = 40.0f;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    FontStyle fontStyle = FontStyle::Normal;
    bool wrap = true;  // break lines at the rectangle's width
    float lineSpacing = 1.0f;

    bool tintedBySelectables() const override { return false; }
    bool bold() const { return fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic; }
    bool italic() const { return fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic; }
};

}  // namespace tu
