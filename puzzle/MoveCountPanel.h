#pragma once
// The moves-left panel. Its counter sits lower in challenges, where a caption stands above it.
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

protected:
    void OnEnable() override;
};
