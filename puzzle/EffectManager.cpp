/*
 * Plays short visual effects at world positions and the confetti burst on the rods. Initialize
 * builds one pool per template and arms its copies to switch themselves off after a delay, which
 * makes them free for the next call. The puff and lock calls give a success vibration, then go
 * through Show, which takes a copy, places it and starts its particles. Confetti uses no pool: it
 * switches on the effect object a rod already owns.
 */
#include "puzzle/EffectManager.h"

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/graphics/Renderers.h"
#include "puzzle/EffectAutoDestruct.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"
#include "puzzle/SoundManager.h"
#include "puzzle/VibrationsManager.h"

namespace {

// The component keeps the address of the pool, so this must get the manager's own member, after it
// has been assigned. A copy that already has the component is only given new values.
void BindCopies(tu::BasicPool& pool, float delay) {
    for (const tu::Ref<tu::GameObject>& copy : pool.Objects()) {
        if (!copy) continue;
        auto* back = copy->GetComponent<EffectAutoDestruct>();
        if (!back) back = &copy->AddComponent<EffectAutoDestruct>();
        back->Initialize(&pool, delay);
    }
}

void PlayEffects(tu::GameObject& object, std::optional<glm::vec4> color = {}) {
    for (auto* e : object.GetComponentsInChildren<tu::ParticleEffect>()) {
        if (color) e->startColor = *color;
        e->Play();
    }
}

}  // namespace

void EffectManager::Initialize(GameManager* gameManager, tu::GameObject* parent) {
    mGameManager = gameManager;
    if (mPufEffect) {
        mPufEffectPool = tu::BasicPool(*mPufEffect, parent, kPoolSize);
        BindCopies(mPufEffectPool, kPufDelay);
    }
    if (mLockExplosion) {
        mLockedExplosionPool = tu::BasicPool(*mLockExplosion, parent, kPoolSize);
        BindCopies(mLockedExplosionPool, kLockExplosionDelay);
    }
}

void EffectManager::Show(tu::BasicPool& pool, glm::vec3 pos, std::optional<glm::vec4> color) {
    // Without a template Initialize left the pool empty, and the call quietly shows nothing.
    if (!pool.Template()) return;
    tu::GameObject* effect = pool.GetInstance();
    if (!effect) return;  // the pool has said why
    effect->transform().SetPosition(pos);
    PlayEffects(*effect, color);
}

void EffectManager::GetPufEffect(glm::vec3 pos) {
    if (mGameManager && mGameManager->VibrationsManager) mGameManager->VibrationsManager->PlaySuccess();
    Show(mPufEffectPool, pos);
}

void EffectManager::GetPufEffect(glm::vec3 pos, glm::vec4 color) {
    if (mGameManager && mGameManager->VibrationsManager) mGameManager->VibrationsManager->PlaySuccess();
    Show(mPufEffectPool, pos, color);
}

void EffectManager::GetLockedExplosionEffect(glm::vec3 pos) {
    if (mGameManager && mGameManager->VibrationsManager) mGameManager->VibrationsManager->PlaySuccess();
    Show(mLockedExplosionPool, pos);
}

void EffectManager::EnableConfetti() {
    GameManager* gm = mGameManager.get();
    if (gm && gm->soundManager) gm->soundManager->PlayConfettiBomb();
    if (!gm || !gm->LevelManager) return;
    // The flakes come in the colours of the level's ropes, the ones the player just sorted.
    std::vector<glm::vec4> colors;
    for (const tu::Ref<Rope>& rope : gm->LevelManager->Ropes)
        if (rope) colors.push_back(rope->MyColor);
    colors.push_back({1.0f, 0.72f, 0.08f, 1.0f});  // and a little gold, so even one rope's burst sparkles
    for (const tu::Ref<Rod>& rod : gm->LevelManager->Rods) {
        if (!rod || !rod->ConfettiEffect) continue;
        rod->ConfettiEffect->SetActive(true);
        for (auto* e : rod->ConfettiEffect->GetComponentsInChildren<tu::ParticleEffect>()) {
            e->palette = colors;
            // Rod 3, for example, gets seed 101 + 21 = 122. Palette and seed are set before
            // PlayEffects starts the burst.
            e->seed = 101u + uint32_t(rod->RodName) * 7u;  // each rod its own burst
        }
        PlayEffects(*rod->ConfettiEffect);
    }
}
