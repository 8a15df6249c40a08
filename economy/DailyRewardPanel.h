#pragma once
// The calendar screen: a grid of day cells, three to a row, built from the manager's days each time a
// date arrives; the claimable day pulses, the next one counts down to its midnight. The back button
// claims a waiting prize rather than letting it slip by, and otherwise closes.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

class DailyRewardItem;
class DailyRewardManager;
namespace tu {
class Button;
class Text;
}  // namespace tu

class DailyRewardPanel : public tu::Component {
    TU_COMPONENT(DailyRewardPanel)
public:
    tu::Ref<tu::Button> BackButton;
    tu::Ref<tu::RectTransform> ScrollContentObject;  // the grid the cells go in
    tu::Ref<tu::GameObject> DailyRewardItemTemplate;
    std::string CurrencySprite = "coin";
    tu::Ref<tu::Text> StatusText;  // while there are no cells: waiting for the date, or none came
    tu::Ref<DailyRewardManager> _dailyRewardManager;
    std::vector<tu::Ref<DailyRewardItem>> _dailyRewardItemArray;  // by day index
    tu::Ref<DailyRewardItem> ClaimableItem;
    tu::Ref<DailyRewardItem> mTimeItem;  // the cell counting down, if any
    bool mIsTimeOpened = false;
    // Grid layout in canvas units.
    float CellWidth = 300, CellHeight = 340, HorizontalSpacing = 24, VerticalSpacing = 24;
    float PulseScale = 1.1f, PulseSeconds = 1.3f;

    void Initialize(DailyRewardManager& manager);
    void OnBackButtonClicked();
    // The day (zero-based) was claimed: the pulse stops and the next day starts counting down.
    void DayClaimed(int d);
    // Binds the back button; also done by the first build.
    void BindBackButton();

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void StartPulse();
    void StopPulse();
    bool mBackBound = false;
    double mLastRefresh = -1e9;
};
