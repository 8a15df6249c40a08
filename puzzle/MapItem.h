#pragma once
// One level's icon on the level map: its picture and colour, the level number written on it, where it
// sits on the map's path, and the gift chest or the you-are-here marker it may carry.
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tu {
class Image;
class Text;
}  // namespace tu

class MapItem : public tu::Component {
    TU_COMPONENT(MapItem)
public:
    tu::Ref<tu::Image> Icon;
    tu::Ref<tu::Text> DescriptionText;

    float Time() const { return mTime; }
    float Value() const { return mValue; }
    tu::GameObject* Chest() const { return mChest.get(); }
    bool IsPassed() const { return mIsPassed; }
    int Level() const { return mLevel; }
    glm::vec4 Color() const { return mColor; }

    void SetIcon(const std::string& sprite);
    // `activeColor`: a level still to play, whose environment colour is kept.
    void SetColor(glm::vec4 color, bool activeColor);
    void SetLevel(int level);
    void SetKeyInfo(float time, float value);
    void ResetAll();
    void SetChest(tu::GameObject& chest, bool playAnimation, glm::vec3 localPosition, glm::quat localRotation,
                  glm::vec3 localScale);
    void SetCurrent(tu::GameObject& youAreHere);
    // Turns the icon to `color` over `duration` seconds of real time, then marks it passed.
    void SetPassed(glm::vec4 color, float duration, std::function<void()> onComplete);

    // A widget's local pose: position as its anchored position (widgets lay out from anchors), else
    // the transform's own.
    static void PlaceLocal(tu::GameObject& o, glm::vec3 position, glm::quat rotation, glm::vec3 scale);

private:
    float mTime = 0.0f, mValue = 0.0f;
    tu::Ref<tu::GameObject> mChest;
    bool mIsPassed = false;
    int mLevel = 0;
    glm::vec4 mColor{1.0f};
};
