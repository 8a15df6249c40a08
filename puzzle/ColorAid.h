#pragma once
// The colour-blind aid, a switch of the settings panel: every rope also carries a mark of its colour
// slot along the tube (nine marks, one per slot, none alike), drawn in black or white, whichever
// stands out more from the rope; the lifted end, the rods it may go to and a finished rope are told
// by light rims, not by hue. Off by default; saved with the other settings.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

class Rope;
namespace tu {
class Scene;
}

class ColorAid {
public:
    static constexpr int kSlots = 9;
    enum class Mark : int {
        None = 0,
        Helix,
        Rings,
        Dots,
        Chevrons,
        Dashes,
        Checks,
        PairedRings,
        Zigzag,
        Blocks
    };

    static bool IsOn();
    // Saves the switch and shows or hides the marks on the level at once.
    static void Set(bool on);

    // The mark of a colour slot (the rope's place in its level, which picks its palette colour).
    static Mark MarkOf(int slot);
    // Black or white for a rope of this linear colour, by the larger contrast ratio.
    static glm::vec3 InkFor(glm::vec3 linearColour);
    // WCAG relative luminance and contrast ratio of linear colours.
    static float Luminance(glm::vec3 linearColour);
    static float Contrast(glm::vec3 a, glm::vec3 b);

    // Puts the rope's mark on its tube and chain looks (or takes it off when the aid is off).
    static void Apply(Rope& rope);
    // Every rope of the level on screen.
    static void ApplyToLevel();

    // The rims while the aid is on, wide, in white or in dark ink, whichever stands out more from the
    // floor they are seen on: a white rim is all but lost on the pale floors.
    static constexpr float kTargetRimPx = 9.0f;
    static constexpr float kFinishedRimPx = 8.0f;
    static glm::vec4 RimFor(glm::vec3 linearFloor);
    // For the floor of the environment on screen (the default floor without one).
    static glm::vec4 Rim(const tu::Scene& scene);
};
