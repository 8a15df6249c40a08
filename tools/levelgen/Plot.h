#pragma once
// The difficulty curve as a small picture: moves over order position. Grey steps are the floor of
// each band, blue dots the shortest solution found through the game, orange ticks the stored
// solution; thin lines every fifth move and at the band edges.
#include <filesystem>
#include <vector>

namespace levelgen {

struct CurvePoint {
    int position = 0;
    int shortest = -1;  // -1: unknown
    int stored = 0;
    int floor = 0;  // the band's fewest moves at this position, 0 for none
};

bool WriteCurvePng(const std::filesystem::path& png, const std::vector<CurvePoint>& points);

}  // namespace levelgen
