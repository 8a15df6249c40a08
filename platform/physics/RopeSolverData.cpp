/*
 * Measures every per-particle array against Positions, so once a state has passed, one particle
 * number can index all of them.
 */
#include "platform/physics/RopeSolverData.h"

namespace tu::physics {

bool RopeSolverData::IsConsistent() const {
    const size_t n = Positions.size();
    return n > 0 && RestPositions.size() == n && Orientations.size() == n && RestOrientations.size() == n &&
           Velocities.size() == n && AngularVelocities.size() == n && InvMasses.size() == n &&
           InvRotationalMasses.size() == n && Phases.size() == n && PrincipalRadii.size() == n &&
           Colors.size() == n;
}

}  // namespace tu::physics
