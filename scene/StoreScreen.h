#pragma once
// The store screen: a sheet over the lower part of the screen (the level stays in view above it,
// seen from the store viewpoints), with one tab per page, the page and cell templates the store
// builds its pages from, Open Now, the video-for-coins button and the close control; plus the store
// button of the tap-to-start screen.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class Store;

struct StoreScreen {
    tu::GameObject* root = nullptr;              // the store's own object (the Store component sits on it)
    tu::GameObject* tapToStartButton = nullptr;  // the store button of the tap-to-start screen
    tu::GameObject* tapToStartBadge = nullptr;
};

// `tabIcons` gives one sprite per tab, regular pages first; the store must already hold its pages.
StoreScreen BuildStoreScreen(tu::Scene& scene, tu::GameObject& canvas, tu::GameObject& templates,
                             tu::GameObject& tapToStartState, Store*& store);
