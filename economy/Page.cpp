/*
 * Builds a store category's cells from catalogue data, keeps one of them selected and sells a
 * random unowned one. SetData has to run before the page is of use, and OnEnable does nothing
 * until then. A purchase goes from OpenNow to the cell's ItemBuyed, then through
 * UnlockRandomAnimation to ItemOnClick, which ends in SelectItem. SelectItem saves the choice and
 * applies the skin, so selecting is never just a visual change. Ownership and coins live in
 * PlayerPreferences, and myItems is a copy that must be read again to stay current.
 */
#include "economy/Page.h"

#include <algorithm>
#include <limits>

#include "economy/Item.h"
#include "economy/PlayerPreferences.h"
#include "economy/Store.h"
#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/PangolinConnection.h"

namespace {

std::vector<int> OwnedIds(PageName type) {
    PlayerPreferences* prefs = PlayerPreferences::instance;
    if (!prefs) return {};
    switch (type) {
        case PageName::ROPES:
            return prefs->GetMyRopeList().ropeList;
        case PageName::ENVIRONMENTS:
            return prefs->GetMyEnvironmentList().environmentList;
        case PageName::STICKS:
            return prefs->GetMyStickList().stickList;
    }
    return {};
}

float Balance() {
    return PlayerPreferences::instance ? PlayerPreferences::instance->GetCoin() : 0.0f;
}

Store* TheStore() {
    return GameManager::Instance ? GameManager::Instance->Store.get() : nullptr;
}

}  // namespace

void Page::SetData(const InventoryItemList& pageItems) {
    mPageItems = pageItems;
    mHasPageItems = true;
    PageType = pageItems.Name;
    // Needed before BuildCells, which unlocks cells from this list; SelectCurrentItem in turn
    // needs those cells, since it picks only an unlocked one.
    myItems = OwnedIds(PageType);
    if (mPageNameText) mPageNameText->text = std::string(PageNameToString(PageType));
    BuildCells(pageItems);
    SelectCurrentItem();
    switch (PageType) {
        case PageName::ROPES:
            OpenCoinValue = PangolinConnection::GetOpenNowRopeCoin();
            break;
        case PageName::ENVIRONMENTS:
            OpenCoinValue = PangolinConnection::GetOpenNowEnvironmentCoin();
            break;
        case PageName::STICKS:
            OpenCoinValue = PangolinConnection::GetOpenNowStickCoin();
            break;
    }
    if (OpenCoinValue < 0) {
        tu::Log::Warning("Open Now price ", OpenCoinValue, " of the ", PageNameToString(PageType),
                         " page is negative; the page cannot be opened for coins");
        // A negative price would pass every balance check and turn the charge in OpenNow into a
        // gain: -100 would be passed on as +100. The largest int keeps the button out of reach
        // instead.
        OpenCoinValue = std::numeric_limits<int>::max();
    }
    if (OpenNowText) OpenNowText->text = std::to_string(OpenCoinValue);
    // Hooked here rather than on the template, so each built page's button opens that page.
    if (OpenNowButton)
        OpenNowButton->onClick.AddListener([self = tu::Ref<Page>(this)] {
            if (self) self->OpenNow();
        });
}

void Page::BuildCells(const InventoryItemList& pageItems) {
    if (!mItemTemplate || !mGrid) {
        tu::Log::Error("Store page ", PageNameToString(PageType),
                       " has no cell template or grid; it shows no items");
        return;
    }
    for (size_t i = 0; i < pageItems.itemList.size(); ++i) {
        tu::GameObject& cell = scene().Instantiate(*mItemTemplate, mGrid.get(), true);
        if (auto* rect = cell.GetComponent<tu::RectTransform>()) {
            // Rows are centred on x 0 and grow downwards. With 5 columns and a step of 200 by 236
            // a row spans 800, so item 7 is column 2 of row 1 and lands at (0, -236).
            int col = int(i) % GridColumns, row = int(i) / GridColumns;
            float width = CellStep.x * float(GridColumns - 1);
            rect->SetAnchoredPosition({-0.5f * width + CellStep.x * float(col), -CellStep.y * float(row)});
        }
        Item* item = cell.GetComponent<Item>();
        // A skipped cell shifts later ones, so a position in mItems need not match the catalogue
        // position.
        if (!item) continue;
        item->SetData(*this, pageItems.itemList[i], PageType, pageItems.PageEvent);
        item->SetActive(myItems);
        mItems.emplace_back(item);
    }
}

void Page::OnEnable() {
    if (!mHasPageItems) return;
    UnSelectAll();
    CheckOpenNowButton();
    SetSelectedItem();
    // Read again because ownership may have changed since the cells were built.
    myItems = OwnedIds(PageType);
    for (auto& item : mItems)
        if (item) item->SetActive(myItems);
}

std::vector<AvailableItem> Page::AvailableItems() const {
    PlayerPreferences* prefs = PlayerPreferences::instance;
    return prefs ? prefs->GetAvailableItems(mPageItems) : std::vector<AvailableItem>{};
}

void Page::CheckOpenNowButton() {
    if (!OpenNowButton) return;
    // Compared as doubles because float cannot hold every int: a price of 16777217 would round to
    // 16777216 and look affordable one coin early.
    OpenNowButton->interactable = double(Balance()) >= double(OpenCoinValue) && !AvailableItems().empty();
}

void Page::OpenNow() {
    PlayerPreferences* prefs = PlayerPreferences::instance;
    // Checked here as well as on the button, since the balance may have dropped after the button
    // was last updated.
    if (!prefs || double(prefs->GetCoin()) < double(OpenCoinValue)) return;
    std::vector<AvailableItem> available = AvailableItems();
    if (!available.empty()) {
        int r = tu::Random::Global().Range(0, int(available.size()));
        // This purchase takes the last item, so nothing is left to sell.
        if (available.size() == 1 && OpenNowButton) OpenNowButton->interactable = false;
        int index = -1;
        for (size_t i = 0; i < mItems.size(); ++i)
            if (mItems[i] && mItems[i]->ID == available[size_t(r)].id) {
                index = int(i);
                break;
            }
        if (index >= 0) {
            // The look is left locked so that the animation does not give the result away;
            // ItemOnClick reveals it at the end.
            mItems[size_t(index)]->ItemBuyed(false);
            if (gameObject().activeInHierarchy()) {
                if (mUnlockTask) tu::Tasks::Stop(mUnlockTask);
                mUnlockTask = tu::Tasks::Start(*this, UnlockRandomAnimation(index));
            } else {
                // A hidden page skips the animation and equips the item at once.
                mItems[size_t(index)]->ItemOnClick(true);
            }
        }
        // The price is passed as a negative change, not as a new balance: 300 becomes -300.
        prefs->SetCoin(-float(OpenCoinValue), false);
        CheckPagesExclamationMark();
        switch (PageType) {
            case PageName::ENVIRONMENTS:
                PangolinConnection::EnvironmentOpenNowTapped();
                PangolinConnection::EnvironmentStoreUnlockRandomTransaction(-OpenCoinValue);
                break;
            case PageName::ROPES:
                PangolinConnection::RopeOpenNowTapped();
                PangolinConnection::RopeStoreUnlockRandomTransaction(-OpenCoinValue);
                break;
            case PageName::STICKS:
                break;
        }
    }
    if (double(prefs->GetCoin()) < double(OpenCoinValue) && OpenNowButton)
        OpenNowButton->interactable = false;
}

tu::Task Page::UnlockRandomAnimation(int itemIndex) {
    if (OpenNowButton) OpenNowButton->interactable = false;
    // The bought cell is already marked open, so the highlight only hops over cells that stay
    // locked.
    std::vector<int> locked;
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i] && !mItems[i]->IsOpened) locked.push_back(int(i));
    // One locked cell would leave nowhere to hop to, so the highlight then goes straight to the
    // prize.
    if (locked.size() >= 2) {
        int last = -1;
        for (int hop = 0; hop < 8; ++hop) {
            if (last >= 0) mItems[size_t(locked[size_t(last)])]->SetSelect(false);
            int k = tu::Random::Global().Range(0, int(locked.size()));
            // A repeated draw uses up one of the eight tries without waiting, so the hops last at
            // most 4 seconds at 0.5 each.
            if (k == last) continue;
            last = k;
            mItems[size_t(locked[size_t(k)])]->SetSelect(true);
            co_await tu::WaitForSeconds(HopSeconds);
        }
        if (last >= 0) mItems[size_t(locked[size_t(last)])]->SetSelect(false);
        MoveGrid(float(itemIndex));
    }
    Item* unlocked = mItems[size_t(itemIndex)].get();
    if (unlocked) unlocked->SetSelect(true);
    co_await tu::WaitForSeconds(HopSeconds);
    // Cleared before the click so that IsAnimating is already false when the selection takes
    // effect.
    mUnlockTask = {};
    if (unlocked) unlocked->ItemOnClick(true);
    // Undoes the disabling at the start if the player can still pay and something is left.
    CheckOpenNowButton();
}

void Page::UnSelectAll() {
    for (auto& item : mItems)
        if (item) item->SetSelect(false);
}

void Page::SelectItem(Item* item) {
    UnSelectAll();
    // Null clears the frames and leaves the saved choice and the applied skin alone.
    if (!item) return;
    auto it =
        std::find_if(mItems.begin(), mItems.end(), [&](const tu::Ref<Item>& r) { return r.get() == item; });
    SelectedID = int(it - mItems.begin());
    if (PlayerPreferences* prefs = PlayerPreferences::instance) prefs->SetCurrentByType(PageType, item->ID);
    item->ActivateAction();
    item->SetSelect(true);
}

// If no owned cell matches the saved id, the frames stay as they are, whereas SetSelectedItem
// clears them. Both apply the skin again on a match.
void Page::SelectCurrentItem() {
    if (!PlayerPreferences::instance) return;
    SelectedID = PlayerPreferences::instance->GetCurrentByType(PageType);
    for (auto& item : mItems)
        if (item && item->ID == SelectedID && item->IsOpened) {
            SelectItem(item.get());
            return;
        }
}

void Page::SetSelectedItem() {
    if (!PlayerPreferences::instance) return;
    SelectedID = PlayerPreferences::instance->GetCurrentByType(PageType);
    Item* match = nullptr;
    for (auto& item : mItems)
        if (item && item->ID == SelectedID && item->IsOpened) {
            match = item.get();
            break;
        }
    SelectItem(match);
}

void Page::CheckPagesExclamationMark() {
    Store* store = TheStore();
    if (!store) return;
    float balance = Balance();
    for (size_t i = 0; i < store->mPages.size(); ++i) {
        Page* page = store->mPages[i].get();
        // Marks are only ever switched off here, on pages the balance no longer covers. At a price
        // of 300, a balance of 299 hides the mark and 300 leaves it.
        if (!page || double(page->OpenCoinValue) <= double(balance)) continue;
        // Tabs pair with pages by index, and the tab list may be shorter.
        if (i < store->TabExclamations.size() && store->TabExclamations[i])
            store->TabExclamations[i]->SetActive(false);
    }
}

void Page::MoveGrid(float val) {
    if (!mGrid) return;
    auto* rect = mGrid->GetComponent<tu::RectTransform>();
    if (!rect) return;
    glm::vec2 p = rect->anchoredPosition();
    // Only two positions exist. With 15 visible cells, index 14 keeps the grid at the top and
    // index 15 moves it to 236, one row step up.
    p.y = val < float(GridVisibleCells) ? GridTopY : GridScrolledY;
    rect->SetAnchoredPosition(p);
}
