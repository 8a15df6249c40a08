/*
 * Shows one calendar day and passes a press on it to the owner's callback. Initialize stores the
 * prize and the callback, then SetClaimableState picks the background and SetContent switches the
 * parts to match. State, set only in SetContent, decides whether a press counts. The owner can
 * refresh the countdown alone through SetCountdown.
 */
#include "economy/DailyRewardItem.h"

#include "economy/DailyRewardDates.h"
#include "platform/core/Transform.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void DailyRewardItem::Initialize(int day, const std::string& sprite, int value, bool collected, int rewardID,
                                 int storeID, bool claimable, std::int64_t secondsLeft, bool isTime,
                                 std::function<bool(int, glm::vec3)> claimedDayFunc) {
    // The phrase places the number itself ("DAY {n}", "{n}日目", "第{n}天"): languages put it on either side.
    if (DayText) {
        const tu::Localization& l = tu::Localization::Main();
        // Without phrase tables (or a table without it) the English caption, not the phrase's key.
        std::string caption = l.HasPhrase("daily_day") ? l.Translate("daily_day") : "DAY {n}";
        const size_t at = caption.find("{n}");
        // A phrase without the placeholder still shows the day, added at its end.
        if (at == std::string::npos)
            caption += " " + std::to_string(day);
        else
            caption.replace(at, 3, std::to_string(day));
        DayText->text = caption;
    }
    DefaultScale = gameObject().transform().localScale.x;
    // A value above 0 is an amount and uses the picture with text; 0 or less means an item and
    // uses the plain picture.
    const bool texted = value > 0;
    if (TextedRewardImage) TextedRewardImage->gameObject().SetActive(texted);
    if (RewardImage) RewardImage->gameObject().SetActive(!texted);
    mCurrentRewardImage = texted ? TextedRewardImage : RewardImage;
    if (mCurrentRewardImage) mCurrentRewardImage->sprite = sprite;
    if (RewardValueText) RewardValueText->text = std::to_string(value);
    StoreID = storeID;
    Value = value;
    RewardID = rewardID;
    Day = day;
    mClaimedDayFunc = std::move(claimedDayFunc);
    // Initialize may run again on the same cell, and a second listener would handle each press
    // twice. The one listener reads the fields when pressed, so it follows the newest callback and
    // day.
    if (ClaimButton && !mButtonBound) {
        mButtonBound = true;
        ClaimButton->onClick.AddListener([this] { ClaimButton_OnClick(); });
    }
    SetCountdown(secondsLeft);
    // Comes after Value is stored, because the look and the amount text depend on it.
    SetClaimableState(collected, claimable, isTime);
}

void DailyRewardItem::SetCountdown(std::int64_t secondsLeft) {
    if (TimeText) TimeText->text = DailyRewardDates::Countdown(secondsLeft);
}

void DailyRewardItem::ClaimButton_OnClick() {
    if (State != DailyRewardContentState::Claimable || !mClaimedDayFunc) return;
    // The callback decides: on false the cell stays claimable and can be pressed again, on true it
    // turns claimed and further presses are ignored.
    if (!mClaimedDayFunc(Day, gameObject().transform().position())) return;
    SetClaimableState(true, false, false);
}

// Collected outranks claimable, and isTime counts only when neither holds. A counting cell has the
// same background as a locked one and differs only in its content.
void DailyRewardItem::SetClaimableState(bool isCollected, bool isClaimable, bool isTime) {
    auto look = [&](const std::string& sprite, glm::vec4 color) {
        if (!Background) return;
        Background->sprite = sprite;
        Background->color = color;
    };
    const bool item = Value <= 0;
    if (ClaimButton) ClaimButton->interactable = !isCollected && isClaimable;
    if (isCollected) {
        look(ClaimedRewardBG, ClaimedRewardColor);
        SetContent(DailyRewardContentState::Claimed);
    } else if (isClaimable) {
        item ? look(SpecialRewardBG, ClaimableSpecialRewardColor) : look(RewardBG, RewardColor);
        SetContent(DailyRewardContentState::Claimable);
    } else {
        item ? look(SpecialRewardBG, SpecialRewardColor) : look(LockedRewardBG, LockedRewardColor);
        SetContent(isTime ? DailyRewardContentState::Time : DailyRewardContentState::Locked);
    }
}

void DailyRewardItem::SetContent(DailyRewardContentState state) {
    State = state;
    // The state's number is the index into StateContents, so the order of that array must follow
    // the enum: claimable, claimed, locked, time.
    for (size_t i = 0; i < StateContents.size(); ++i)
        if (StateContents[i]) StateContents[i]->SetActive(i == size_t(state));
    const bool claimed = state == DailyRewardContentState::Claimed;
    if (RewardValueText) {
        // The amount is hidden for items, whose value is 0 or less, and once the prize is claimed.
        RewardValueText->gameObject().SetActive(!claimed && Value > 0);
        RewardValueText->color = state == DailyRewardContentState::Claimable ? ClaimableRewardValueTextColor
                                                                             : DefaultRewardValueTextColor;
    }
    // Both pictures are set, so a claimed cell that is initialised again gets its full opacity
    // back whichever picture it then uses.
    for (auto* image : {TextedRewardImage.get(), RewardImage.get()})
        if (image) image->color = glm::vec4(1, 1, 1, claimed ? 0.4f : 1.0f);
}
