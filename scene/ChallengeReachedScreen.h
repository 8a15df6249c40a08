#pragma once
// The offer of a challenge right after the main level that unlocks it.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class ChallengeReachedState;

void BuildChallengeReached(tu::Scene& scene, tu::GameObject& state, ChallengeReachedState& reached);
