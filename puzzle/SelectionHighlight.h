#pragma once
// While the player holds a rope end in the air, that end glows with a light rim and every other rod
// with room for it is lit a little, so the choice in hand and where it can go read at a glance.
// Reads the player's move each frame and touches only the looks it set, undoing them when the end
// lands or the move is dropped.
#include <glm/vec4.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tu {
class MeshRenderer;
}

class SelectionHighlight : public tu::Component {
    TU_COMPONENT(SelectionHighlight)
public:
    float EndOutline = 9.0f;  // rim of the lifted end, pixels on the 1920-tall reference screen
    glm::vec4 EndOutlineColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 EndGlow{0.28f, 0.28f, 0.28f, 1.0f};
    float RodOutline = 5.0f;  // a thin warm rim that reads on the pale floors
    glm::vec4 RodOutlineColor{1.0f, 0.62f, 0.08f, 1.0f};
    glm::vec4 RodGlow{0.16f, 0.13f, 0.07f, 1.0f};

    // What is lit now (for tests and screenshots).
    const tu::MeshRenderer* litEnd() const { return mEnd.get(); }
    const std::vector<tu::Ref<tu::MeshRenderer>>& litRods() const { return mRods; }

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Clear();
    tu::Ref<tu::MeshRenderer> mEnd;
    std::vector<tu::Ref<tu::MeshRenderer>> mRods;
};
