/*
 * Changes a scene object's place in the tree and its activity, and holds the component functions
 * that need the object's full type. A change first updates the flags or the tree, gathers the
 * affected components in a list, then hands that list to Scene::ApplyTransitions, which runs the
 * hooks before the call returns. The cached mActiveInHierarchy must therefore be right for the
 * whole subtree before the list is handed over.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/log/Log.h"

namespace tu {

// mGameObject is null until the component is attached or cloned into an object, so a component's
// constructor must not call this.
Transform& Component::transform() const {
    return mGameObject->transform();
}
Scene& Component::scene() const {
    return mGameObject->scene();
}

void Component::SetEnabled(bool value) {
    if (mEnabled == value) return;
    mEnabled = value;
    std::vector<Component*> changed{this};
    mGameObject->scene().ApplyTransitions(changed);
}

GameObject::GameObject(Scene& scene, std::string n) : name(std::move(n)), mScene(&scene), mTransform(*this) {}

GameObject::~GameObject() = default;

// The owner pointer and the list entry come before the transitions: the scene reads the object's
// activity through the pointer, and OnCreate can already find the component with GetComponent.
// Register comes first too, as it assigns the index that orders the hooks.
void GameObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.mGameObject = this;
    mComponents.push_back(std::move(c));
    mScene->Register(ref);
    std::vector<Component*> changed{&ref};
    mScene->ApplyTransitions(changed);
}

void GameObject::RemoveComponent(Component& c) {
    mScene->Destroy(c);
}

void GameObject::SetActive(bool active) {
    if (mDestroyed || mActiveSelf == active) return;
    mActiveSelf = active;
    std::vector<Component*> changed;
    RefreshHierarchy(mParent ? mParent->mActiveInHierarchy : true, changed);
    mScene->ApplyTransitions(changed);
}

// Only sets flags and collects; hooks wait until the subtree is consistent.
void GameObject::RefreshHierarchy(bool parentActive, std::vector<Component*>& changed) {
    bool now = parentActive && mActiveSelf && !mDestroyed;
    if (now == mActiveInHierarchy) return;  // nothing below changes either
    mActiveInHierarchy = now;
    for (auto& c : mComponents) changed.push_back(c.get());
    for (auto& ch : mChildren) ch->RefreshHierarchy(now, changed);
}

void GameObject::CollectComponents(std::vector<Component*>& out) {
    for (auto& c : mComponents) out.push_back(c.get());
    for (auto& ch : mChildren) ch->CollectComponents(out);
}

// Handles to these objects test false from here on, so the OnDisable hooks that follow already see
// them as gone.
void GameObject::MarkDestroyedRecursive() {
    mDestroyed = true;
    mActiveInHierarchy = false;
    MarkDead();
    for (auto& c : mComponents) {
        c->mDestroyed = true;
        c->MarkDead();
    }
    for (auto& ch : mChildren) ch->MarkDestroyedRecursive();
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (mDestroyed || newParent == mParent) return;
    // Starting at newParent itself also rejects making the object its own parent; a cycle would
    // leave the subtree owned by itself.
    for (GameObject* p = newParent; p; p = p->mParent) {
        if (p == this) {
            Log::Error("SetParent: ", name, " cannot become a child of its own descendant");
            return;
        }
    }
    // The world pose has to be read while the old parent still applies.
    glm::vec3 pos = mTransform.position();
    glm::quat rot = mTransform.rotation();
    glm::vec3 scale = mTransform.lossyScale();
    // Detach finds the sibling list through mParent, so it must run before mParent changes.
    std::unique_ptr<GameObject> self = mScene->Detach(*this);
    mParent = newParent;
    mScene->Siblings(newParent).push_back(std::move(self));
    if (worldPositionStays) {
        mTransform.SetPosition(pos);
        mTransform.SetRotation(rot);
        glm::vec3 ps = newParent ? newParent->transform().lossyScale() : glm::vec3(1.0f);
        // World scale 2 under a parent of scale 4 gives local 0.5; the lower bound prevents
        // division by zero.
        mTransform.localScale = scale / glm::max(ps, glm::vec3(1e-9f));
    }
    std::vector<Component*> changed;
    RefreshHierarchy(newParent ? newParent->mActiveInHierarchy : true, changed);
    mScene->ApplyTransitions(changed);
}

int GameObject::GetSiblingIndex() const {
    auto& sib = mScene->Siblings(mParent);
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return int(i);
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& sib = mScene->Siblings(mParent);
    int from = GetSiblingIndex();
    if (from < 0) return;
    // The huge index from SetAsLastSibling ends up as the last position here.
    int to = std::clamp(index, 0, int(sib.size()) - 1);
    if (from == to) return;
    auto self = std::move(sib[size_t(from)]);
    sib.erase(sib.begin() + from);
    // The index counts after the removal: moving A to 2 in A, B, C leaves B, C, then gives B, C,
    // A.
    sib.insert(sib.begin() + to, std::move(self));
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        // The first child with a matching name is taken and there is no backtracking into a later
        // one of the same name.
        for (auto& ch : at->mChildren)
            if (ch->name == part) {
                next = ch.get();
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at == this ? nullptr : at);
}

std::string GameObject::Path() const {
    return mParent ? mParent->Path() + "/" + name : name;
}

}  // namespace tu
