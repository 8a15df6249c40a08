#pragma once
// The chest room: three chests on a dark stage, the key and its holder at the top, the prize cards and
// the get-a-key video, no-thanks and continue controls at the bottom.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class ChestState;

// Built under the state's own object, so it shows exactly while the state is current.
void BuildChestRoom(tu::Scene& scene, tu::GameObject& stateObject, ChestState& chest);
