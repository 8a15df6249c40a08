/*
 * Turns catalogue entries into scene objects: a link template for each chain rope, a mesh on the
 * rod template for each stick index, and an environment object for each id. Stick indexes and
 * environment ids are used directly as vector positions, so they decide where a skin lands, not
 * the order of the entries.
 */
#include "scene/Skins.h"

#include <algorithm>
#include <string>

#include "economy/Catalogue.h"
#include "game/EnvironmentManager.h"
#include "platform/core/Scene.h"
#include "platform/graphics/EnvironmentLook.h"
#include "platform/graphics/Renderers.h"
#include "platform/log/Log.h"
#include "puzzle/Rod.h"

using tu::GameObject;
using tu::Scene;

namespace {

// Walks ordinary pages first, then the pages nested in special ones, passing each item by mutable
// reference so the callback can write to the catalogue.
template <class F>
void ForEachItem(Catalogue& c, F&& f) {
    for (InventoryItemList& page : c.Pages)
        for (InventoryItem& item : page.itemList) f(page.Name, item);
    for (SpecialPageItems& special : c.SpecialPages)
        for (InventoryItemList& page : special.ItemList)
            for (InventoryItem& item : page.itemList) f(page.Name, item);
}

}  // namespace

void BuildChainLinkTemplates(Scene& scene, GameObject& templates, Catalogue& catalogue) {
    ForEachItem(catalogue, [&](PageName type, InventoryItem& item) {
        if (type != PageName::ROPES || !item.IsChain) return;
        GameObject& link = scene.CreateObject("Link" + std::to_string(item.ItemID), &templates);
        tu::MeshRenderer& mesh = link.AddComponent<tu::MeshRenderer>();
        mesh.material = item.LinkMaterial;
        // Replaces whatever links the item had with this single template.
        item.RopeLinks = {tu::Ref<GameObject>(&link)};
    });
}

void BuildStickSkins(Scene& scene, GameObject& rodTemplate, const Catalogue& catalogue) {
    Rod* rod = rodTemplate.GetComponent<Rod>();
    if (!rod || rod->Skins.empty() || !rod->Skins[0]) return;
    // Refers to the renderer itself, not the vector's slot, so it stays valid as Skins grows
    // below.
    tu::MeshRenderer& first = *rod->Skins[0];
    auto apply = [&](const InventoryItem& item) {
        size_t index = size_t(item.StickItemIndex);
        // Fills any gap up to the index: with one skin present, index 3 adds Stick1, Stick2 and
        // Stick3. The ones between stay copies of the first skin until their own item sets a
        // material.
        while (rod->Skins.size() <= index) {
            GameObject& copy = scene.Instantiate(first.gameObject(), first.gameObject().parent(), false);
            copy.name = "Stick" + std::to_string(rod->Skins.size());
            rod->Skins.emplace_back(copy.GetComponent<tu::MeshRenderer>());
        }
        tu::MeshRenderer* skin = rod->Skins[index].get();
        if (!skin) return;
        glm::vec4 base = item.StickMaterial.color;
        skin->material = item.StickMaterial;
        skin->material.color = base;
    };
    for (const InventoryItemList& page : catalogue.Pages)
        if (page.Name == PageName::STICKS)
            for (const InventoryItem& item : page.itemList) apply(item);
    // Special pages come second, so on a shared index their material wins.
    for (const SpecialPageItems& special : catalogue.SpecialPages)
        for (const InventoryItemList& page : special.ItemList)
            if (page.Name == PageName::STICKS)
                for (const InventoryItem& item : page.itemList) apply(item);
    rod->SetSkin(0);
}

bool BuildCatalogueEnvironments(Scene& scene, GameObject& root, EnvironmentManager& environments,
                                const Catalogue& catalogue) {
    const InventoryItemList* page = catalogue.FirstPage(PageName::ENVIRONMENTS);
    // Returning before anything is created leaves the manager as it was.
    if (!page || page->itemList.empty()) return false;
    int count = 0;
    // Sized by the highest id, not the item count: ids 0, 1 and 4 give five slots, and slots 2 and
    // 3 are filled from the first item afterwards.
    for (const InventoryItem& item : page->itemList) count = std::max(count, item.ItemID + 1);
    GameObject& holder = scene.CreateObject("Environments", &root);
    environments.EnvorimentInfo.assign(size_t(count), CompleteEnvoriment{});
    std::vector<bool> filled(size_t(count), false);
    auto build = [&](const InventoryItem& item) {
        GameObject& env = scene.CreateObject(item.itemName, &holder);
        tu::EnvironmentLook& look = env.AddComponent<tu::EnvironmentLook>();
        look.skyTop = item.Environment.skyTop;
        look.skyHorizon = item.Environment.skyHorizon;
        look.floor = item.Environment.floor;
        look.light = item.Environment.light;
        env.SetActive(false);
        CompleteEnvoriment complete;
        EnvorimentInfo info;
        info.Object = env;
        info.instantiate = true;
        complete.Envoriments.push_back(info);
        complete.RopeMaterials = item.Environment.ropeColors;
        return complete;
    };
    for (const InventoryItem& item : page->itemList) {
        environments.EnvorimentInfo[size_t(item.ItemID)] = build(item);
        filled[size_t(item.ItemID)] = true;
    }
    // Ids the page skips still name an environment: the first one of the page.
    for (size_t i = 0; i < filled.size(); ++i)
        if (!filled[i]) environments.EnvorimentInfo[i] = build(page->itemList.front());
    return true;
}
