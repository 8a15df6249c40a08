#pragma once
// The moves-left panel. Its counter sits lower in challenges, where a caption stands above it.
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tu {
class Text;
class RectTransform;
}  // namespace tu

class MoveCountPanel : public tu::Component {
    TU_COMPONENT(MoveCountPanel)
public:
    tu::Ref<tu::GameObject> Label;
    tu::Ref<tu::RectTransform> MoveUI;
    tu::Ref<tu::Text> MoveCountText;
    // The counter's colour, and the warning it turns to when few moves are left.
    static constexpr int kWarnAt = 3;
    glm::vec4 CountColor{1.0f};
    glm::vec4 WarningColor{1.0f, 0.36f, 0.33f, 1.0f};

protected:
    void OnEnable() override;
};
