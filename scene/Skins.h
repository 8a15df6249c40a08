#pragma once
// What the store's skins need in the scene: the link templates of the chain skins, one stick skin
// per stick item on the rod template, and the environments built from the catalogue's environment
// page (an environment's item id is its index in the environment list).
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class EnvironmentManager;
struct Catalogue;

// Fills every chain item's RopeLinks with a link template (under `templates`) carrying its material.
void BuildChainLinkTemplates(tu::Scene& scene, tu::GameObject& templates, Catalogue& catalogue);

// Gives the rod template one skin per stick item (by StickItemIndex), all hidden but the first.
void BuildStickSkins(tu::Scene& scene, tu::GameObject& rodTemplate, const Catalogue& catalogue);

// The environments of the catalogue's environment page, placed at their item ids; false when the
// catalogue has no such page (the built-in looks are then used).
bool BuildCatalogueEnvironments(tu::Scene& scene, tu::GameObject& root, EnvironmentManager& environments,
                                const Catalogue& catalogue);
