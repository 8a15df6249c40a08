#pragma once
// What an image's sprite id draws. No bitmap art ships with the game: every sprite is either a shape
// the UI shader draws exactly at any size (rounded panels, pills, circles, rings) or an icon taken from
// the colour emoji font. This table is the one place that maps ids to looks.
#include <cstdint>
#include <string_view>

namespace tu::render {

struct SpriteLook {
    enum class Shape { Rect, RoundedRect, Circle, Ring, Emoji, SoftGlow };
    Shape shape = Shape::Rect;
    float radius = 0.0f;      // canvas units; RoundedRect; a negative value: half the shorter side (a pill)
    float thickness = 0.0f;   // Ring: width as a fraction of the radius
    uint32_t codepoint = 0;   // Emoji
    bool dropShadow = false;  // a soft shadow below, as for cards and buttons floating over the game
    bool lip = false;         // a darker bottom edge, the pressable look of casual buttons
};

// The look of `id`. The empty id is a plain rectangle; "emoji:1F3C6" names any emoji by code point.
// Unknown ids are logged once and drawn as a plain rounded rectangle.
SpriteLook FindSprite(std::string_view id);

// Every id the table knows, for tests and tools.
struct SpriteEntry {
    const char* id;
    SpriteLook look;
};
const SpriteEntry* SpriteEntries(int& count);

}  // namespace tu::render
