// The one- and four-lane passes, and the choice of width. The eight-lane passes are compiled for AVX
// in SolverLanesAvx.cpp.
#include "platform/physics/SolverLanes.h"

#include "platform/physics/LanePasses.h"

namespace tu::physics {

#if defined(TU_PHYSICS_HAS_AVX)
const LanePasses* EightLanePasses();  // SolverLanesAvx.cpp
#endif

const LanePasses* LanePassesFor(int width) {
    switch (width) {
        case 1:
            return &lanes::PassesOf<lanes::F1>();
#if defined(TU_PHYSICS_HAS_SSE)
        case 4:
            return &lanes::PassesOf<lanes::F4>();
#endif
#if defined(TU_PHYSICS_HAS_AVX)
        case 8:
            return __builtin_cpu_supports("avx") ? EightLanePasses() : nullptr;
#endif
        default:
            return nullptr;
    }
}

}  // namespace tu::physics
