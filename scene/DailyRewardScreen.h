#pragma once
// The daily-reward calendar: a card over everything with a grid of day cells (three to a row) and a
// way back, the cell template the panel copies, and the calendar button on the tap-to-start menu.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class DailyRewardManager;

// The panel goes under `canvas` (hidden until the calendar opens), the cell template under
// `templates`; the menu button joins the tap-to-start screen's widgets when there is one.
void BuildDailyReward(tu::Scene& scene, tu::GameObject& canvas, tu::GameObject& templates,
                      DailyRewardManager& manager);
