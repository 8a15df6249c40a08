// The eight-lane passes. This file alone is compiled for AVX (and without FMA, so the bits match the
// other widths); the solver calls into it only after the processor has said it runs AVX.
#include "platform/physics/LanePasses.h"

#if defined(TU_PHYSICS_HAS_AVX)
namespace tu::physics {

const LanePasses* EightLanePasses() {
    return &lanes::PassesOf<lanes::F8>();
}

}  // namespace tu::physics
#endif
