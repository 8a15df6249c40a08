/*
 * Turns a stored snapshot into live ropes and rods, writing them to the lists the build context
 * points at. Ropes are copied from templates and rods are drawn from a pool; only once both exist
 * are the resizers and locks set up. The level may then force a rope skin and an environment, and
 * the finish callback runs last.
 */
#include "game/LoadedLevel.h"

#include "economy/SkinManager.h"
#include "economy/Store.h"
#include "game/EnvironmentManager.h"
#include "game/Extensions.h"
#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeController.h"
#include "puzzle/RopeSolver.h"

// Answers from the stored rods, not the built ones, so a partial entry whose rods are not read yet
// reports false.
bool LoadedLevel::IsLevelLocked() const {
    for (auto& r : Rods)
        if (r.IsLocked) return true;
    return false;
}

void LoadedLevel::LoadLevel(const LevelBuildContext& c) const {
    // Every store page applies its selected item, so the templates carry the chosen skins before
    // the ropes are copied from them.
    if (c.gameManager && c.gameManager->Store) c.gameManager->Store->SetSelectedItems();
    // Ropes first: rods find their ends by position.
    for (size_t i = 0; i < Ropes.size(); ++i) {
        const RopeData& data = Ropes[i];
        // The rope's place in the level picks the template, and both lists use that same index: if
        // rope 2 has three ends, it takes entry 2 of the multi-handled list, not entry 0.
        const auto& list =
            data.RopeHandlePositions.size() == 2 ? *c.ropeTemplates : *c.multiHandledRopeTemplates;
        Rope* templ = i < list.size() ? list[i].get() : nullptr;
        if (!templ) {
            tu::Log::Error("Level ", name, ": no rope template for rope ", i, " with ",
                           data.RopeHandlePositions.size(), " ends; that rope is left out");
            continue;
        }
        if (templ->Handles.size() != data.RopeHandlePositions.size())
            tu::Log::Warning("Level ", name, ": rope ", i, " stores ", data.RopeHandlePositions.size(),
                             " ends but its template has ", templ->Handles.size());
        // The data goes into the template before the copy is made, so the copy starts out with it.
        // The template keeps it until a later build overwrites it.
        Extensions::SetRopeData(*templ, data);
        tu::GameObject& copy = templ->gameObject().scene().Instantiate(templ->gameObject(), c.solver, true);
        Rope* rope = copy.GetComponent<Rope>();
        if (!rope) continue;
        rope->Initialize(c.gameManager, data.RopeIndex, c.solver);
        c.ropes->push_back(rope);
    }
    for (size_t i = 0; i < Rods.size(); ++i) {
        tu::GameObject* object = c.rodPool->GetInstance();
        Rod* rod = object ? object->GetComponent<Rod>() : nullptr;
        if (!rod) continue;
        object->transform().SetEulerAngles({-90.0f, 0.0f, 0.0f});
        rod->Initialize(c.gameManager, c.gameManager ? c.gameManager->RopeController.get() : nullptr, int(i));
        Extensions::SetRodData(*rod, Rods[i]);
        c.rods->push_back(rod);
    }
    for (auto& rope : *c.ropes)
        if (rope) rope->InitializeResizers();
    for (size_t i = 0; i < c.rods->size(); ++i) {
        Rod* rod = (*c.rods)[i].get();
        if (rod) rod->SetLockedHandles(i < Rods.size() && Rods[i].IsLocked && !c.isLocksRemoved);
    }
    // A RopeID of -1 keeps the skin the player selected. Another id is looked up on the first rope
    // page, and an id not found there is logged and changes nothing.
    if (RopeID != -1 && c.gameManager && c.gameManager->Store && c.gameManager->SkinManager) {
        const InventoryItem* forced = nullptr;
        for (const InventoryItemList& page : c.gameManager->Store->Pages) {
            if (page.Name != PageName::ROPES) continue;
            for (const InventoryItem& item : page.itemList)
                if (item.ItemID == RopeID) {
                    forced = &item;
                    break;
                }
            break;
        }
        if (forced)
            c.gameManager->SkinManager->SetRopeActive(*forced);
        else
            tu::Log::Warning("Level ", name, " asks for rope skin ", RopeID,
                             ", which the rope page does not hold");
    }
    if (EnvironmentID != -1 && c.gameManager && c.gameManager->EnvironmentManager)
        c.gameManager->EnvironmentManager->SetEnvoriment(EnvironmentID);
    // Fires before LoadLevel returns, and also when some ropes or rods were left out.
    if (c.onFinished) c.onFinished();
}
