#include "puzzle/EffectManager.h"

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/graphics/Renderers.h"
#include "puzzle/EffectAutoDestruct.h"
#include "puzzle/Rod.h"
#include "puzzle/SoundManager.h"
#include "puzzle/VibrationsManager.h"

namespace {

void BindCopies(tu::BasicPool& pool, float delay) {
    for (const tu::Ref<tu::GameObject>& copy : pool.Objects()) {
        if (!copy) continue;
        auto* back = copy->GetComponent<EffectAutoDestruct>();
        if (!back) back = &copy->AddComponent<EffectAutoDestruct>();
        back->Initialize(&pool, delay);
    }
}

void PlayEffects(tu::GameObject& object) {
    for (auto* e : object.GetComponentsInChildren<tu::ParticleEffect>()) e->Play();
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

void EffectManager::Show(tu::BasicPool& pool, glm::vec3 pos) {
    if (!pool.Template()) return;
    tu::GameObject* effect = pool.GetInstance();
    if (!effect) return;  // the pool has said why
    effect->transform().SetPosition(pos);
    PlayEffects(*effect);
}

void EffectManager::GetPufEffect(glm::vec3 pos) {
    if (mGameManager && mGameManager->VibrationsManager) mGameManager->VibrationsManager->PlaySuccess();
    Show(mPufEffectPool, pos);
}

void EffectManager::GetLockedExplosionEffect(glm::vec3 pos) {
    if (mGameManager && mGameManager->VibrationsManager) mGameManager->VibrationsManager->PlaySuccess();
    Show(mLockedExplosionPool, pos);
}

void EffectManager::EnableConfetti() {
    GameManager* gm = mGameManager.get();
    if (gm && gm->soundManager) gm->soundManager->PlayConfettiBomb();
    if (!gm || !gm->LevelManager) return;
    for (const tu::Ref<Rod>& rod : gm->LevelManager->Rods) {
        if (!rod || !rod->ConfettiEffect) continue;
        rod->ConfettiEffect->SetActive(true);
        PlayEffects(*rod->ConfettiEffect);
    }
}
