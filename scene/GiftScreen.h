#pragma once
// The gift screen: a wrapped box that wobbles until a video opens it, the prize rising out of it in
// a glow, and the equip, open and decline controls. Built under the canvas, hidden until the
// level-end screen opens it (the controller's GiftPanel).
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class GiftController;

tu::GameObject& BuildGiftScreen(tu::Scene& scene, tu::GameObject& canvas, tu::GameObject& templates,
                                GiftController*& gift);
