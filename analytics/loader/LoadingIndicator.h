#pragma once
// Three dots that swell and fade one after another while the loader waits. Runs on real time, so a
// slowed game clock never freezes it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace tu {
class GameObject;
class Image;
class Scene;
}  // namespace tu

namespace pangolin::loader {

class LoadingIndicator : public tu::Component {
    TU_COMPONENT(LoadingIndicator)
public:
    float period = 1.2f;  // seconds for one wave across the dots

    // The indicator, centred across `parent`, `y` units above its middle.
    static LoadingIndicator& Build(tu::Scene& scene, tu::GameObject& parent, float y);

    // 0 (smallest, faintest) to 1 for dot `i` at `seconds` into the animation.
    float Pulse(int i, double seconds) const;
    const std::vector<tu::Ref<tu::Image>>& dots() const { return mDots; }

protected:
    void Update() override;

private:
    void Apply();

    std::vector<tu::Ref<tu::Image>> mDots;
    double mSeconds = 0;
};

}  // namespace pangolin::loader
