#pragma once
// The surface patterns and light-model knobs a skin material may carry, as named material properties
// the renderer's skin shader reads. A material without "_Pattern" is drawn plain.
//
// Rope tubes take their pattern along the rope (metres from the first end) and around it (turns);
// meshes such as sticks take it along their own height and around their axis.
#include <optional>
#include <string_view>

namespace tu::skin {

enum class Pattern : int {
    Solid = 0,
    Stripes = 1,  // helical stripes: barber pole, candy cane
    Bands = 2,    // rings round the rope at even spacing
    Braid = 3,    // two sets of strands crossing over and under
    Twist = 4,    // laid strands with dark grooves between them
    Dots = 5,     // polka dots
    Grain = 6,    // wood grain: wavy long streaks
};

std::string_view PatternName(Pattern p);
std::optional<Pattern> PatternFromName(std::string_view name);

// Material property names.
inline constexpr const char* kPattern = "_Pattern";            // float holding the Pattern value
inline constexpr const char* kPatternScale = "_PatternScale";  // repeats per metre (tubes) or per height
inline constexpr const char* kPatternTwist = "_PatternTwist";  // turns of the pattern per repeat
inline constexpr const char* kPatternWidth = "_PatternWidth";  // share of a repeat the second colour takes
inline constexpr const char* kPatternColor = "_PatternColor";  // second colour; alpha is its strength
inline constexpr const char* kMetallic = "_Metallic";          // 0 plastic .. 1 metal
inline constexpr const char* kGloss = "_Gloss";                // 0 matte .. 1 mirror-sharp highlight
inline constexpr const char* kGlow = "_Glow";                  // share of the base colour given off as light
inline constexpr const char* kLinkScale = "_LinkScale";        // chain links: width, thickness, length
// The colour-blind aid's mark over whatever the skin shows: 1..9 (helix, rings, dots, chevrons,
// dashes, checks, paired rings, zigzag, blocks), in the ink colour.
inline constexpr const char* kAidMark = "_AidMark";
inline constexpr const char* kAidInk = "_AidInk";

}  // namespace tu::skin
