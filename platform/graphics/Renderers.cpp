/*
 * Runs a particle effect's timer: Play restarts it at zero, and Update adds game time until the
 * duration ends it or, when looping, starts it over.
 */
#include "platform/graphics/Renderers.h"

#include "platform/time/Clock.h"

namespace tu {

void ParticleEffect::Play() {
    mPlaying = true;
    mElapsed = 0.0f;
}

void ParticleEffect::Stop() {
    mPlaying = false;
}

void ParticleEffect::Update() {
    if (!mPlaying) return;
    mElapsed += float(Clock::Main().deltaTime());
    if (mElapsed >= duration) {
        if (loop)
            mElapsed = 0.0f;
        else
            mPlaying = false;
    }
}

}  // namespace tu
