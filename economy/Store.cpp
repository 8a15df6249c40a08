/*
 * Runs the store sheet over the game scene. Initialize has to come first: it repairs the saved
 * state, builds the page objects into mPages and closes the sheet, and until then OnEnable, Update
 * and OnDisable do nothing. OnEnable hides the game's own controls, shows the page at
 * CurrentPageIndex through SetPage and, if no rewarded video is ready, starts WaitForVideo;
 * OnDisable gives the screen back. Regular pages come before special ones in mPages, and comparing
 * an index with Pages.size() tells the two kinds apart. The video button's state is shared through
 * mVideoTask and mCoinVideoUsed.
 */
#include "economy/Store.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "economy/Item.h"
#include "economy/Page.h"
#include "economy/PlayerPreferences.h"
#include "economy/SpecialPage.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "game/LevelProgression.h"
#include "game/TapToStartState.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/tasks/DelayUtility.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/InputManager.h"
#include "puzzle/RopeContactManager.h"
#include "puzzle/RopeSolver.h"
#include "services/AdManager.h"
#include "services/PangolinConnection.h"

namespace {

void Show(tu::Ref<tu::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

// Looked up afresh at each use; null when there is no game controller or it has no ad manager, so
// callers test the result.
AdManager* Ads() {
    GameManager* gm = GameManager::Instance;
    return gm && gm->AdManager ? gm->AdManager.get() : nullptr;
}

}  // namespace

void Store::Initialize() {
    if (mInitialized) {
        tu::Log::Warning("The store was initialized twice; the second call is ignored");
        return;
    }
    mInitialized = true;
    // Has to run before the pages are built, so that whatever they read from the preferences is
    // already repaired.
    RepairSavedState();
    RewardedCointValue = PangolinConnection::GetRewardedVideoCoinValue();
    mPages.clear();
    mPages.reserve(Pages.size() + SpecialPages.size());
    tu::GameObject* parent = mPageParent ? mPageParent.get() : &gameObject();
    for (const InventoryItemList& list : Pages) {
        if (!mPageTemplate) break;
        tu::GameObject& o = scene().Instantiate(*mPageTemplate, parent, false);
        o.name = std::string("Page_") + std::string(PageNameToString(list.Name));
        Page* page = o.GetComponent<Page>();
        // A null is stored too when the instance lacks the component, so that the later pages keep
        // their catalogue positions. Loops over mPages therefore test each entry.
        mPages.emplace_back(page);
        if (page) page->SetData(list);
    }
    for (const SpecialPageItems& special : SpecialPages) {
        if (!mSpecialPageTemplate) break;
        tu::GameObject& o = scene().Instantiate(*mSpecialPageTemplate, parent, false);
        o.name = "SpecialPage_" + special.Title;
        SpecialPage* page = o.GetComponent<SpecialPage>();
        // Special pages continue the same numbering: after three regular pages the first special
        // page has index 3, and so does its tab.
        mPages.emplace_back(page);
        if (page) page->SetData(special);
    }
    if ((!mPageTemplate && !Pages.empty()) || (!mSpecialPageTemplate && !SpecialPages.empty()))
        tu::Log::Error("The store has no page template; some catalogue pages are not built");
    // Tabs are matched to pages by index, so those left over are hidden: with four pages and five
    // tabs, the tab at index 4 goes.
    for (size_t i = mPages.size(); i < Tabs.size(); ++i)
        if (Tabs[i]) Tabs[i]->gameObject().SetActive(false);
    CurrentPageIndex = 0;
    if (VideoRewardedeText) VideoRewardedeText->text = "+" + std::to_string(RewardedCointValue);
    if (CloseButton) CloseButton->SetAsLastSibling();
    gameObject().SetActive(false);
}

void Store::RepairSavedState() {
    PlayerPreferences* prefs = PlayerPreferences::instance;
    if (!prefs) return;
    prefs->RepairCoin();
    // Only a catalogue that has pages can say which ids exist: with none read at all, nothing stored
    // is touched.
    if (Pages.empty() && SpecialPages.empty()) return;
    // An id is known only under its own type, and the special pages are searched as well, since a
    // skin given by daily rewards may be listed nowhere else and would otherwise be dropped from
    // the owned list.
    auto known = [&](PageName type, int id) {
        auto in = [&](const InventoryItemList& list) {
            return list.Name == type && std::any_of(list.itemList.begin(), list.itemList.end(),
                                                    [&](const InventoryItem& i) { return i.ItemID == id; });
        };
        if (std::any_of(Pages.begin(), Pages.end(), in)) return true;
        for (const SpecialPageItems& s : SpecialPages)
            if (std::any_of(s.ItemList.begin(), s.ItemList.end(), in)) return true;
        return false;
    };
    for (PageName type : {PageName::ROPES, PageName::ENVIRONMENTS, PageName::STICKS}) {
        bool hasPage = std::any_of(Pages.begin(), Pages.end(), [&](const auto& l) { return l.Name == type; });
        if (!hasPage) continue;  // a page left out says nothing about its ids
        prefs->RemoveUnknownItems(type, [&](int id) { return known(type, id); });
        // Checked after the removal, because the id in use may be one of those just dropped. For
        // example, if stick 120 is in use and the catalogue no longer lists it, the stored choice
        // becomes 113, the free stick. An id that is listed but not owned is replaced in the same
        // way.
        int current = prefs->GetCurrentByType(type);
        if (!prefs->CheckItemByType(type, current) || !known(type, current)) {
            int fallback = PlayerPreferences::DefaultIDFor(type);
            tu::Log::Warning("The ", PageNameToString(type), " item in use (", current,
                             ") is not an owned item of the catalogue; the free item ", fallback, " is used");
            prefs->SetCurrentByType(type, fallback);
        }
    }
}

void Store::OnEnable() {
    if (!mInitialized) return;
    Show(VideoRewardedButtonCountdown, false);
    // Only objects that are active now are noted, so that closing the store does not switch on
    // something that was already hidden before it opened.
    mHidden.clear();
    for (auto& o : HideWhileOpen)
        if (o && o->activeSelf()) {
            o->SetActive(false);
            mHidden.push_back(o);
        }
    GameManager* gm = GameManager::Instance;
    if (gm && gm->TapToStartState) gm->TapToStartState->SetActiveLevelProgression(false);
    if (gm && gm->CollisionManager && gm->CollisionManager->Solver)
        gm->CollisionManager->Solver->SetEnabled(true);
    if (gm && gm->LevelManager && gm->LevelManager->LevelText)
        gm->LevelManager->LevelText->gameObject().SetActive(false);
    // The sheet's buy buttons sit where the banner strip and the skip-level offer would be.
    if (AdManager* ads = Ads()) {
        Show(ads->SkipButton, false);
        ads->ShowHideBanner(false, true);
    }
    // The inner max keeps the upper bound at 0 when there are no pages, since std::clamp needs its
    // low bound not to exceed its high one. SetPage then logs the missing page and returns.
    SetPage(std::clamp(CurrentPageIndex, 0, std::max(0, int(mPages.size()) - 1)));
    if (gm && gm->InputManager) gm->InputManager->InputEnabled = false;
    mCoinVideoUsed = false;
    // A callback that was not set counts as no video ready.
    bool ready = IsRewardedReady && IsRewardedReady();
    if (VideoRewardedButton) VideoRewardedButton->interactable = ready;
    if (!ready) {
        // A wait left from an earlier opening is stopped first, so that two of them do not drive
        // the same button and countdown.
        if (mVideoTask) tu::Tasks::Stop(mVideoTask);
        mVideoTask = tu::Tasks::Start(*this, WaitForVideo());
    }
}

// Polls until a video is ready, with the countdown shown in the meantime. The button stays off if
// the reward was already given during this opening, which mCoinVideoUsed records.
tu::Task Store::WaitForVideo() {
    Show(VideoRewardedButtonCountdown, true);
    co_await tu::WaitUntil([this] { return IsRewardedReady && IsRewardedReady(); });
    Show(VideoRewardedButtonCountdown, false);
    if (VideoRewardedButton && !mCoinVideoUsed) VideoRewardedButton->interactable = true;
    // SetPage shows the countdown whenever this handle is set, so it has to be cleared once the
    // wait is over.
    mVideoTask = {};
}

void Store::Update() {
    // An ad that loads while the store is open would bring the strip back over the buttons.
    if (AdManager* ads = Ads(); mInitialized && ads) ads->ShowHideBanner(false, true);
}

void Store::OnDisable() {
    if (!mInitialized) return;
    if (AdManager* ads = Ads()) {
        // The skip-level button returns only if its offer was open; OnEnable hides it without
        // checking.
        if (ads->SkipOpened) Show(ads->SkipButton, true);
        ads->ShowHideBanner(true, true);
    }
    // Done before the controller is looked up, so these objects come back even when there is none.
    for (auto& o : mHidden)
        if (o) o->SetActive(true);
    mHidden.clear();
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    if (gm->TapToStartState && gm->TapToStartState->LevelProgression)
        gm->TapToStartState->LevelProgression->CheckActive();
    if (gm->LevelManager && gm->LevelManager->LevelText)
        gm->LevelManager->LevelText->gameObject().SetActive(true);
    if (gm->CameraManager) gm->CameraManager->SetCameraState(CameraStates::Gameplay, false);
    if (gm->InputManager) gm->InputManager->InputEnabled = true;
    gm->ShowUnlockButton();
}

// An index out of range leaves the shown page as it is. Passing the current index is allowed and
// switches that page off and on again, which is what OnEnable does at each opening.
void Store::SetPage(int i) {
    if (i < 0 || i >= int(mPages.size())) {
        tu::Log::Warning("Store page ", i, " does not exist");
        return;
    }
    // Has to run while CurrentPageIndex still names the old page. Tabs are bounds-checked
    // separately because there may be fewer of them than pages.
    if (CurrentPageIndex >= 0 && CurrentPageIndex < int(mPages.size())) {
        if (mPages[size_t(CurrentPageIndex)]) mPages[size_t(CurrentPageIndex)]->gameObject().SetActive(false);
        if (size_t(CurrentPageIndex) < Tabs.size() && Tabs[size_t(CurrentPageIndex)]) {
            Tabs[size_t(CurrentPageIndex)]->sprite = TabNormal;
            Tabs[size_t(CurrentPageIndex)]->color = TabNormalColor;
        }
    }
    CurrentPageIndex = i;
    if (mPages[size_t(i)]) mPages[size_t(i)]->gameObject().SetActive(true);
    if (size_t(i) < Tabs.size() && Tabs[size_t(i)]) {
        Tabs[size_t(i)]->sprite = TabSelected;
        Tabs[size_t(i)]->color = TabSelectedColor;
    }
    GameManager* gm = GameManager::Instance;
    CameraManager* camera = gm ? gm->CameraManager.get() : nullptr;
    // Regular pages offer the coin video, and showing one clears its badge. Special pages hide the
    // video button and countdown, as nothing on them can be bought with coins.
    if (i < int(Pages.size())) {
        if (VideoRewardedButton) VideoRewardedButton->gameObject().SetActive(true);
        Show(VideoRewardedButtonCountdown, bool(mVideoTask));
        if (size_t(i) < TabExclamations.size() && TabExclamations[size_t(i)])
            TabExclamations[size_t(i)]->SetActive(false);
        if (camera && mPages[size_t(i)])
            camera->SetCameraState(mPages[size_t(i)]->PageType == PageName::ENVIRONMENTS
                                       ? CameraStates::StoreEnvironment
                                       : CameraStates::StoreRope,
                                   false);
    } else {
        if (VideoRewardedButton) VideoRewardedButton->gameObject().SetActive(false);
        Show(VideoRewardedButtonCountdown, false);
        if (camera) camera->SetCameraState(CameraStates::StoreRope, false);
    }
}

// Reports the visit by the type of the shown page. On a special page the index is at or past
// Pages.size(), so nothing is sent.
void Store::SetPageEvents() {
    if (CurrentPageIndex < 0 || CurrentPageIndex >= int(Pages.size()) || !mPages[size_t(CurrentPageIndex)])
        return;
    switch (mPages[size_t(CurrentPageIndex)]->PageType) {
        case PageName::ROPES:
            PangolinConnection::RopeStoreTapped();
            break;
        case PageName::ENVIRONMENTS:
            PangolinConnection::EnvironmentStoreTapped();
            break;
        case PageName::STICKS:
            PangolinConnection::StickStoreTapped();
            break;
    }
}

void Store::DailyRewardsStoreTapped() {
    PangolinConnection::DailyRewardsStoreTapped();
}

// Reports the tap by page type and then asks for the video. No coins are paid here; that happens
// in GiveCoinRewarded.
void Store::RewardedVideoButton() {
    if (CurrentPageIndex < 0 || CurrentPageIndex >= int(Pages.size()) || !mPages[size_t(CurrentPageIndex)])
        return;
    switch (mPages[size_t(CurrentPageIndex)]->PageType) {
        case PageName::STICKS:
            PangolinConnection::StickRewardedCoinPlusTapped();
            break;
        case PageName::ENVIRONMENTS:
            PangolinConnection::EnvironmentRewardedCoinPlusTapped();
            break;
        case PageName::ROPES:
            PangolinConnection::RopeRewardedCoinPlusTapped();
            break;
    }
    if (ShowStoreCoinVideo) ShowStoreCoinVideo();
}

void Store::GiveCoinRewarded() {
    GameManager* gm = GameManager::Instance;
    int value = RewardedCointValue;
    // Holds only a copy of the amount and looks up the preferences and the store when it runs,
    // since either may be gone by then. The balance changes first, because the Open Now buttons
    // are then checked against it, on every page rather than just the shown one.
    auto pay = [value] {
        PlayerPreferences* prefs = PlayerPreferences::instance;
        if (prefs) prefs->SetCoin(float(value), true);
        GameManager* g = GameManager::Instance;
        if (!g || !g->Store) return;
        for (auto& page : g->Store->mPages)
            if (page) page->CheckOpenNowButton();
    };
    // The payment runs on the controller, so it completes also when the store closes meanwhile.
    if (gm)
        tu::DelayUtility::DelayedAction(*gm, pay, 2.0, false);
    else
        pay();
    // Sent at once, without waiting for the delayed payment.
    PangolinConnection::StoreGetRewardedCoinTransaction(value);
    // Keeps a WaitForVideo that is still running from enabling the button again; the next OnEnable
    // resets it.
    mCoinVideoUsed = true;
    if (VideoRewardedButton) VideoRewardedButton->interactable = false;
    PlayCoinAnimation();
}

// Hides the tab and records the index, but leaves the page object in mPages. The result points
// into Pages, which the store keeps; it is null for a special page or an index out of range,
// though such an index is recorded too.
const InventoryItemList* Store::DisablePage(int pageIndex) {
    if (pageIndex >= 0 && size_t(pageIndex) < Tabs.size() && Tabs[size_t(pageIndex)])
        Tabs[size_t(pageIndex)]->gameObject().SetActive(false);
    DisabledPages.push_back(pageIndex);
    if (pageIndex >= 0 && pageIndex < int(Pages.size())) return &Pages[size_t(pageIndex)];
    return nullptr;
}

// SetSelectedItem is virtual, so special pages run their own version.
void Store::SetSelectedItems() {
    for (auto& page : mPages)
        if (page) page->SetSelectedItem();
}

// Regular and special pages count as one row: with four pages, index 2 has a next page and index 3
// has none.
bool Store::NextPageAvailable() const {
    return CurrentPageIndex + 1 < int(mPages.size());
}

bool Store::PreviousPageAvailable() const {
    return CurrentPageIndex > 0;
}

// Only the visual effect: the balance is changed by the delayed payment in GiveCoinRewarded, so a
// missing button or target skips the flight of coins but not the reward.
void Store::PlayCoinAnimation() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !VideoRewardedButton || !CoinTarget) return;
    gm->CoinAnimation(VideoRewardedButton->gameObject().transform().position(),
                      CoinTarget->transform().position(), 10, &gameObject(), nullptr);
}
