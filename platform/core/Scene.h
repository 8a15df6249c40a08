#pragma once
// The scene owns every object, runs the component hooks and the per-frame passes, and releases
// destroyed objects at the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

namespace tu {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Copies `original` with its children and every component field. Handles inside the copy that
    // pointed into the original now point at the matching part of the copy; handles pointing outside
    // are kept. The copy keeps the original's active flags; its hooks run when it lands in an active
    // hierarchy, after everything has been copied.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // The same, with the copy's own active flag set before any hook can run.
    GameObject& Instantiate(const GameObject& original, GameObject* parent, bool active);
    // Deferred: hooks OnDisable now, OnDestroy and release at the end of the frame. Handles test
    // false at once and the object leaves its parent at once.
    void Destroy(GameObject& object);
    void Destroy(Component& component);

    // First active object with this name, or at this path from a root ("Canvas/Hud/Coins").
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindIncludingInactive(std::string_view nameOrPath) const;
    template <typename T>
    T* FindComponent(bool includeInactive = false) const {
        for (auto& r : mRoots)
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& r : mRoots) r->GetComponentsInChildren(out, includeInactive);
        return out;
    }
    size_t rootCount() const { return mRoots.size(); }
    GameObject& root(size_t i) const { return *mRoots[i]; }

    // Frame passes, called by the frame loop.
    void RunFixedUpdate();
    // Runs a component's start hook now if it has not run (a replay resumes a run in which the
    // component had already started, so it updates from the frame it is enabled in).
    void StartNow(Component& c);
    void RunUpdate();
    void RunLateUpdate();
    void EndOfFrame();

    size_t liveComponentCount() const { return mLive.size(); }

private:
    friend class GameObject;
    friend class Component;

    void Register(Component& c);
    // Runs OnCreate, then OnEnable or OnDisable, for every listed component whose state changed.
    void ApplyTransitions(std::vector<Component*>& changed);
    void RunStarts();
    void SortLive();
    std::vector<std::unique_ptr<GameObject>>& Siblings(GameObject* parent);
    std::unique_ptr<GameObject> Detach(GameObject& object);
    std::unique_ptr<GameObject> CloneTree(const GameObject& src, class CloneContext& ctx);
    GameObject* FindImpl(std::string_view nameOrPath, bool includeInactive) const;

    std::vector<std::unique_ptr<GameObject>> mRoots;
    std::vector<Component*> mLive;
    bool mLiveDirty = false;
    std::vector<Component*> mPendingStart;
    std::vector<std::unique_ptr<GameObject>> mGraveyard;
    std::vector<std::unique_ptr<Component>> mComponentGraveyard;
    uint64_t mNextSequence = 1;
};

}  // namespace tu
