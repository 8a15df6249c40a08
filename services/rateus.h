#pragma once
// The game's own five-star rating screen: four or five stars send the player to the store page and are
// remembered; fewer just close it, so a later trigger may ask again.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tu {
class Button;
}

class rateus : public tu::Component {
    TU_COMPONENT(rateus)
public:
    static constexpr const char* kStoreLink = "market://details?id=com.taviro.twistup3d";

    int rate = 0;
    tu::Ref<tu::Button> button;
    std::vector<tu::Ref<tu::GameObject>> stars;  // the filled star of each button, in order

    void FillStar(int val);
    void ButtonClick();

protected:
    void OnEnable() override;
};
