/*
 * Keeps a tree of objects, each owned by its parent's child list or by the root list, and drives
 * component hooks from it. Instantiation and destruction gather the affected components and hand
 * them to ApplyTransitions, which compares their flags with the hooks already run and queues first
 * starts. The frame passes walk mLive, a flat list of non-owning pointers, in execution order.
 * Destroyed items wait in the graveyards until EndOfFrame, which purges mLive and mPendingStart
 * before the memory goes.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace tu {

namespace {
// Lower execution order first, ties by creation index: order 0 index 7 comes before order 0 index
// 9, and both come after order -5 index 20.
bool RunsBefore(const Component* a, const Component* b) {
    int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
    return oa != ob ? oa < ob : a->creationIndex() < b->creationIndex();
}
}  // namespace

Scene::Scene() = default;

Scene::~Scene() {
    // Tear down like a destroy of everything, so OnDisable/OnDestroy run and tasks see their owners go.
    while (!mRoots.empty()) Destroy(*mRoots.back());
    // Destroy only parks the roots in the graveyard; this pass runs their OnDestroy while the
    // scene's own lists still exist.
    EndOfFrame();
}

std::vector<std::unique_ptr<GameObject>>& Scene::Siblings(GameObject* parent) {
    return parent ? parent->mChildren : mRoots;
}

// Takes the object out of its owner's list without freeing it: ownership moves out before the
// emptied slot is erased. Gives null when the list does not hold the object, and leaves mParent
// unchanged.
std::unique_ptr<GameObject> Scene::Detach(GameObject& object) {
    auto& sib = Siblings(object.mParent);
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == &object; });
    if (it == sib.end()) return nullptr;
    std::unique_ptr<GameObject> self = std::move(*it);
    sib.erase(it);
    return self;
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    // Refers to the heap object itself, so it stays valid after the pointer moves into the sibling
    // list.
    GameObject& ref = *obj;
    ref.mParent = parent;
    ref.mActiveInHierarchy = parent ? parent->mActiveInHierarchy : true;
    Siblings(parent).push_back(std::move(obj));
    return ref;
}

void Scene::Register(Component& c) {
    c.mSequence = mNextSequence++;
    mLive.push_back(&c);
    mLiveDirty = true;
}

void Scene::ApplyTransitions(std::vector<Component*>& changed) {
    std::stable_sort(changed.begin(), changed.end(), RunsBefore);
    // Every creation hook of the batch runs before any enable hook, so a component may read, in its
    // OnEnable, anything another component of the same activation set up in OnCreate.
    for (Component* c : changed) {
        // mEnabled is not consulted here: a disabled component on an active object still gets
        // OnCreate, while one on an inactive object waits for a later activation.
        if (c->mCreated || c->mDestroyed || !c->mGameObject->mActiveInHierarchy) continue;
        // Set before the hook, so a nested transition started from OnCreate cannot run it twice.
        c->mCreated = true;
        c->OnCreate();
    }
    for (Component* c : changed) {
        // Read afresh, because the creation hooks above may have destroyed or deactivated
        // something in the batch.
        bool inHierarchy = !c->mDestroyed && c->mGameObject->mActiveInHierarchy;
        bool want = inHierarchy && c->mEnabled && c->mCreated;
        if (want && !c->mHookEnabled) {
            c->mHookEnabled = true;
            // A component switched off and on again before its start is queued twice; RunStarts
            // skips the second entry through mStarted.
            if (!c->mStarted) mPendingStart.push_back(c);
            c->OnEnable();
        } else if (!want && c->mHookEnabled) {
            c->mHookEnabled = false;
            // Disabling just the component keeps its epoch; losing the active hierarchy or being
            // destroyed raises it, before OnDisable runs.
            if (!inHierarchy) ++c->mLifeEpoch;
            c->OnDisable();
        } else if (!inHierarchy && c->mCreated) {
            ++c->mLifeEpoch;  // disabled component whose object left: its tasks still must stop
        }
    }
}

void Scene::RunStarts() {
    if (mPendingStart.empty()) return;
    std::vector<Component*> batch;
    // Components enabled by an OnStart land in the emptied queue and start at the next RunStarts,
    // not in this loop.
    batch.swap(mPendingStart);
    std::stable_sort(batch.begin(), batch.end(), RunsBefore);
    for (Component* c : batch) {
        // An entry disabled since it was queued is dropped here; ApplyTransitions queues it again
        // when it is next enabled.
        if (c->mStarted || !c->mHookEnabled) continue;
        c->mStarted = true;
        c->OnStart();
    }
}

void Scene::StartNow(Component& c) {
    if (c.mStarted) return;
    c.mStarted = true;
    c.OnStart();
}

// Only Register sets the flag: removals in EndOfFrame keep the remaining order, so they need no
// new sort.
void Scene::SortLive() {
    if (!mLiveDirty) return;
    std::stable_sort(mLive.begin(), mLive.end(), RunsBefore);
    mLiveDirty = false;
}

void Scene::RunFixedUpdate() {
    RunStarts();
    SortLive();
    // The count is fixed up front, so components registered by a hook wait for a later pass.
    // Indexing is needed because such a registration may reallocate mLive.
    for (size_t i = 0, n = mLive.size(); i < n; ++i) {
        Component* c = mLive[i];
        if (c->mHookEnabled && c->mStarted) c->FixedUpdate();
    }
}

void Scene::RunUpdate() {
    RunStarts();
    SortLive();
    for (size_t i = 0, n = mLive.size(); i < n; ++i) {
        Component* c = mLive[i];
        if (c->mHookEnabled && c->mStarted) c->Update();
    }
}

// Runs no starts, so a component first enabled during Update gets no LateUpdate until it has
// started, unless StartNow is used.
void Scene::RunLateUpdate() {
    SortLive();
    for (size_t i = 0, n = mLive.size(); i < n; ++i) {
        Component* c = mLive[i];
        if (c->mHookEnabled && c->mStarted) c->LateUpdate();
    }
}

void Scene::Destroy(GameObject& object) {
    if (object.mDestroyed) return;
    std::vector<Component*> changed;
    object.CollectComponents(changed);
    // Marked before the transitions, which choose OnDisable from the flags, and detached after
    // them, so those hooks still find the object in its parent's list.
    object.MarkDestroyedRecursive();
    ApplyTransitions(changed);
    if (auto self = Detach(object)) mGraveyard.push_back(std::move(self));
}

void Scene::Destroy(Component& c) {
    if (c.mDestroyed) return;
    c.mDestroyed = true;
    c.MarkDead();
    std::vector<Component*> changed{&c};
    ApplyTransitions(changed);
    auto& list = c.mGameObject->mComponents;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // Moved rather than erased outright, since the component may be destroying itself from one
        // of its own methods.
        mComponentGraveyard.push_back(std::move(*it));
        list.erase(it);
    }
}

void Scene::EndOfFrame() {
    // OnDestroy may destroy more objects; keep going until the graveyard stays empty.
    while (!mGraveyard.empty() || !mComponentGraveyard.empty()) {
        // Taking the batch out leaves the members free to collect whatever the OnDestroy hooks
        // destroy, for the next round.
        auto objects = std::move(mGraveyard);
        auto comps = std::move(mComponentGraveyard);
        mGraveyard.clear();
        mComponentGraveyard.clear();
        std::vector<Component*> dying;
        for (auto& o : objects) o->CollectComponents(dying);
        for (auto& c : comps) dying.push_back(c.get());
        std::stable_sort(dying.begin(), dying.end(), RunsBefore);
        for (Component* c : dying)
            if (c->mCreated) c->OnDestroy();
        // The predicates read the components, so both purges must come before the batch is freed
        // at the end of this round.
        std::erase_if(mLive, [](Component* c) { return c->mDestroyed; });
        std::erase_if(mPendingStart, [](Component* c) { return c->mDestroyed; });
    }
}

// Copies depth first, without registering components or running hooks. The caller sets the
// returned object's mParent; the recursion does so for children.
std::unique_ptr<GameObject> Scene::CloneTree(const GameObject& src, CloneContext& ctx) {
    auto copy = std::make_unique<GameObject>(*this, src.name);
    copy->layer = src.layer;
    copy->mActiveSelf = src.mActiveSelf;
    copy->mTransform.localPosition = src.mTransform.localPosition;
    copy->mTransform.localRotation = src.mTransform.localRotation;
    copy->mTransform.localScale = src.mTransform.localScale;
    ctx.Map(&src, copy.get());
    for (auto& c : src.mComponents) {
        if (c->mDestroyed) continue;
        std::unique_ptr<Component> cc = c->Clone();
        cc->mGameObject = copy.get();
        ctx.Map(c.get(), cc.get());
        copy->mComponents.push_back(std::move(cc));
    }
    for (auto& ch : src.mChildren) {
        auto childCopy = CloneTree(*ch, ctx);
        childCopy->mParent = copy.get();
        copy->mChildren.push_back(std::move(childCopy));
    }
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, GameObject* parent) {
    return Instantiate(original, parent, original.mActiveSelf);
}

GameObject& Scene::Instantiate(const GameObject& original, GameObject* parent, bool active) {
    std::unique_ptr<GameObject> copy;
    {
        CloneContext ctx;
        copy = CloneTree(original, ctx);
        // Has to wait for the whole tree: a handle may point to a sibling that is copied later
        // than its holder.
        ctx.Remap();
    }
    // Overrides the flag of the copy's top object only; its children keep theirs.
    copy->mActiveSelf = active;
    GameObject& ref = *copy;
    ref.mParent = parent;
    Siblings(parent).push_back(std::move(copy));
    std::vector<Component*> all;
    ref.CollectComponents(all);
    for (Component* c : all) Register(*c);
    std::vector<Component*> changed;
    ref.RefreshHierarchy(parent ? parent->mActiveInHierarchy : true, changed);
    ApplyTransitions(changed);
    return ref;
}

GameObject* Scene::FindImpl(std::string_view nameOrPath, bool includeInactive) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        // "Canvas/Hud/Coins" splits into root "Canvas" and rest "Hud/Coins". If one root of that
        // name yields no match, the next root with the same name is tried.
        size_t slash = nameOrPath.find('/');
        std::string_view root = nameOrPath.substr(0, slash);
        for (auto& r : mRoots) {
            if (r->name != root) continue;
            GameObject* g = r->Find(nameOrPath.substr(slash + 1));
            if (g && (includeInactive || g->activeInHierarchy())) return g;
        }
        return nullptr;
    }
    std::vector<GameObject*> stack;
    // Pushed in reverse so the first root is popped first; with children pushed the same way, the
    // search visits a parent, then its children in order.
    for (auto it = mRoots.rbegin(); it != mRoots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Skips the whole subtree as well, as nothing below an inactive object can be active in
        // the hierarchy.
        if (!includeInactive && !g->activeInHierarchy()) continue;
        if (g->name == nameOrPath) return g;
        for (size_t i = g->childCount(); i-- > 0;) stack.push_back(&g->GetChild(i));
    }
    return nullptr;
}

GameObject* Scene::Find(std::string_view n) const {
    return FindImpl(n, false);
}
GameObject* Scene::FindIncludingInactive(std::string_view n) const {
    return FindImpl(n, true);
}

}  // namespace tu
