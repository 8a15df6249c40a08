/*
 * Applies store items to the running game: ropes, rods, their templates and the environment.
 * Invoke maps the operation name of a page event to one of three setters, each of which skips the
 * managers that do not exist. Daily rewards take another path: Claimed either pays coins through
 * PlayerPreferences or finds a special page's cell and has it bought, and IsItemExistAndClaimable
 * asks about a cell through the same search.
 */
#include "economy/SkinManager.h"

#include <set>

#include "economy/Item.h"
#include "economy/Page.h"
#include "economy/PlayerPreferences.h"
#include "economy/SpecialPage.h"
#include "economy/Store.h"
#include "game/EnvironmentManager.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/log/Log.h"
#include "puzzle/MapState.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"
#include "services/PangolinConnection.h"

namespace {

LevelManager* Levels() {
    GameManager* gm = GameManager::Instance;
    return gm && gm->LevelManager ? gm->LevelManager.get() : nullptr;
}

// Every cell of the special pages, in the order daily rewards look them up: each page's own cells,
// then those of its other sub-pages.
template <class F>
Item* FindSpecialCell(int id, F&& visit) {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->Store) return nullptr;
    for (auto& built : gm->Store->mPages) {
        // The cast gives null for a regular page and for an empty entry alike, so one test skips
        // both.
        auto* special = dynamic_cast<SpecialPage*>(built.get());
        if (!special) continue;
        std::vector<Page*> pages{special};
        for (auto& other : special->OtherPages) pages.push_back(other.get());
        for (Page* page : pages) {
            if (!page) continue;
            for (auto& cell : page->mItems)
                if (cell && cell->ID == id) {
                    // The first cell with the id ends the search, so `visit` runs at most once.
                    visit(*cell);
                    return cell.get();
                }
        }
    }
    return nullptr;
}

}  // namespace

void SkinManager::SetRopeActive(const InventoryItem& item) {
    LevelManager* lm = Levels();
    if (!lm) return;
    // Either sign is enough: an item marked IsChain takes the chain path even with no links
    // listed.
    const bool chain = !item.RopeLinks.empty() || item.IsChain;
    auto apply = [&](Rope* rope, bool inGame) {
        if (!rope) return;
        if (chain)
            rope->CreateChainLinks(item.RopeLinks, item.LinkScale, inGame);
        else
            rope->CreateRopeSkin(item.RopeMaterial, inGame);
    };
    for (auto& rope : lm->Ropes) apply(rope.get(), true);
    for (auto& rope : lm->RopeTemplates) apply(rope.get(), false);
    for (auto& rope : lm->MultiHandledRopeTemplates) apply(rope.get(), false);
}

void SkinManager::SetStickActive(const InventoryItem& item) {
    // Remembered before the level check, so a stick chosen while no level manager exists still
    // reaches rods passed to the overload below.
    mLastStickItem = item;
    mHasStickItem = true;
    LevelManager* lm = Levels();
    if (!lm) return;
    for (auto& rod : lm->Rods)
        if (rod) rod->SetSkin(item.StickItemIndex);
    if (lm->mRodTemplate)
        if (Rod* rod = lm->mRodTemplate->GetComponent<Rod>()) rod->SetSkin(item.StickItemIndex);
}

void SkinManager::SetStickActive(Rod& rod) {
    // Before any stick selection the rod keeps its template skin.
    if (mHasStickItem) rod.SetSkin(mLastStickItem.StickItemIndex);
}

void SkinManager::SetEnvironmentActive(const InventoryItem& item) {
    // On its environment view the level map decides the environment of every level.
    if (MapState::MapOpenState == MapOpenState::environment_map) return;
    GameManager* gm = GameManager::Instance;
    if (gm && gm->EnvironmentManager) gm->EnvironmentManager->SetEnvoriment(item.ItemID);
}

void SkinManager::Claimed(int id, int value, glm::vec3) {
    // This id means coins, and only here does `value` count.
    if (id == -100) {
        PlayerPreferences* prefs = PlayerPreferences::instance;
        if (!prefs) return;
        prefs->SetCoin(float(value), true);
        PangolinConnection::DailyRewardsCoinTransaction(value);
        return;
    }
    // An id that no special page holds is ignored without a log line.
    FindSpecialCell(id, [](Item& cell) {
        cell.ItemBuyed(true);
        cell.ItemOnClick(false);
    });
}

bool SkinManager::IsItemExistAndClaimable(int storeID) {
    bool claimable = false;
    // Stays false both for an id that was not found and for a cell already opened.
    FindSpecialCell(storeID, [&](Item& cell) { claimable = !cell.IsOpened; });
    return claimable;
}

void SkinManager::Invoke(const std::string& operation, const InventoryItem& item) {
    if (operation == "SetRopeActive") return SetRopeActive(item);
    if (operation == "SetStickActive") return SetStickActive(item);
    if (operation == "SetEnvironmentActive") return SetEnvironmentActive(item);
    // Kept across calls, so each unknown name is logged once however often its event fires.
    static std::set<std::string> warned;
    if (warned.insert(operation).second)
        tu::Log::Warning("Store page event \"", operation, "\" names no skin operation; ignored");
}
