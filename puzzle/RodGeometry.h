#pragma once
// The rod template's geometry, the one place its numbers are written. Slots stand bottom first along
// the rod's local +Z, which is world up once the pool turns the rod to (-90, 0, 0); a rod's position is
// its base, kBaseHeight above the floor. The numbers fit the rest of the puzzle: a lifted end rises to
// 0.41, clear of the top slot (0.313) and the rod top (0.393); slots are 0.08 apart, more than the 0.05
// snap and a rope's 0.05 thickness; level files place every end within 0.01 of its slot's anchor.
#include <glm/vec3.hpp>

struct RodGeometry {
    static constexpr int kSlots = 4;
    static constexpr float kFirstAnchor = 0.04f;  // along local +Z from the base
    static constexpr float kAnchorStep = 0.08f;
    static constexpr float kLength = 0.36f;  // capsule core; the cap adds kRadius
    static constexpr float kRadius = 0.04f;
    static constexpr float kBaseHeight = 0.033f;

    // A slot's anchor in the rod's own frame.
    static constexpr glm::vec3 SlotAnchor(int slot) {
        return {0.0f, 0.0f, kFirstAnchor + kAnchorStep * float(slot)};
    }
    // The world height of a slot's anchor on a standing rod.
    static constexpr float SlotHeight(int slot) {
        return kBaseHeight + kFirstAnchor + kAnchorStep * float(slot);
    }
    // Where a finger taps a rod, in its own frame: just below the top, where it is widest on screen.
    static constexpr glm::vec3 kTapPoint{0.0f, 0.0f, kLength * 0.85f};
};
