/*
 * Turns a short list of rods and the ropes in their slots into the JSON of a level. RowRods works
 * out positions for the common single row, and SnapshotLevelJson takes any list of specs and
 * derives the ropes from the rods, so the two sides of the file agree on where each end sits.
 */
#include "scene/testing/TestLevels.h"

#include <map>

#include "puzzle/RodGeometry.h"

namespace scenetest {

using nlohmann::json;

std::vector<RodSpec> RowRods(const std::vector<std::vector<int>>& ends, int lockedRod, float spacing) {
    std::vector<RodSpec> rods;
    // Centred on zero: two rods at spacing 0.7 land at -0.35 and 0.35, three at -0.7, 0 and 0.7.
    for (size_t r = 0; r < ends.size(); ++r)
        rods.push_back(
            {spacing * (float(r) - 0.5f * float(ends.size() - 1)), 0.0f, ends[r], int(r) == lockedRod});
    return rods;
}

json SnapshotLevelJson(int id, int mode, int budget, const std::vector<RodSpec>& rods) {
    json particles;
    for (const char* k :
         {"Positions", "RestPositions", "Orientations", "RestOrientations", "Velocities", "AngularVelocities",
          "InvMasses", "InvRotationalMasses", "Phases", "PrincipalRadii", "Colors"})
        particles[k] = json::array();
    // The map puts the ropes out by ascending index, while each rope's ends keep the order in
    // which the loops below meet them.
    std::map<int, std::vector<json>> ends;
    json rodList = json::array();
    for (size_t r = 0; r < rods.size(); ++r) {
        json paths = json::array();
        for (int s = 0; s < RodGeometry::kSlots; ++s) {
            // A rod may list fewer slots than it has: the rest count as -1, empty. Entries beyond
            // kSlots are ignored.
            const int rope = size_t(s) < rods[r].slots.size() ? rods[r].slots[size_t(s)] : -1;
            paths.push_back({{"IsFull", rope >= 0}, {"RopeIndex", rope}});
            if (rope >= 0) ends[rope].push_back({rods[r].x, RodGeometry::SlotHeight(s), rods[r].z});
        }
        rodList.push_back({{"RodPosition", {rods[r].x, RodGeometry::kBaseHeight, rods[r].z}},
                           {"IsLocked", rods[r].locked},
                           {"RodName", int(r)},
                           {"Paths", paths}});
    }
    json ropes = json::array();
    for (auto& [index, positions] : ends) {
        // One identity rotation per end, keeping this array as long as the positions.
        json rotations = json::array();
        for (size_t i = 0; i < positions.size(); ++i) rotations.push_back({0, 0, 0, 1});
        ropes.push_back({{"RopeIndex", index},
                         {"RopeHandlePositions", positions},
                         {"RopeHandleRotations", rotations},
                         {"RopeSolverData", particles}});
    }
    return {{"GameModeInfo", {{"Mode", mode}, {"MaxValue", budget}, {"LevelID_Index", id}}},
            {"RopeID", -1},
            {"EnvironmentID", -1},
            {"Ropes", ropes},
            {"Rods", rodList}};
}

}  // namespace scenetest
