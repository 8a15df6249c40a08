/*
 * Runs the gift screen as tasks that wait for time, tweens or the video, in an order set by a flag
 * read in OnCreate. With IsGiftBoxOpeningAB off, OnEnable shows the open controls at once, and
 * OpenGift starts a Reveal that both draws the prize and grants it. With it on, VisualOpen starts
 * a Reveal that only draws, and a later OpenGift grants what mLastEarned holds. Task ids are kept
 * so that a restart or OnDisable can stop them. A grant goes through the prize's store cell, so
 * without a cell nothing is granted.
 */
#include "economy/GiftController.h"

#include <algorithm>
#include <memory>

#include "economy/Item.h"
#include "economy/Page.h"
#include "economy/PlayerPreferences.h"
#include "economy/Store.h"
#include "game/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/PangolinConnection.h"

namespace {

void Show(const tu::Ref<tu::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

void Stop(tu::TaskId& id) {
    if (id) tu::Tasks::Stop(id);
    id = {};
}

}  // namespace

void GiftController::OnCreate() {
    gift_skiptext_interval = PangolinConnection::GetGiftSkipTextInterval();
    // The negated test also catches NaN, which a plain "less than zero" would let through. Both
    // NaN and -1 become 2.0, while 0 is kept.
    if (!(gift_skiptext_interval >= 0.0f)) gift_skiptext_interval = 2.0f;
    IsGiftBoxOpeningAB = PangolinConnection::GetGiftBoxOpeningAB();
}

std::vector<AvailableItem> GiftController::GetAvailableItems(Store* store) {
    PlayerPreferences* prefs = PlayerPreferences::instance;
    if (!prefs || !store) return {};
    // Rope skins and environments only: stick skins have no reveal caption and are not gifts.
    std::vector<AvailableItem> all = prefs->GetAvailableItems();
    std::erase_if(all, [](const AvailableItem& a) { return a.name == PageName::STICKS; });
    return all;
}

void GiftController::OnEnable() {
    mLastEarned = nullptr;
    mVideoWatched = false;
    // A box left from an earlier showing has to go before the reference is reused, or it would
    // stay beside the new one.
    if (giftBoxIns) scene().Destroy(*giftBoxIns);
    giftBoxIns = nullptr;
    Show(ray, false);
    if (PlayerPreferences::instance) PlayerPreferences::instance->ResetGiftExperience();
    if (giftBox && giftParent) {
        giftBoxIns = &scene().Instantiate(*giftBox, giftParent.get(), true);
        giftBoxAnimator = giftBoxIns->GetComponentInChildren<tu::Animator>(true);
    }
    Show(continueButton, false);
    if (unlockedImage) unlockedImage->gameObject().SetActive(false);
    if (IsGiftBoxOpeningAB) {
        Show(VisualOpenButton, true);
        Show(openButton, false);
        Show(closeButton, false);
    } else {
        Show(VisualOpenButton, false);
        ShowOpenControls();
    }
    if (giftBoxAnimator) giftBoxAnimator->Play("gift");
    // Must come before IsRewardedReady, whose task turns the button on once a video is ready.
    if (openButtonB) openButtonB->interactable = false;
    IsRewardedReady();
}

// Reached from OnEnable when the video comes first, and from the end of Reveal when the box comes
// first. Each call hides the decline control again and restarts its delay.
void GiftController::ShowOpenControls() {
    Show(openButton, true);
    // Only the box-first layout has a caption to show here, since Reveal has already set its text.
    if (IsGiftBoxOpeningAB && unlockedImage) unlockedImage->gameObject().SetActive(true);
    if (closeButton) {
        closeButton->transform().localScale = glm::vec3(1.0f);
        closeButton->SetActive(false);
    }
    Stop(mDeclineTask);
    mDeclineTask = tu::Tasks::Start(*this, DeclineTask());
}

tu::Task GiftController::DeclineTask() {
    co_await tu::WaitForSecondsRealtime(gift_skiptext_interval);
    if (closeButton) {
        // Shrunk to nothing before it is activated, so it grows in from zero instead of first
        // showing at the full size ShowOpenControls gave it.
        closeButton->transform().localScale = glm::vec3(0.0f);
        closeButton->SetActive(true);
        tu::Tweens::Scale(closeButton->transform(), 1.0f, 0.4).SetEase(tu::Ease::OutBack);
    }
    mDeclineTask = {};
}

void GiftController::IsRewardedReady() {
    Stop(mSkipRoutine);
    mSkipRoutine = tu::Tasks::Start(*this, WaitForVideo());
}

tu::Task GiftController::WaitForVideo() {
    // An unset RewardedReady counts as not ready, so the countdown stays up and the button stays
    // off.
    auto ready = [this] { return RewardedReady && RewardedReady(); };
    if (!ready()) Show(OpenButtonCountdown, true);
    co_await tu::WaitUntil(ready);
    Show(OpenButtonCountdown, false);
    if (openButtonB && !mVideoWatched) openButtonB->interactable = true;
    mSkipRoutine = {};
}

void GiftController::ShowRewarded() {
    // Turned off before the video is requested, so a second tap cannot ask for another. In this
    // class only WaitForVideo turns it on again, so a retry needs a new IsRewardedReady call.
    if (openButtonB) openButtonB->interactable = false;
    PangolinConnection::RewardedGiftBoxTapped();
    if (ShowGiftVideo) ShowGiftVideo();
}

void GiftController::OpenGift() {
    if (!gameObject().activeInHierarchy()) return;
    mVideoWatched = true;
    // Without this the pending delay could bring the decline control back after it is hidden
    // below.
    Stop(mDeclineTask);
    Show(openButton, false);
    Show(closeButton, false);
    if (unlockedImage) unlockedImage->gameObject().SetActive(false);
    if (IsGiftBoxOpeningAB) {
        // The prize was drawn by Reveal(false), so it is granted here without a second draw or
        // animation.
        if (mLastEarned) mLastEarned->ItemBuyed(true);
        Show(continueButton, true);
        if (unlockedImage && mLastEarned) unlockedImage->gameObject().SetActive(true);
        return;
    }
    if (giftBoxAnimator) giftBoxAnimator->SetTrigger("OpenGift");
    Stop(mRevealTask);
    mRevealTask = tu::Tasks::Start(*this, Reveal(true));
}

void GiftController::VisualOpen() {
    if (giftBoxAnimator) giftBoxAnimator->SetTrigger("OpenGift");
    Show(VisualOpenButton, false);
    Stop(mRevealTask);
    mRevealTask = tu::Tasks::Start(*this, Reveal(false));
}

tu::Task GiftController::Reveal(bool grant) {
    GameManager* gm = GameManager::Instance;
    std::vector<AvailableItem> items = GetAvailableItems(gm ? gm->Store.get() : nullptr);
    if (items.empty()) {
        tu::Log::Warning("The gift box found nothing left to give; the screen only offers a way out");
        // Shown without the usual delay: the open controls are hidden by now, and Reveal ends here
        // without offering a continue button.
        Show(closeButton, true);
        mRevealTask = {};
        co_return;
    }
    // The prize is settled before the animation starts. The draw has to stay below the item count:
    // three items give index 0, 1 or 2.
    const AvailableItem drawn = items[size_t(tu::Random::Global().Range(0, int(items.size())))];
    co_await tu::WaitForSeconds(2.2);
    if (giftSprite && giftParent) {
        tu::GameObject& sprite = scene().Instantiate(*giftSprite, giftParent.get(), true);
        mItemSprite = &sprite;
        // The icon goes on the template's "Icon" image (it may sit on a backing disc), else on its first
        // image.
        tu::GameObject* iconObject = sprite.Find("Icon");
        // Looks one level deeper, under each child in turn, and stops at the first "Icon" found.
        for (size_t i = 0; !iconObject && i < sprite.childCount(); ++i)
            iconObject = sprite.GetChild(i).Find("Icon");
        tu::Image* image = iconObject ? iconObject->GetComponent<tu::Image>()
                                      : sprite.GetComponentInChildren<tu::Image>(true);
        if (image) image->sprite = drawn.sprite;
        tu::Transform& t = sprite.transform();
        t.localScale = glm::vec3(0.0f);
        tu::Tweens::Scale(t, RevealScale, 0.7).SetUpdate(true);
        glm::vec3 p = t.localPosition;
        // Flags shared with the tweens: a tween may outlive this task when the screen closes first.
        auto risen = std::make_shared<bool>(false);
        // The rise is relative to the template's own height while the later rest is absolute: a
        // template at y 0 goes up to 420, then comes down to 120. Both moves centre it at x 0.
        tu::Tweens::LocalMove(t, {0.0f, p.y + RevealRise, p.z}, 1.5)
            .SetEase(tu::Ease::OutBack)
            .SetUpdate(true)
            .OnComplete([risen] { *risen = true; });
        co_await tu::WaitUntil([risen] { return *risen; });
        // The box goes only after the item has finished rising out of it.
        if (giftBoxIns) scene().Destroy(*giftBoxIns);
        giftBoxIns = nullptr;
        // Starts as true when the sprite reference is empty, because no tween would then set it
        // and the wait below would never end.
        auto settled = std::make_shared<bool>(!mItemSprite);
        if (mItemSprite)
            tu::Tweens::LocalMove(mItemSprite->transform(), {0.0f, RevealRest, 0.0f}, 0.5)
                .SetUpdate(true)
                .OnComplete([settled] { *settled = true; });
        co_await tu::WaitUntil([settled] { return *settled; });
    }
    const bool environment = drawn.name == PageName::ENVIRONMENTS;
    if (unlockedImage) unlockedImage->text = environment ? "NEW ENVIRONMENT" : "NEW SKIN";
    // The cell on the first built page of the prize's type.
    mLastEarned = nullptr;
    if (gm && gm->Store)
        for (auto& page : gm->Store->mPages) {
            if (!page || page->PageType != drawn.name) continue;
            for (auto& cell : page->mItems)
                if (cell && cell->ID == drawn.id) mLastEarned = cell;
            break;
        }
    if (!mLastEarned) tu::Log::Error("The gift's prize ", drawn.id, " has no store cell; nothing is granted");
    // With grant set the prize is given now. Otherwise it stays unowned in mLastEarned, and the
    // open controls offer the video that earns it.
    if (grant) {
        if (mLastEarned) mLastEarned->ItemBuyed(true);
        Show(continueButton, true);
        if (unlockedImage) unlockedImage->gameObject().SetActive(true);
        Show(ray, true);
    } else {
        ShowOpenControls();
        Show(ray, true);
    }
    mRevealTask = {};
}

void GiftController::EquipAndContinue() {
    if (mLastEarned) {
        PangolinConnection::EquipAndContinueTapped(mLastEarned->mItem.itemName);
        // Equips without the store's own event. It works only on an owned cell, so ItemBuyed must
        // have run first.
        mLastEarned->ItemOnClick(false);
    }
    Close();
}

void GiftController::LoseItOnClick() {
    PangolinConnection::RewardedGiftBoxSkipped();
    Close();
}

void GiftController::Close() {
    Show(ray, false);
    if (giftParent)
        for (size_t i = giftParent->childCount(); i-- > 0;) scene().Destroy(giftParent->GetChild(i));
    giftBoxIns = nullptr;
    mItemSprite = nullptr;
    gameObject().SetActive(false);
}

// No wait may go on once the screen is off: a stopped Reveal grants nothing, and a stopped
// DeclineTask shows no button.
void GiftController::OnDisable() {
    Stop(mDeclineTask);
    Stop(mSkipRoutine);
    Stop(mRevealTask);
}
