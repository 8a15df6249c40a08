#pragma once
// The gift screen: a gift box the player opens by watching a rewarded video; it releases one random
// store item not owned yet (a rope skin or an environment) that can be equipped at once, or declined
// once the decline control shows. Two layouts, chosen by remote configuration: the video first and
// then the box (A), or a tap on the box first and the video to keep what it revealed (B).
#include <functional>
#include <vector>

#include "economy/AvailableItem.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tasks/Task.h"

class Item;
class Store;
namespace tu {
class Animator;
class Button;
class Text;
}  // namespace tu

class GiftController : public tu::Component {
    TU_COMPONENT(GiftController)
public:
    tu::Ref<tu::GameObject> giftBox;  // the box template; it (or its first child) carries the animator
    tu::Ref<tu::GameObject> giftBoxIns;
    tu::Ref<tu::Animator> giftBoxAnimator;  // state "gift" idles, trigger "OpenGift" opens
    tu::Ref<tu::GameObject> giftParent;
    tu::Ref<tu::GameObject> giftSprite;  // template of the revealed item's icon
    tu::Ref<tu::GameObject> OpenButtonCountdown;
    tu::Ref<tu::GameObject> openButton;
    tu::Ref<tu::Button> openButtonB;
    tu::Ref<tu::GameObject> VisualOpenButton;
    tu::Ref<tu::GameObject> closeButton;
    tu::Ref<tu::GameObject> ray;
    tu::Ref<tu::GameObject> continueButton;
    tu::Ref<tu::Text> unlockedImage;
    tu::Ref<Item> mLastEarned;
    float gift_skiptext_interval = 2.0f;
    bool IsGiftBoxOpeningAB = false;
    tu::TaskId mDeclineTask, mSkipRoutine, mRevealTask;
    // Where the revealed item rises to, in the parent's units, and how far it rises first.
    float RevealRise = 420.0f, RevealRest = 120.0f, RevealScale = 1.0f;

    // The rewarded video, as the ads facade offers it.
    std::function<bool()> RewardedReady;
    std::function<void()> ShowGiftVideo;

    void ShowRewarded();
    void VisualOpen();
    void OpenGift();
    void IsRewardedReady();
    void EquipAndContinue();
    void LoseItOnClick();
    void Close();
    // What a gift may grant now; empty when nothing is left to give.
    static std::vector<AvailableItem> GetAvailableItems(Store* store);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowOpenControls();
    tu::Task DeclineTask();
    tu::Task WaitForVideo();
    tu::Task Reveal(bool grant);
    tu::Ref<tu::GameObject> mItemSprite;
    bool mVideoWatched = false;
};
