#pragma once
// Base of everything that lives in a scene (objects and components), and `Ref<T>`: a handle that tests
// false as soon as its target is destroyed, even before the memory is released at the end of the frame.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace tu {

struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : mToken(std::make_shared<LifeToken>()) {}
    // A copy is a different object with a life of its own.
    Object(const Object&) : mToken(std::make_shared<LifeToken>()) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { mToken->alive = false; }

    bool IsAlive() const { return mToken->alive; }
    const std::shared_ptr<LifeToken>& Token() const { return mToken; }

protected:
    void MarkDead() { mToken->alive = false; }

private:
    std::shared_ptr<LifeToken> mToken;
};

class RefBase;

// While a tree is being copied, every handle copied along with it is recorded, so the copy's handles
// that pointed inside the original can be pointed at the matching objects of the copy afterwards.
class CloneContext {
public:
    CloneContext();
    ~CloneContext();
    CloneContext(const CloneContext&) = delete;
    CloneContext& operator=(const CloneContext&) = delete;

    static CloneContext* Active() { return sActive; }
    void Record(RefBase* r) { mRefs.insert(r); }
    void Forget(RefBase* r) { mRefs.erase(r); }
    void Map(const Object* from, Object* to) { mMap[from] = to; }
    // Rewrites every recorded handle whose target was copied.
    void Remap();

private:
    static thread_local CloneContext* sActive;
    CloneContext* mPrevious;
    std::unordered_set<RefBase*> mRefs;
    std::unordered_map<const Object*, Object*> mMap;
};

class RefBase {
public:
    RefBase() = default;
    explicit RefBase(Object* o) : mObject(o), mToken(o ? o->Token() : nullptr) {}
    RefBase(const RefBase& o) : mObject(o.mObject), mToken(o.mToken) { Track(); }
    RefBase(RefBase&& o) noexcept : mObject(o.mObject), mToken(std::move(o.mToken)) {
        o.mObject = nullptr;
        Track();
    }
    RefBase& operator=(const RefBase& o) {
        mObject = o.mObject;
        mToken = o.mToken;
        Track();
        return *this;
    }
    RefBase& operator=(RefBase&& o) noexcept {
        mObject = o.mObject;
        mToken = std::move(o.mToken);
        o.mObject = nullptr;
        Track();
        return *this;
    }
    ~RefBase() {
        if (CloneContext* c = CloneContext::Active()) c->Forget(this);
    }

    Object* GetObject() const { return mToken && mToken->alive ? mObject : nullptr; }
    // The raw target, alive or not: only for identity comparisons.
    const Object* Identity() const { return mObject; }
    void Reset() {
        mObject = nullptr;
        mToken.reset();
    }

protected:
    friend class CloneContext;
    void Track() {
        if (CloneContext* c = CloneContext::Active()) c->Record(this);
    }
    Object* mObject = nullptr;
    std::shared_ptr<LifeToken> mToken;
};

template <typename T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : RefBase(static_cast<Object*>(p)) {}
    Ref(T& p) : RefBase(static_cast<Object*>(&p)) {}
    template <typename U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& o) : RefBase(static_cast<const RefBase&>(o)) {}

    T* get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return GetObject() != nullptr; }
    // Handles compare by target, so a handle and a raw pointer to the same object are equal.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
};

}  // namespace tu
