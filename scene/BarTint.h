#pragma once
// Keeps a progress bar in the game's colours. The level end sets its bar images back to white so that
// coloured bar pictures show as drawn; ours are plain shapes that take their colour from the image,
// so after anything whitens them this puts the trough and fill colours back before the frame is drawn.
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tu {
class Image;
}

class BarTint : public tu::Component {
    TU_COMPONENT(BarTint)
public:
    tu::Ref<tu::Image> trough, fill;
    glm::vec4 troughColor{1.0f}, fillColor{1.0f};

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    void Apply();
};
