#pragma once
// Tuning of one solver. Iteration counts and relaxation factors are per substep.
#include <glm/vec3.hpp>

namespace tu::physics {

// How the distance constraints of a rope are projected.
enum class DistanceSolve {
    // One tridiagonal Newton step per iteration over the whole chain (exact for the linearised
    // constraints), so a long rope stays inextensible with few iterations. The relaxation factor is
    // not used: an exact step needs none.
    Chain,
    // Classic Gauss-Seidel projections in red-black order (even segments, then odd), scaled by the
    // relaxation factor. Cheap per iteration but a long chain converges slowly and visibly stretches.
    Sequential,
};

// How many lanes the solver's vector passes process at a time. Every width gives the same bits; Auto
// takes the widest the processor runs (eight with AVX, four on any other x86-64, else one). A width
// this build or processor cannot run falls back to Auto, with a warning.
enum class LaneWidth { Auto = 0, One = 1, Four = 4, Eight = 8 };

struct SolverSettings {
    int substeps = 1;
    int distanceIterations = 60;
    float distanceRelaxation = 1.5f;  // over-relaxation of the Sequential scheme
    int collisionIterations = 30;
    // Particle-particle contacts are solved Jacobi style: a particle in n contacts moves by the sum
    // of their corrections times min(1, relaxation / n). Values above 1 speed up crowded contacts;
    // a lone contact is never pushed past touching, so resting contacts do not bounce.
    float collisionRelaxation = 2.0f;
    DistanceSolve distanceSolve = DistanceSolve::Sequential;
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    float damping = 0.5f;           // fraction of velocity lost per second
    float collisionMargin = 0.02f;  // pairs closer than this (surface to surface) become contacts
    float particleFriction = 0.4f;  // rope on rope, also a rope on itself
    // A rope collides with itself, so a doubled strand stays two strands. Particles closer along the
    // rope than selfCollisionSkip contact distances (the sum of their radii) at their current rest
    // lengths are neighbours and never collide: they are held by the distance constraints. Off until
    // the shipped levels, whose tangles were settled and proven without it, are rebuilt with it.
    bool selfCollision = false;
    float selfCollisionSkip = 1.5f;
    // Half-way through a substep's iterations, free particles that the distance passes carried near a
    // collider they had no contact with get one (see Solver::AddLateColliderRows). Without it a rope
    // swung by a fast end or pulled tight round a rod can end a step inside the rod or cut through it.
    // Off by default; the game turns it on (RopeContactManager, testing::GameSettings), and the stored
    // solutions are proven with it.
    bool lateColliderContacts = false;
    // Compliance of the chain solve (inverse stiffness per unit impulse). Keeps the system regular
    // when a rope is pulled straight between fixed ends; larger values make ropes visibly elastic.
    float stretchCompliance = 1e-7f;
    LaneWidth laneWidth = LaneWidth::Auto;
};

}  // namespace tu::physics
