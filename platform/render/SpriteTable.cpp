/*
 * Maps a sprite id to the shape or emoji that draws it. FindSprite tries the empty id, the table
 * and a hexadecimal emoji id in turn, and ends at a rounded panel with one warning per unknown id.
 * The table is constant, so the set of warned ids is the one piece of state that changes, and a
 * mutex guards it.
 */
#include "platform/render/SpriteTable.h"

#include <charconv>
#include <mutex>
#include <set>
#include <string>

#include "platform/log/Log.h"

namespace tu::render {

namespace {

using S = SpriteLook::Shape;

constexpr SpriteLook Round(float r, bool shadow = false, bool lip = false) {
    return {S::RoundedRect, r, 0.0f, 0, shadow, lip};
}
constexpr SpriteLook Emoji(uint32_t cp) {
    return {S::Emoji, 0.0f, 0.0f, cp, false, false};
}

// Scanned in order, so with two equal ids the upper one would win.
const SpriteEntry kSprites[] = {
    // Surfaces.
    {"panel", Round(56.0f, true)},
    {"card", Round(36.0f, true)},
    {"rounded", Round(24.0f)},
    {"button", Round(44.0f, true, true)},
    {"button_flat", Round(44.0f)},
    {"pill", Round(-1.0f)},
    {"bar", Round(-1.0f)},
    {"bar_fill", Round(-1.0f)},
    {"circle", {S::Circle}},
    {"ring", {S::Ring, 0.0f, 0.16f}},
    {"glow", {S::SoftGlow}},
    // Icons.
    {"coin", Emoji(0x1FA99)},
    {"gift", Emoji(0x1F381)},
    {"key", Emoji(0x1F511)},
    {"lock", Emoji(0x1F512)},
    {"hand", Emoji(0x1F446)},
    {"star", Emoji(0x2B50)},
    {"gear", Emoji(0x2699)},
    {"speaker", Emoji(0x1F50A)},
    {"speaker_off", Emoji(0x1F507)},
    {"vibration", Emoji(0x1F4F3)},
    {"glasses", Emoji(0x1F453)},
    {"restart", Emoji(0x1F504)},
    {"store", Emoji(0x1F6D2)},
    {"video", Emoji(0x1F3AC)},
    {"clock", Emoji(0x23F1)},
    {"trophy", Emoji(0x1F3C6)},
    {"chest", Emoji(0x1F9F0)},
    {"calendar", Emoji(0x1F5D3)},  // the pad without a printed date
    {"map", Emoji(0x1F5FA)},
    {"check", Emoji(0x2705)},
    {"close", Emoji(0x274C)},
    {"sparkles", Emoji(0x2728)},
    {"arrow_down", Emoji(0x2B07)},
    {"pin", Emoji(0x1F4CD)},
    {"tree", Emoji(0x1F333)},
    {"pine", Emoji(0x1F332)},
    {"palm", Emoji(0x1F334)},
    {"cactus", Emoji(0x1F335)},
    {"flower", Emoji(0x1F33C)},
    {"tulip", Emoji(0x1F337)},
    {"mushroom", Emoji(0x1F344)},
    {"house", Emoji(0x1F3E1)},
    {"sun", Emoji(0x1F31E)},
    {"moon", Emoji(0x1F319)},
    {"cloud", Emoji(0x2601)},
};

}  // namespace

const SpriteEntry* SpriteEntries(int& count) {
    count = int(sizeof kSprites / sizeof kSprites[0]);
    return kSprites;
}

SpriteLook FindSprite(std::string_view id) {
    if (id.empty()) return {};
    for (const SpriteEntry& e : kSprites)
        if (id == e.id) return e.look;
    if (id.rfind("emoji:", 0) == 0) {
        uint32_t cp = 0;
        std::string_view hex = id.substr(6);
        auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), cp, 16);
        // The parse has to reach the end of the text: "emoji:1F3C6" gives 0x1F3C6, while
        // "emoji:1F3C6x" stops early and an empty rest fails, and both fall through to the
        // warning. 0x10FFFF is the last Unicode code point.
        if (ec == std::errc() && p == hex.data() + hex.size() && cp > 0 && cp <= 0x10FFFF) return Emoji(cp);
    }
    static std::mutex m;
    static std::set<std::string, std::less<>> warned;
    std::lock_guard lock(m);
    // insert reports true just the first time an id is added, which keeps an image drawn in every
    // frame from filling the log.
    if (warned.insert(std::string(id)).second)
        Log::Warning("Render: unknown sprite \"", id, "\", drawing a plain panel");
    return Round(16.0f);
}

}  // namespace tu::render
