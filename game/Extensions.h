#pragma once
// Copies between stored level records and live ropes and rods.
#include "game/RodData.h"
#include "game/RopeData.h"

class Rope;
class Rod;

struct Extensions {
    // Hands the eleven particle arrays to the rope's actor and tells it to start from them.
    static void SetRopeSolverValues(Rope& rope, const tu::physics::RopeSolverData& ropeSolverData);
    static tu::physics::RopeSolverData GetRopeSolverValues(const Rope& rope);
    static void SetRopeData(Rope& rope, const RopeData& ropeData);
    // Ropes must be placed first: slots find their rope end by distance (within 0.01) to the anchor.
    static void SetRodData(Rod& rod, const RodData& rodData);
};
