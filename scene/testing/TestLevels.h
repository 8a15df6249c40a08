#pragma once
// Snapshot level files for tests, written from where the rope ends sit: enough for the rules, which only
// need ends in slots. The ropes carry no particles and lay themselves out from their blueprints.
#include <nlohmann/json.hpp>
#include <vector>

namespace scenetest {

struct RodSpec {
    float x = 0, z = 0;
    std::vector<int> slots;  // rope index per slot, bottom first; -1 empty
    bool locked = false;     // the bottom end chained
};

// Rods in a row along x, `spacing` apart and centred; `ends[r]` the rope index in each slot of rod r,
// bottom first; rod `lockedRod` (if any) chained.
std::vector<RodSpec> RowRods(const std::vector<std::vector<int>>& ends, int lockedRod = -1,
                             float spacing = 0.7f);

// A snapshot level with id `id`, limit `mode` and `budget`, one rod per spec (named by its place in the
// list). Each rope's ends are listed in rod and slot order, the order its template numbers them.
nlohmann::json SnapshotLevelJson(int id, int mode, int budget, const std::vector<RodSpec>& rods);

}  // namespace scenetest
