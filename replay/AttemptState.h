#pragma once
// The part of a running game that a level attempt starts from and a fresh start of the game lacks:
// taken by the recorder as the level starts being built, put back by the player at the same moment.
#include "replay/ReplayFile.h"

namespace tu {
class Clock;
class PreferenceStore;
class Scene;
}  // namespace tu

namespace replay {

StartState CaptureStart(const tu::Clock& clock, const tu::PreferenceStore& prefs);
void RestoreStart(const StartState& s, tu::Clock& clock, tu::PreferenceStore& prefs);
// Runs the start hooks of the screen states the recorded run had entered before the attempt.
void StartStates(const StartState& s, tu::Scene& scene);
// Shows the parts of the interface that were up when the recorded attempt began, hides the others.
void ShowScreens(const StartState& s);
// Only the saved values (before the game is built, so it starts on the recorded progress).
void RestorePrefs(const StartState& s, tu::PreferenceStore& prefs);

// The remote configuration in force, and putting one in force.
void CaptureRemote(Replay& r);
void RestoreRemote(const Replay& r);

}  // namespace replay
