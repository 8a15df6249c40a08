#pragma once
// The numbers the level's geometry rests on. They fit together: a rope end is lifted to 0.41 (above
// the top slot at 0.313 and the rod top at 0.393), snaps into a slot within 0.05 (the slots are 0.08
// apart, so a lowering never skips one), and level files place every end within 0.01 of its anchor.
// See scene/README.md for the reasoning.
#include <glm/vec3.hpp>

#include "puzzle/RodGeometry.h"

namespace layout {

constexpr int kRodLayer = 8;     // mask 256
constexpr int kFloorLayer = 11;  // mask 2048

// Rod template: its geometry is RodGeometry's, named here as the builder reads it.
constexpr int kRodSlots = RodGeometry::kSlots;
constexpr float kRodLength = RodGeometry::kLength;
constexpr float kRodRadius = RodGeometry::kRadius;
constexpr float kRodBaseHeight = RodGeometry::kBaseHeight;

// Ropes: a particle every diameter; two-end ropes rest at 2.0 against the 2.45 over-stretch limit,
// three-end ropes at 4.0 against 4.85.
constexpr float kRopeRadius = 0.025f;
constexpr float kTwoEndRestLength = 2.0f;
constexpr int kMultiEnds = 3;
constexpr float kMultiEndRestLength = 4.0f;
constexpr int kRopeTemplateCount = 9;  // one template per rope position of a level
constexpr float kCollarScale = 0.17f;  // collar mesh (unit ring) → 0.048 inner radius around the rod

// A dragged end follows the finger at this speed (units per second).
constexpr float kHoldFollowSpeed = 6.0f;

// Camera: 45° across the width on every screen shape. These are only where the viewpoints start:
// BoardFraming moves the gameplay and tap-to-start viewpoints to frame each level on the screen at
// hand (scene/README.md gives the figures).
constexpr float kHorizontalFieldOfView = 45.0f;
constexpr glm::vec3 kCameraTarget{0.0f, 0.22f, 0.23f};
constexpr glm::vec3 kCameraGameplay{0.0f, 1.77f, -2.47f};
constexpr glm::vec3 kCameraTapToStartTarget{0.0f, 0.22f, 0.2f};
constexpr glm::vec3 kCameraTapToStart{0.0f, 2.2f, -3.2f};
// The store sheet covers the lower 60 % of the screen, so both store viewpoints look down past the
// board: it shows in the band between the top bar and the sheet. Rope and stick skins are seen up
// close; an environment from further back, with more floor and sky.
constexpr glm::vec3 kCameraStoreTarget{0.0f, 0.0f, -1.0f};
constexpr glm::vec3 kCameraStore{0.0f, 1.7f, -2.5f};
constexpr glm::vec3 kCameraStoreEnvironmentTarget{0.0f, 0.0f, -1.27f};
constexpr glm::vec3 kCameraStoreEnvironment{0.0f, 2.0f, -3.0f};

}  // namespace layout
