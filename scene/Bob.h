#pragma once
// On a hint widget (the pointing hand): bobs it up and down while it shows, so the eye finds it.
#include <glm/vec2.hpp>

#include "platform/core/Component.h"

class Bob : public tu::Component {
    TU_COMPONENT(Bob)
public:
    glm::vec2 offset{0.0f, 40.0f};  // canvas units, the far end of the swing
    float period = 0.55f;           // seconds for one way

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec2 mRest{0.0f};
    bool mHasRest = false;
};
