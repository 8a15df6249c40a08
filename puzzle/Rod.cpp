/*
 * Works one rod's stack of slots: picks the end a tap lifts, finds room for another, flies an end
 * from slot to slot, and checks whether the stack is one whole rope. Initialize has to come first,
 * since it stores the manager and controller that the other methods reach through. A flight runs
 * as a chain of coroutines that share one MoveData. The finish check reads the contact manager's
 * tangle list before it hands a solved rope to Rope::GetSmaller.
 */
#include "puzzle/Rod.h"

#include <algorithm>

#include "game/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/graphics/Renderers.h"
#include "platform/log/Log.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeContactManager.h"
#include "puzzle/RopeController.h"
#include "puzzle/TutorialManager.h"
#include "puzzle/VibrationsManager.h"

void Rod::Initialize(GameManager* gameManager, RopeController* ropeController, int rodName) {
    mGameManager = gameManager;
    mRopeController = ropeController;
    RodName = rodName;
    // The slots are emptied before SetLockedHandles runs, so that call only clears the bottom
    // slot's flag and cannot change the look of a rope left from before.
    for (Path& p : Paths) p.Handle.reset();
    SetLockedHandles(false);
}

// Scans from the top down and takes the first full slot that is not locked. When it returns false,
// path is null: the rod is empty or holds only locked ends.
bool Rod::TopElement(Path*& path) {
    path = nullptr;
    for (int i = int(Paths.size()) - 1; i >= 0; --i) {
        Path& p = Paths[size_t(i)];
        if (!p.IsFull()) continue;
        if (!p.Locked) {
            path = &p;
            return true;
        }
        // A chained end is the only one left on the rod: refuse with feedback, then look further
        // down, where there is nothing.
        if (mGameManager && mGameManager->VibrationsManager) mGameManager->VibrationsManager->PlayFailure();
        if (auto* shake = p.Handle->RopeHandle->GetComponentInChildren<tu::Animator>())
            shake->Play("LockedHandleFailAnim");
        if (mGameManager && mGameManager->TutorialManager) mGameManager->TutorialManager->CheckLockTutorial();
    }
    return false;
}

bool Rod::GetEmptyPath(Path*& path) {
    for (Path& p : Paths) {
        if (!p.IsFull()) {
            path = &p;
            return true;
        }
    }
    path = nullptr;
    return false;
}

// Counts against the rope in the first listed slot: how many listed ends share its RopeIndex, and
// how many ends that rope has. An empty list leaves the defaults 1 and 2, which differ and so
// cannot pass for a match.
void Rod::GetPathInfo(const std::vector<Path*>& fullPaths, int& sameColoredCount, int& handleCount) {
    sameColoredCount = 1;
    handleCount = 2;
    if (fullPaths.empty()) return;
    Rope* first = fullPaths[0]->GetRope();
    if (!first) return;
    handleCount = int(first->Handles.size());
    for (size_t i = 1; i < fullPaths.size(); ++i) {
        Rope* r = fullPaths[i]->GetRope();
        if (r && r->RopeIndex == first->RopeIndex) ++sameColoredCount;
    }
}

bool Rod::IsColorFinished() {
    std::vector<Path*> fullPaths;
    for (Path& p : Paths)
        if (p.IsFull()) fullPaths.push_back(&p);

    int sameColoredCount = 1, handleCount = 2;
    GetPathInfo(fullPaths, sameColoredCount, handleCount);

    // A tangled rope blocks the finish even if just one of its ends is here.
    const RopeContactManager* contacts = mGameManager ? mGameManager->CollisionManager.get() : nullptr;
    if (contacts) {
        const std::vector<int>& tangled = contacts->CollidingActors();
        for (Path* p : fullPaths) {
            Rope* r = p->GetRope();
            if (r && std::find(tangled.begin(), tangled.end(), r->RopeIndex) != tangled.end()) return false;
        }
    }
    // An empty rod counts as finished, but returns before the steps that shrink a rope and check
    // the game.
    if (fullPaths.empty()) return true;
    // Three numbers have to agree: full slots, ends the first rope has, and ends of it on this
    // rod. Slots with ropes 3, 3 and 5, where rope 3 has two ends, give 3, 2, 2 and fail; 3 and 3
    // alone give 2, 2, 2 and pass.
    if (int(fullPaths.size()) != handleCount || handleCount != sameColoredCount) return false;

    // GetSmaller is what marks the rope finished, so it goes before the game-wide check. For a
    // rope already finished it does nothing.
    if (Rope* rope = fullPaths[0]->GetRope()) rope->GetSmaller();
    if (!Paths.empty()) Paths[0].Locked = false;
    if (mGameManager) mGameManager->CheckGameFinished();
    return true;
}

// The flag belongs to the slot and is set even when the slot is empty; the rest needs an end
// there. The rope is found by climbing from that end to the nearest parent with a Rope.
void Rod::SetLockedHandles(bool isLocked) {
    if (Paths.empty()) return;
    Path& bottom = Paths[0];
    bottom.Locked = isLocked;
    if (!bottom.IsFull()) return;
    tu::GameObject* end = bottom.Handle->RopeHandle.get();
    Rope* rope = nullptr;
    for (tu::GameObject* o = end; o && !rope; o = o->parent()) rope = o->GetComponent<Rope>();
    if (!rope) return;
    size_t index = 0;
    for (size_t i = 0; i < rope->Handles.size(); ++i)
        if (rope->Handles[i].get() == end) index = i;
    rope->IsLocked = isLocked;
    if (index < rope->NormalHandles.size() && rope->NormalHandles[index])
        rope->NormalHandles[index]->SetActive(!isLocked);
    if (index < rope->LockedHandles.size() && rope->LockedHandles[index])
        rope->LockedHandles[index]->SetActive(isLocked);
}

tu::Task Rod::SetPlace(Path* fromPath, Path* toPath) {
    co_await DelayedRopeHandle(fromPath, toPath);
}

tu::Task Rod::DelayedRopeHandle(Path* fromPath, Path* toPath) {
    RopeController* controller = mRopeController.get();
    if (!controller || !fromPath || !toPath) {
        tu::Log::Error("Rod ", RodName, ": placement without controller or slot");
        co_return;
    }
    std::shared_ptr<MoveData> moveData = controller->MoveY(fromPath, false);
    // An end laid in its own slot goes on at once; a move to another slot waits until this first
    // leg is done.
    if (fromPath != toPath) co_await tu::WaitUntil([moveData] { return moveData->IsDone(); });
    co_await ToPlace(moveData, toPath);
}

tu::Task Rod::ToPlace(std::shared_ptr<MoveData> moveData, Path* toPath) {
    // Read again because the controller may have gone during the wait before this call; the flight
    // then ends here.
    RopeController* controller = mRopeController.get();
    if (!controller) co_return;
    controller->Move(moveData, toPath);
    // Every leg reuses the same moveData, so one has to be done before the next begins. The
    // lambda's own shared pointer keeps the data alive meanwhile.
    co_await tu::WaitUntil([moveData] { return moveData->IsDone(); });
    controller->MoveY(moveData);
    co_await tu::WaitUntil([moveData] { return moveData->IsDone(); });
    moveData->Switch();
    if (tu::GameObject* end = moveData->End(); end && toPath->Target)
        end->transform().SetPosition(toPath->Target->transform().position());
}

void Rod::CheckColor() {
    // The outline look is open; with the switch on the occupied slots are gathered and nothing changes.
    if (!mGameManager || !mGameManager->IsRodOutlineEnabled) return;
    std::vector<Path*> full;
    for (Path& p : Paths)
        if (p.IsFull()) full.push_back(&p);
}

void Rod::SetSkin(int skinIndex) {
    // An index outside the list, such as -1, keeps MeshRenderer as it was, while the loop below
    // turns every skin off.
    if (skinIndex >= 0 && size_t(skinIndex) < Skins.size()) MeshRenderer = Skins[size_t(skinIndex)];
    for (size_t i = 0; i < Skins.size(); ++i)
        if (Skins[i]) Skins[i]->gameObject().SetActive(int(i) == skinIndex);
}

// Written to hidden skins too, so the outline holds when SetSkin shows another.
void Rod::SetMaterialOutline(float outline) {
    for (auto& s : Skins)
        if (s) s->material.SetFloat("_Outline", outline);
}

void Rod::SetMaterialColor(glm::vec4 ropeColor) {
    for (auto& s : Skins)
        if (s) s->material.SetColor("_OutlineColor", ropeColor);
}
