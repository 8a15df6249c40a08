/*
 * Converts patterns to names and back through one shared table; unknown input gives an empty view
 * or nullopt.
 */
#include "platform/graphics/SkinPattern.h"

namespace tu::skin {

namespace {
// Indexed by the enum's value, so the order must match Pattern: Braid is 3, so "braid" stands
// fourth.
constexpr std::string_view kNames[] = {"solid", "stripes", "bands", "braid", "twist", "dots", "grain"};
}

std::string_view PatternName(Pattern p) {
    int i = int(p);
    return i >= 0 && i < int(std::size(kNames)) ? kNames[i] : std::string_view{};
}

std::optional<Pattern> PatternFromName(std::string_view name) {
    for (int i = 0; i < int(std::size(kNames)); ++i)
        if (kNames[i] == name) return Pattern(i);
    return std::nullopt;
}

}  // namespace tu::skin
