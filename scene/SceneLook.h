#pragma once
// One palette and one type scale for every screen, so the game reads as one designed thing.
// Colours are sRGB hex as a designer picks them; Material::FromHex turns them linear.
#include <cstdint>
#include <glm/vec4.hpp>

#include "platform/graphics/Material.h"

namespace look {

// Materials (the 3D pass) work in linear light.
inline glm::vec4 Hex(uint32_t rgb, float alpha = 1.0f) {
    return tu::Material::FromHex(rgb, alpha);
}
// The interface is drawn straight in screen colours, as designers pick them.
inline glm::vec4 Ui(uint32_t rgb, float alpha = 1.0f) {
    return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f,
            alpha};
}

// Interface colours.
inline const glm::vec4 kInk = Ui(0x2b2d42);         // headings and numbers on light panels
inline const glm::vec4 kInkSoft = Ui(0x5c5f77);     // body text and quiet choices on light panels
inline const glm::vec4 kPaper = Ui(0xfff8ef);       // panels
inline const glm::vec4 kPaperShade = Ui(0xf0e2cf);  // panel insets, bar troughs
inline const glm::vec4 kWhite = Ui(0xffffff);
inline const glm::vec4 kGold = Ui(0xffc23d);  // coins, rewards
inline const glm::vec4 kGoldDeep = Ui(0xe89b0c);
inline const glm::vec4 kGreen = Ui(0x3ccf6e);          // the main call to action
inline const glm::vec4 kBlue = Ui(0x3d8bfd);           // secondary actions
inline const glm::vec4 kRed = Ui(0xef476f);            // failure, warnings
inline const glm::vec4 kDim = Ui(0x141a33, 0.62f);     // behind modal panels: a cool shade, not a muddy grey
inline const glm::vec4 kHudChip = Ui(0x1d2440, 0.5f);  // interface chips over the scene
inline const glm::vec4 kHudChipSolid = Ui(0x1d2440, 0.72f);  // prompts that must read over anything

// Type scale, in canvas units (the reference canvas is 1080 × 1920).
constexpr float kTitle = 110.0f;    // the game's name, big numbers
constexpr float kHeadline = 82.0f;  // a card's headline
constexpr float kHeading = 76.0f;   // button captions, counters
constexpr float kBody = 52.0f;
constexpr float kCaption = 40.0f;

// Tap targets: nothing a finger must hit is smaller than this.
constexpr float kMinTap = 140.0f;

// The screen's bands, in canvas units: the top bar reaches down to its moves chip, and the bottom is
// kept clear for the banner strip. The board is framed in what is left between them.
constexpr float kHudBottom = 380.0f;
constexpr float kBottomStrip = 170.0f;

// Rods: a warm light wood that stands apart from the pale floors and from every rope colour, on a
// darker foot.
inline const glm::vec4 kRodColor = Hex(0xe2b98a);
inline const glm::vec4 kRodFootColor = Hex(0x9c6b45);

// Rope colours by rope position, one row per built-in environment: saturated, far apart in hue so two
// crossing ropes never read as one, and deep enough to stand 3:1 against the pale floors (a bright
// yellow or sky blue all but vanishes on beige). The store's environments bring rows of their own.
inline const uint32_t kRopeRows[][9] = {
    {0xd62f2f, 0x1e6fd9, 0xb06a00, 0x25893a, 0x7b3fc4, 0xd9480f, 0x0a7fa0, 0xd6336c, 0x138a72},
    {0xc92a2a, 0x1c5fbf, 0xa35f00, 0x6741d9, 0xc2255c, 0xd0440c, 0x0b7285, 0x862e9c, 0x5c4033},
    {0xb3261e, 0x1b5fa8, 0x6f4e37, 0x2b7a3b, 0x6a3fb5, 0xc2410c, 0x0e6e87, 0xb5306a, 0x0f766e},
};

}  // namespace look
