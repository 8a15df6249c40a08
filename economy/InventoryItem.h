#pragma once
// The store catalogue as the game holds it once read from assets/catalogue: pages of items, each item
// a rope skin (a tube material or chain links), an environment (sky, floor, light and rope colours)
// or a stick skin. Every grant of a skin anywhere in the game goes through a store cell built from one
// of these.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "economy/PageName.h"
#include "platform/core/GameObject.h"
#include "platform/graphics/Material.h"

// How an environment looks: the renderer's sky, floor and key light, and the nine rope colours by
// rope position. Colours are linear, like materials.
struct EnvironmentPalette {
    glm::vec4 skyTop{1.0f};
    glm::vec4 skyHorizon{1.0f};
    glm::vec4 floor{1.0f};
    glm::vec4 light{1.0f};
    std::vector<glm::vec4> ropeColors;
};

struct InventoryItem {
    int ItemID = 0;
    std::string itemName = "New Item";
    std::string itemIcon;       // sprite id of the cell and reward screens
    glm::vec4 iconColor{1};     // the cell's tile behind the icon (screen colour)
    tu::Material RopeMaterial;  // rope skins: the tube's material (its colour is the rope's own)
    // Chain skins: the link templates the scene builds from LinkMaterial; empty for tube skins.
    std::vector<tu::Ref<tu::GameObject>> RopeLinks;
    tu::Material LinkMaterial;
    bool IsChain = false;
    glm::vec3 LinkScale{1.0f};
    int StickItemIndex = 0;          // stick skins: which of the rod's skins shows
    tu::Material StickMaterial;      // stick skins: that skin's material
    EnvironmentPalette Environment;  // environments
};

// One catalogue page: its type, the skin operations its cells invoke by name, and its items.
struct InventoryItemList {
    PageName Name = PageName::ROPES;
    std::vector<std::string> PageEvent;
    std::vector<InventoryItem> itemList;
};

// A page of items that only daily rewards give: several catalogue pages side by side.
struct SpecialPageItems {
    std::string Title;
    std::vector<InventoryItemList> ItemList;
};
