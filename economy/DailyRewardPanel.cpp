/*
 * Builds the calendar grid from the manager's day list and keeps its one active cell alive, either
 * pulsing for a claim or counting down. Initialize replaces the cells after each successful date
 * answer, and a cell's claim callback leads to the manager's ClaimDay, which reports back through
 * DayClaimed. ClaimableItem steers the pulse and the back button, while mTimeItem steers Update,
 * which asks the manager for a new date when the time runs out.
 */
#include "economy/DailyRewardPanel.h"

#include "economy/DailyRewardItem.h"
#include "economy/DailyRewardManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/time/Clock.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

void DailyRewardPanel::Initialize(DailyRewardManager& manager) {
    _dailyRewardManager = &manager;
    mIsTimeOpened = false;
    BindBackButton();
    StopPulse();
    for (auto& cell : _dailyRewardItemArray)
        if (cell) scene().Destroy(cell->gameObject());
    _dailyRewardItemArray.clear();
    ClaimableItem = nullptr;
    mTimeItem = nullptr;
    if (!DailyRewardItemTemplate || !ScrollContentObject) return;

    const auto& days = manager._dailyRewardItemDataList;
    // Rounds up to whole rows: 9 days give 3 and 10 give 4. With the default sizes, 3 rows are 3 *
    // 364 = 1092 units high.
    const int rows = (int(days.size()) + 2) / 3;
    ScrollContentObject->sizeDelta.y = float(rows) * (CellHeight + VerticalSpacing);
    for (const auto& data : days) {
        tu::GameObject& o =
            scene().Instantiate(*DailyRewardItemTemplate, &ScrollContentObject->gameObject(), true);
        o.name = "Day" + std::to_string(data.Id + 1);
        DailyRewardItem* cell = o.GetComponent<DailyRewardItem>();
        if (!cell) continue;
        if (auto* rect = o.GetComponent<tu::RectTransform>()) {
            // Positions are measured from the top centre of the grid. With the default sizes, day
            // index 3 is column 0, row 1, so its cell centre lies at x = -324, y = -546.
            const int column = data.Id % 3, row = data.Id / 3;
            rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
            rect->pivot = {0.5f, 0.5f};
            rect->SetAnchoredPosition({float(column - 1) * (CellWidth + HorizontalSpacing),
                                       -(float(row) + 0.5f) * (CellHeight + VerticalSpacing)});
        }
        const bool collected = data.IsCollected;
        const bool claimable = !collected && manager.IsDue(data.Id);
        if (claimable && !ClaimableItem) ClaimableItem = cell;
        // A countdown goes to the first unclaimed cell that is not due, and just when no claimable
        // cell came before it. Otherwise DayClaimed starts the countdown after the claim.
        const bool isTime = !collected && !claimable && !ClaimableItem && !mIsTimeOpened;
        if (isTime) {
            mIsTimeOpened = true;
            mTimeItem = cell;
        }
        const std::string sprite = data.IsCurrency ? CurrencySprite : data.GiftSprite;
        cell->Initialize(data.Id + 1, sprite, data.IsCurrency ? data.Value : 0, collected, data.Id,
                         data.StoreID, claimable, collected ? 0 : manager.SecondsUntilDue(data.Id), isTime,
                         [m = tu::Ref<DailyRewardManager>(&manager)](int day, glm::vec3 at) {
                             return m && m->ClaimDay(day, at);
                         });
        _dailyRewardItemArray.emplace_back(cell);
    }
    // Has no effect while the panel is hidden; OnEnable then starts the pulse when it is shown.
    StartPulse();
    if (ClaimableItem)
        ScrollContentObject->SetAnchoredPosition(
            {ScrollContentObject->anchoredPosition().x,
             (CellHeight + VerticalSpacing) * float((ClaimableItem->Day - 1) / 3)});
}

void DailyRewardPanel::BindBackButton() {
    if (!BackButton || mBackBound) return;
    // Initialize runs again with each new date. A second listener would make one press act twice,
    // claiming and then closing at once.
    mBackBound = true;
    BackButton->onClick.AddListener([this] { OnBackButtonClicked(); });
}

void DailyRewardPanel::OnEnable() {
    StartPulse();
}

void DailyRewardPanel::StartPulse() {
    // Tweens are linked to the panel: they only run while it shows.
    if (!ClaimableItem || !gameObject().activeInHierarchy()) return;
    // Both a rebuild and OnEnable come here, so an earlier pulse is removed before a new one
    // starts on the same cell.
    tu::Tweens::Kill(ClaimableItem->gameObject());
    tu::Transform& t = ClaimableItem->gameObject().transform();
    tu::Tweens::Scale(t, ClaimableItem->DefaultScale * PulseScale, PulseSeconds)
        .SetEase(tu::Ease::InOutSine)
        .SetLoops(-1, tu::LoopType::Yoyo)
        .SetUpdate(true)
        .SetLink(*this);
}

void DailyRewardPanel::StopPulse() {
    for (auto& cell : _dailyRewardItemArray) {
        if (!cell) continue;
        tu::Tweens::Kill(cell->gameObject());
        // A killed tween can leave the cell part-way through its pulse, so the scale is put back
        // by hand.
        cell->gameObject().transform().localScale = glm::vec3(cell->DefaultScale);
    }
}

void DailyRewardPanel::DayClaimed(int d) {
    ClaimableItem = nullptr;
    StopPulse();
    // The last day has no following cell, so nothing starts counting down after it.
    if (d + 1 < int(_dailyRewardItemArray.size()))
        if (DailyRewardItem* next = _dailyRewardItemArray[size_t(d + 1)].get()) {
            next->SetClaimableState(false, false, true);
            mTimeItem = next;
            mIsTimeOpened = true;
        }
}

void DailyRewardPanel::OnBackButtonClicked() {
    if (ClaimableItem) {
        DailyRewardItem* item = ClaimableItem.get();
        // Cleared before the click, so a further back press closes the panel even if this claim
        // pays nothing.
        ClaimableItem = nullptr;
        item->ClaimButton_OnClick();
        return;
    }
    gameObject().SetActive(false);
}

// The countdown runs on while the panel shows; when it runs out a fresh date is asked for, which
// rebuilds the grid with the day open.
void DailyRewardPanel::Update() {
    if (StatusText) {
        const bool empty = _dailyRewardItemArray.empty();
        StatusText->gameObject().SetActive(empty);
        if (empty)
            StatusText->text = _dailyRewardManager && _dailyRewardManager->IsTimeRequestRunning()
                                   ? "Checking today's date..."
                                   : "The calendar can't be reached right now. Try again later.";
    }
    if (!mTimeItem || !_dailyRewardManager || !_dailyRewardManager->IsBuilt()) return;
    const std::int64_t left = _dailyRewardManager->SecondsUntilDue(mTimeItem->Day - 1);
    mTimeItem->SetCountdown(left);
    const double now = tu::Clock::Main().realtimeSinceStartup();
    // The wait of more than 5 seconds spaces out retries while answers fail and the time left
    // stays at zero or below. mLastRefresh starts far in the past, so the first request isn't held
    // up.
    if (left <= 0 && now - mLastRefresh > 5.0 && !_dailyRewardManager->IsTimeRequestRunning()) {
        mLastRefresh = now;
        _dailyRewardManager->RequestTime();
    }
}

// With no claimable cell remembered, a later OnEnable starts no pulse and the back button simply
// closes, until a rebuild picks the cell again.
void DailyRewardPanel::OnDisable() {
    ClaimableItem = nullptr;
}
