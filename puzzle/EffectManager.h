#pragma once
// Pooled visual effects: the puff of a vanished rope, the explosion of a freed lock, confetti on every
// rod at a level pass.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/pool/BasicPool.h"

class GameManager;

class EffectManager : public tu::Component {
    TU_COMPONENT(EffectManager)
public:
    static constexpr int kPoolSize = 6;
    static constexpr float kPufDelay = 1.5f;
    static constexpr float kLockExplosionDelay = 2.5f;

    tu::Ref<GameManager> mGameManager;
    tu::Ref<tu::GameObject> mPufEffect;      // template
    tu::Ref<tu::GameObject> mLockExplosion;  // template
    tu::BasicPool mPufEffectPool;
    tu::BasicPool mLockedExplosionPool;

    void Initialize(GameManager* gameManager, tu::GameObject* parent);
    void EnableConfetti();
    void GetPufEffect(glm::vec3 pos);
    // The puff of a finished rope in the rope's own colour, so it reads on every floor.
    void GetPufEffect(glm::vec3 pos, glm::vec4 color);
    void GetLockedExplosionEffect(glm::vec3 pos);

private:
    static void Show(tu::BasicPool& pool, glm::vec3 pos, std::optional<glm::vec4> color = {});
};
