#pragma once
// The store screen: one tab per page (rope skins, environments, stick skins, then the special pages
// whose items only daily rewards give), the pages themselves and the rewarded-coin button. Built once
// from the catalogue when the game starts, then only shown and hidden by the controller. Selecting an
// item is also how skins reach the level: every page re-selects its current item whenever a level
// has been built (SetSelectedItems).
#include <functional>
#include <string>
#include <vector>

#include "economy/InventoryItem.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tasks/Task.h"

class Page;
namespace tu {
class Button;
class Image;
class Text;
}  // namespace tu

class Store : public tu::Component {
    TU_COMPONENT(Store)
public:
    std::vector<InventoryItemList> Pages;
    std::vector<SpecialPageItems> SpecialPages;
    tu::Ref<tu::GameObject> mPageTemplate, mSpecialPageTemplate;
    tu::Ref<tu::GameObject> mPageParent;  // where built pages go; the store itself when unset
    std::vector<tu::Ref<tu::Image>> Tabs;
    std::string TabSelected = "button", TabNormal = "button_flat";
    glm::vec4 TabSelectedColor{1.0f}, TabNormalColor{1.0f};
    std::vector<tu::Ref<tu::GameObject>> TabExclamations;
    tu::Ref<tu::GameObject> CloseButton;
    tu::Ref<tu::Button> VideoRewardedButton;
    tu::Ref<tu::GameObject> VideoRewardedButtonCountdown;
    tu::Ref<tu::Text> VideoRewardedeText;
    tu::Ref<tu::GameObject> CoinTarget;  // the coin counter the paid coins fly to
    // Screens the store covers: hidden while it is open and given back as they were when it closes.
    std::vector<tu::Ref<tu::GameObject>> HideWhileOpen;

    std::vector<tu::Ref<Page>> mPages;
    int CurrentPageIndex = 0;
    int RewardedCointValue = 200;
    std::vector<int> DisabledPages;

    // The rewarded video, as the ads facade offers it: whether one is ready, and showing one for the
    // store's coins. Unset, no video is ever ready.
    std::function<bool()> IsRewardedReady;
    std::function<void()> ShowStoreCoinVideo;

    void Initialize();
    void SetPage(int i);
    void SetPageEvents();
    void DailyRewardsStoreTapped();
    void RewardedVideoButton();
    void GiveCoinRewarded();
    const InventoryItemList* DisablePage(int pageIndex);
    void SetSelectedItems();
    bool NextPageAvailable() const;
    bool PreviousPageAvailable() const;
    void PlayCoinAnimation();
    bool IsInitialized() const { return mInitialized; }

    // Puts stored skins back into a state the catalogue can show: ids no page holds are dropped from
    // the owned lists, an item in use that is not owned falls back to the free one, and a balance that
    // is negative or not a number becomes 0. Each repair is logged.
    void RepairSavedState();

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    tu::Task WaitForVideo();
    tu::TaskId mVideoTask;
    bool mInitialized = false;
    bool mCoinVideoUsed = false;
    std::vector<tu::Ref<tu::GameObject>> mHidden;
};
