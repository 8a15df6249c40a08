/*
 * Builds an animated level in two stages. CreateLevel works out from the script how many ends each
 * rope needs, copies ropes from templates and takes rods from the pool into the caller's lists,
 * then starts BuildScript as a task. The task owns a copy of the level but reaches the ropes and
 * rods through the context's pointers, so those lists must outlive it. Locks and the completion
 * action come last, once the ropes have settled.
 */
#include "game/Level.h"

#include <memory>

#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/tasks/TaskScheduler.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeActor.h"
#include "puzzle/RopeController.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/VibrationsManager.h"

namespace {

// The lookup goes by RopeIndex and not by list position, because CreateLevel leaves out a rope
// that has no template and the later ones then move up.
Rope* FindRope(const std::vector<tu::Ref<Rope>>& ropes, int index) {
    for (auto& r : ropes)
        if (r && r->RopeIndex == index) return r.get();
    return nullptr;
}

Rod* FindRod(const std::vector<tu::Ref<Rod>>& rods, int name) {
    for (auto& r : rods)
        if (r && r->RodName == name) return r.get();
    return nullptr;
}

// The script plays on the controller. It reads the level's lists through the context every step, so a
// level taken down mid-build (its rods and ropes gone) simply finds nothing and ends.
tu::Task BuildScript(std::shared_ptr<const Level> level, LevelBuildContext c) {
    // The shared level and the context are by-value parameters, so they live in the coroutine's
    // frame and `step` stays valid across each co_await.
    for (const ActionData& step : level->ActionDatas) {
        Rope* rope = FindRope(*c.ropes, step.RopeIndex);
        Rod* from = FindRod(*c.rods, step.FromName);
        if (!rope || !from) {
            tu::Log::Error("Level script step names a missing rope ", step.RopeIndex, " or rod ",
                           step.FromName);
            continue;
        }
        Path* source = nullptr;
        Path* target = nullptr;
        // With two handles and index 1 given last, 1 + 1 >= 2 holds and the rope has no end left
        // to add. A step from a rod to itself then moves that rod's top end to an empty slot of
        // the same rod instead of adding one.
        bool exhausted = rope->LastGivenIndex() + 1 >= int(rope->Handles.size());
        if (step.FromName != step.ToName || exhausted) {
            Rod* to = FindRod(*c.rods, step.ToName);
            if (!to || !from->TopElement(source)) {
                tu::Log::Error("Level script: rod ", step.FromName, " has no end to move");
                continue;
            }
            if (!to->GetEmptyPath(target)) {
                tu::Log::Error("Not Enought empty path");
                continue;
            }
        } else {
            if (!from->GetEmptyPath(target)) {
                tu::Log::Error("Not Enought empty path");
                continue;
            }
            tu::GameObject* end = rope->NextHandle(nullptr);
            if (!end) continue;
            // A new end is put into its slot first, and SetPlace is then given that slot as both
            // source and target.
            target->Handle = ::Handle(end);
            source = target;
        }
        co_await from->SetPlace(source, target);
        if (c.gameManager && c.gameManager->VibrationsManager)
            c.gameManager->VibrationsManager->PlayActionMaded();
    }
    // The last step's return does not mean the ropes are at rest, so resizers and locks wait for
    // the controller. Without a controller the wait ends at once instead of hanging.
    co_await tu::WaitUntil(
        [gm = c.gameManager] { return !gm || !gm->RopeController || gm->RopeController->IsAllDone(); });
    for (auto& rope : *c.ropes)
        if (rope) rope->InitializeResizers();
    for (size_t i = 0; i < c.rods->size(); ++i)
        if (Rod* rod = (*c.rods)[i].get())
            rod->SetLockedHandles(i < level->StickDatas.size() && level->StickDatas[i].IsLocked &&
                                  !c.isLocksRemoved);
    if (c.onFinished) c.onFinished();
}

}  // namespace

std::vector<RopeInfo> Level::RopeInfos() const {
    std::vector<RopeInfo> infos;
    for (const ActionData& a : ActionDatas) {
        RopeInfo* info = nullptr;
        for (auto& i : infos)
            if (i.RopeIndex == a.RopeIndex) info = &i;
        // The first step of a rope counts one end whatever its kind; later ones count when both
        // rod names are equal. Steps 0 to 0, 0 to 0 and 0 to 2 for one rope give 2 ends.
        if (!info)
            infos.push_back({1, a.RopeIndex});
        else if (a.FromName == a.ToName)
            ++info->HandleCount;
    }
    return infos;
}

bool Level::IsLevelLocked() const {
    for (auto& s : StickDatas)
        if (s.IsLocked) return true;
    return false;
}

void Level::CreateLevel(const LevelBuildContext& c) const {
    std::vector<RopeInfo> infos = RopeInfos();
    for (size_t i = 0; i < infos.size(); ++i) {
        // Both candidate templates are prepared before the copy is made, so that the copy starts
        // with these settings.
        for (auto* list : {c.ropeTemplates, c.multiHandledRopeTemplates}) {
            if (i >= list->size() || !(*list)[i]) continue;
            Rope& t = *(*list)[i];
            if (t.Actor) t.Actor->startFromState = false;
            t.InitializeHandles();
        }
        // Exactly 2 ends select the plain list; any other count, 1 included, selects the
        // multi-handled one. The template is picked by order of appearance, so a rope with index 7
        // that appears first uses template 0.
        const auto& list = infos[i].HandleCount == 2 ? *c.ropeTemplates : *c.multiHandledRopeTemplates;
        Rope* templ = i < list.size() ? list[i].get() : nullptr;
        if (!templ) {
            tu::Log::Error("Animated level ", name, ": no rope template for rope ", i,
                           "; that rope is left out");
            continue;
        }
        tu::GameObject& copy = templ->gameObject().scene().Instantiate(templ->gameObject(), c.solver, true);
        if (Rope* rope = copy.GetComponent<Rope>()) {
            rope->Initialize(c.gameManager, infos[i].RopeIndex, c.solver);
            c.ropes->push_back(rope);
        }
    }
    for (size_t i = 0; i < StickDatas.size(); ++i) {
        tu::GameObject* object = c.rodPool->GetInstance();
        Rod* rod = object ? object->GetComponent<Rod>() : nullptr;
        if (!rod) continue;
        object->transform().SetPosition(StickDatas[i].Position());
        object->transform().SetEulerAngles({-90.0f, 0.0f, 0.0f});
        rod->Initialize(c.gameManager, c.gameManager ? c.gameManager->RopeController.get() : nullptr, int(i));
        c.rods->push_back(rod);
    }
    // Without a controller the ropes and rods are still placed, but no script runs and onFinished
    // is not called.
    if (!c.gameManager) return;
    tu::TaskId id = tu::Tasks::Start(*c.gameManager, BuildScript(std::make_shared<const Level>(*this), c));
    if (c.buildTask) *c.buildTask = id;
}
