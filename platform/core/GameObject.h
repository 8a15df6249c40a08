#pragma once
// A scene object: a name, an active flag, a layer, a transform, components and children.
// Parents own their children; the scene owns the roots.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace tu {

class Scene;

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    int layer = 0;  // 0..31; layer masks select by bit (1 << layer)

    Scene& scene() const { return *mScene; }
    Transform& transform() { return mTransform; }
    const Transform& transform() const { return mTransform; }

    bool activeSelf() const { return mActiveSelf; }
    bool activeInHierarchy() const { return mActiveInHierarchy; }
    // Runs the enable or disable hooks of every component below whose state changes, inside the call.
    void SetActive(bool active);
    bool destroyed() const { return mDestroyed; }

    GameObject* parent() const { return mParent; }
    // Moves this object under `newParent` (nullptr: a root). Keeps the world pose when asked.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    size_t childCount() const { return mChildren.size(); }
    GameObject& GetChild(size_t i) const { return *mChildren[i]; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // Child by name, or a descendant by a path of names ("Panel/Buttons/Retry").
    GameObject* Find(std::string_view path) const;
    // Names from the root down, joined by '/'.
    std::string Path() const;

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : mComponents)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->mDestroyed) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !mActiveInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& ch : mChildren)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !mActiveInHierarchy) return;
        for (auto& c : mComponents)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->mDestroyed) out.push_back(t);
        for (auto& ch : mChildren) ch->GetComponentsInChildren(out, includeInactive);
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return mComponents; }
    // Deferred: the component reads as gone now and is released at the end of the frame.
    void RemoveComponent(Component& c);

private:
    friend class Scene;

    void Attach(std::unique_ptr<Component> c);
    void RefreshHierarchy(bool parentActive, std::vector<Component*>& changed);
    void CollectComponents(std::vector<Component*>& out);
    void MarkDestroyedRecursive();

    Scene* mScene;
    Transform mTransform;
    bool mActiveSelf = true;
    bool mActiveInHierarchy = false;
    bool mDestroyed = false;
    GameObject* mParent = nullptr;
    std::vector<std::unique_ptr<GameObject>> mChildren;
    std::vector<std::unique_ptr<Component>> mComponents;
};

}  // namespace tu
