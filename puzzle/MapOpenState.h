#pragma once
// How the level map is switched on by remote configuration ("map_mode", matched by member name).
#include <optional>
#include <string_view>

enum class MapOpenState { no_map = 0, no_environment_map = 1, environment_map = 2 };

inline std::optional<MapOpenState> MapOpenStateFromName(std::string_view name) {
    if (name == "no_map") return MapOpenState::no_map;
    if (name == "no_environment_map") return MapOpenState::no_environment_map;
    if (name == "environment_map") return MapOpenState::environment_map;
    return std::nullopt;
}
