/*
 * Copies one template up front, then serves requests by activating the first copy whose own active
 * flag is off.
 */
#include "platform/pool/BasicPool.h"

#include "platform/core/Scene.h"
#include "platform/log/Log.h"

namespace tu {

BasicPool::BasicPool(const GameObject& original, GameObject* parent, int capacity)
    : mTemplate(const_cast<GameObject*>(&original)), mParent(parent) {
    for (int i = 0; i < capacity; ++i)
        mObjects.emplace_back(&original.scene().Instantiate(original, parent, false));
}

GameObject* BasicPool::GetInstance() {
    for (Ref<GameObject>& o : mObjects) {
        // An empty reference is skipped and its slot is not refilled, so it lowers the usable
        // capacity.
        if (o && !o->activeSelf()) {
            o->SetActive(true);
            return o.get();
        }
    }
    Log::Error("There is none object left in the pool ", mTemplate ? mTemplate->name : std::string());
    return nullptr;
}

}  // namespace tu
