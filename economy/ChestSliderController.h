#pragma once
// The chest bar on the play screen: chest experience (earned by finishing ropes in quick succession,
// drained by idle time) fills it towards the next chest room. Its length is fixed when it shows.
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"

namespace tu {
class Image;
}

class ChestSliderController : public tu::Component {
    TU_COMPONENT(ChestSliderController)
public:
    tu::Ref<tu::Image> slider;            // the fill, vertical, 0..1
    tu::Ref<tu::GameObject> line;         // tick template
    tu::Ref<tu::GameObject> lineContent;  // holder of the ticks, as tall as the bar
    float total = 10.0f;
    float currentVal = 0.0f;
    tu::Ref<tu::GameObject> particle;      // shown while the bar is full
    tu::Ref<tu::GameObject> fillParticle;  // replayed whenever points come in
    tu::Ref<tu::GameObject> key;
    glm::vec4 defaultKeyColor{1.0f, 1.0f, 1.0f, 0.6f};
    glm::vec4 shineKeyColor{1.0f};
    tu::Ref<tu::GameObject> target;  // marker at the fill level

    // Whether this level counts towards a chest: never in a challenge or a tutorial level.
    static bool IsChestProcessing();
    // Adds chest experience (negative drains) and animates the fill; returns experience / total.
    float AddSlider(int val);

protected:
    void OnEnable() override;

private:
    float BarHeight() const;
    void PlaceTarget();
    void TintKey(const glm::vec4& color);
    tu::Tween mFillTween;
};
