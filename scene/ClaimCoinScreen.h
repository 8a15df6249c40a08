#pragma once
// The one-time coin claim: a card welcoming a player already far into the game, with the level
// reached and the coins it earns.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class ClaimCoin;

// Built under `parent` (the canvas), hidden; returns the panel the controller opens.
tu::GameObject& BuildClaimCoin(tu::Scene& scene, tu::GameObject& parent, ClaimCoin*& out);
