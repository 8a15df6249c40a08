#pragma once
// A store page that holds several catalogue pages side by side (the rope and stick skins only daily
// rewards give); the player slides between them with the page buttons or a horizontal swipe. Its
// items can never be bought: its Open Now price is the largest 32-bit integer.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "economy/Page.h"

namespace tu {
class Button;
class RectTransform;
}  // namespace tu

class SpecialPage : public Page {
    TU_COMPONENT(SpecialPage)
public:
    float PageChangeAnimationDuration = 1.0f;
    float mStepAmount = 0.0f;
    std::vector<tu::Ref<tu::Button>> PageButtons;
    glm::vec4 SelectedColor{1.0f, 0.85f, 0.4f, 1.0f};
    std::vector<tu::Ref<tu::RectTransform>> mGridRects;
    std::vector<tu::Ref<SpecialPage>> OtherPages;
    std::vector<std::vector<glm::vec2>> mPagePositions;
    int mCurrentPage = 0;
    bool isSwiping = false;
    glm::vec3 mFirstMouseClickPosition{0.0f};
    float GridWidth = 1000.0f;  // the least slide step

    using Page::SetData;
    void SetData(const SpecialPageItems& items);
    void GoPage(int page);
    void SetSelectedItem() override;

protected:
    void Update() override;
};
