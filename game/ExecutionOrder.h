#pragma once
// Execution order of the game's components (lower runs first, in every hook and every pass).
// The preference component and the controller are created before anything that reads them; input is
// read before the play states act on it.
namespace ExecutionOrder {
constexpr int PlayerPreferences = -300;
constexpr int AdManager = -250;  // after the ad client (-500), before the controller starts a level
constexpr int GameManager = -200;
constexpr int InputManager = -100;
constexpr int Default = 0;
}  // namespace ExecutionOrder
