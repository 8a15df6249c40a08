#pragma once
// The loader's palette and type scale. The loader sits below the game's scene code, so it cannot share
// the game's look header; these values match it (the same paper, ink and action colours) so the first
// screens read as the same designed thing as the game after them.
#include <cstdint>
#include <glm/vec4.hpp>

namespace pangolin::loader::look {

// sRGB hex as a designer picks it. The UI pass draws widget colours as display values (only the 3D
// pass works in linear light), so the hex goes through unchanged.
glm::vec4 Hex(std::uint32_t rgb, float alpha = 1.0f);
// A colour between two hex colours, mixed in sRGB so the steps look even to the eye.
glm::vec4 MixHex(std::uint32_t from, std::uint32_t to, float t);

// Backdrop: a deep blue-violet gradient, lighter at the top, with a soft glow behind the logo.
constexpr std::uint32_t kBackdropTop = 0x4b3fc4;
constexpr std::uint32_t kBackdropBottom = 0x1a1350;
constexpr std::uint32_t kGlow = 0x9d8cff;
constexpr int kBackdropBands = 32;

constexpr std::uint32_t kPaper = 0xfff8ef;       // panels
constexpr std::uint32_t kPaperShade = 0xf0e2cf;  // rows and flat buttons on panels
constexpr std::uint32_t kInk = 0x2b2d42;         // text on panels
constexpr std::uint32_t kInkSoft = 0x6b6f86;     // secondary text on panels
constexpr std::uint32_t kWhite = 0xffffff;
constexpr std::uint32_t kGreen = 0x3ccf6e;  // the one call to action of a screen
constexpr std::uint32_t kBlue = 0x3d8bfd;   // secondary actions (links)

// Type scale, canvas units on the 1080 × 1920 reference canvas.
constexpr float kLogo = 130.0f;
constexpr float kTitle = 90.0f;
constexpr float kBody = 44.0f;
constexpr float kCaption = 36.0f;
constexpr float kButtonLabel = 52.0f;

// Nothing a finger must hit is shorter than this.
constexpr float kTapHeight = 140.0f;

// Sprite ids the renderer's sprite table draws as shapes.
inline constexpr const char* kPanelSprite = "panel";
inline constexpr const char* kCardSprite = "card";
inline constexpr const char* kButtonSprite = "button";
inline constexpr const char* kFlatButtonSprite = "button_flat";
inline constexpr const char* kDotSprite = "circle";
inline constexpr const char* kGlowSprite = "glow";
inline constexpr const char* kUpdateIcon = "restart";

}  // namespace pangolin::loader::look
