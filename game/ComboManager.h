#pragma once
// The combo on the chest bar: ropes finished in quick succession fill the bar faster (3, 6, 9 points
// with the defaults), and once no rope has been finished for a while the bar drains again. A caption
// shows the step, and the fill takes the step's colour.
#include <cstdint>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tasks/Task.h"
#include "platform/tween/Tween.h"

namespace tu {
class Image;
class Text;
class ParticleEffect;
}  // namespace tu

class ComboManager : public tu::Component {
    TU_COMPONENT(ComboManager)
public:
    tu::Ref<tu::Text> ComboText;
    tu::Ref<tu::Text> ComboMultiplierText;
    tu::Ref<tu::Image> SliderFill;
    glm::vec4 ReducingColor{0.6f, 0.6f, 0.65f, 1.0f};
    std::vector<glm::vec4> ComboColors;
    std::vector<tu::Ref<tu::ParticleEffect>> ParticleSystems;
    float ColorChangeDuration = 1.0f;
    float DoTextDuration = 0.5f;
    float BarReduceDelay = 1.5f;
    float DelayBetweenCombo = 1.5f;
    int32_t ComboMultiplier = 3;
    float BarReduceSpeed = 0.5f;

    // A rope has started to finish: one combo step.
    void RopeFinished();
    int32_t ComboCount() const { return mComboCount; }
    bool IsFull() const { return mIsFull; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void Update() override;

private:
    void ChangeFillColor(const glm::vec4& c);
    tu::Task CloseComboText();

    int32_t mComboCount = 0;
    double mLastFinishRealTime = 0.0;
    float mReduceAmount = 0.0f;
    bool mIsFull = false;
    tu::Tween Tween;
    glm::vec4 mTweenTarget{0.0f};
    tu::TaskId mComboTextCloseRoutine;
};
