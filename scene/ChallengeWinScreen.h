#pragma once
// The screen after a won challenge: the first-win reward, the count of challenges won, claim.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class ChallengeWinState;

void BuildChallengeWin(tu::Scene& scene, tu::GameObject& state, ChallengeWinState& win);
