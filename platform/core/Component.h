#pragma once
// A component is a piece of behaviour on a scene object. Hooks, in the order the runtime calls them:
//   OnCreate   once, when its object first exists in an active hierarchy
//   OnEnable   every time it becomes active and enabled
//   OnStart    once, before its first update (or fixed update) after the first activation
//   FixedUpdate / Update / LateUpdate   every physics step / frame, while active and enabled
//   OnDisable  every time it stops being active and enabled (also right when its object is destroyed)
//   OnDestroy  once, at the end of the frame its object was destroyed in (only if it was created)
// Within one activation or deactivation, components run by ExecutionOrder(), then by creation order.
#include <cstdint>
#include <memory>

#include "platform/core/Object.h"

namespace tu {

class GameObject;
class Transform;
class Scene;

class Component : public Object {
public:
    Component() = default;
    // Copies carry the fields a derived class declares; runtime state starts fresh.
    Component(const Component& o) : Object(o), mEnabled(o.mEnabled) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject& gameObject() const { return *mGameObject; }
    Transform& transform() const;
    Scene& scene() const;

    bool enabled() const { return mEnabled; }
    void SetEnabled(bool value);
    // Active in the hierarchy, enabled, and not destroyed.
    bool isActiveAndEnabled() const { return mHookEnabled; }

    // Lower runs first. Override per class; the runtime reads it when ordering hooks and updates.
    virtual int ExecutionOrder() const { return 0; }
    virtual const char* TypeName() const = 0;
    virtual std::unique_ptr<Component> Clone() const = 0;

    // Increases every time the component leaves the active hierarchy or is destroyed, so work it started
    // earlier (tasks, tweens) can tell that its owner went away even if it came back since.
    uint32_t lifeEpoch() const { return mLifeEpoch; }
    uint64_t creationIndex() const { return mSequence; }
    bool hasStarted() const { return mStarted; }

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;

    GameObject* mGameObject = nullptr;
    bool mEnabled = true;
    bool mCreated = false;
    bool mStarted = false;
    bool mHookEnabled = false;  // OnEnable ran and OnDisable has not yet
    bool mDestroyed = false;
    uint32_t mLifeEpoch = 0;
    uint64_t mSequence = 0;
};

}  // namespace tu

// Put inside every concrete component class: its name for tools, and the copy used by instantiation.
#define TU_COMPONENT(Class)                                   \
public:                                                       \
    const char* TypeName() const override {                   \
        return #Class;                                        \
    }                                                         \
    std::unique_ptr<::tu::Component> Clone() const override { \
        return std::make_unique<Class>(*this);                \
    }                                                         \
                                                              \
private:
