#pragma once
// The screen after a lost challenge: retry by video (or free, once won), or give up.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class ChallengeFailedState;

void BuildChallengeFailed(tu::Scene& scene, tu::GameObject& state, ChallengeFailedState& failed);
