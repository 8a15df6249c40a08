#pragma once
// One day's cell of the calendar: "DAY n", the prize (coins with their amount, or a skin's picture),
// and one of four contents by state: the claim button, a tick, a lock or the countdown to the day.
#include <array>
#include <functional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "economy/DailyRewardContentState.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tu {
class Button;
class Image;
class Text;
}  // namespace tu

class DailyRewardItem : public tu::Component {
    TU_COMPONENT(DailyRewardItem)
public:
    tu::Ref<tu::Text> DayText;
    tu::Ref<tu::Image> TextedRewardImage;  // prize picture shown with an amount
    tu::Ref<tu::Image> RewardImage;        // prize picture shown alone
    tu::Ref<tu::Text> RewardValueText;
    tu::Ref<tu::Button> ClaimButton;
    tu::Ref<tu::Image> Background;
    tu::Ref<tu::Image> mCurrentRewardImage;
    std::array<tu::Ref<tu::GameObject>, 4> StateContents;  // by DailyRewardContentState
    tu::Ref<tu::Text> TimeText;
    // Pays the day (one-based) when it is claimable; false when it was not.
    std::function<bool(int, glm::vec3)> mClaimedDayFunc;
    int StoreID = 0, Value = 0, RewardID = 0, Day = 0;
    // Background looks: a sprite and a colour each.
    std::string RewardBG = "card", SpecialRewardBG = "card", LockedRewardBG = "card",
                ClaimedRewardBG = "card";
    glm::vec4 RewardColor{1}, SpecialRewardColor{1}, LockedRewardColor{1}, ClaimedRewardColor{1};
    glm::vec4 ClaimableSpecialRewardColor{1};  // a skin day while it can be claimed
    glm::vec4 DefaultRewardValueTextColor{1}, ClaimableRewardValueTextColor{1};
    float DefaultScale = 1.0f;
    DailyRewardContentState State = DailyRewardContentState::Locked;

    void Initialize(int day, const std::string& sprite, int value, bool collected, int rewardID, int storeID,
                    bool claimable, std::int64_t secondsLeft, bool isTime,
                    std::function<bool(int, glm::vec3)> claimedDayFunc);
    void ClaimButton_OnClick();
    void SetClaimableState(bool isCollected, bool isClaimable, bool isTime);
    void SetContent(DailyRewardContentState state);
    void SetCountdown(std::int64_t secondsLeft);

private:
    bool mButtonBound = false;  // a copy of the cell template binds its own button
};
