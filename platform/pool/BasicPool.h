#pragma once
// A fixed number of copies of one template, made up front and handed out while inactive.
// It never grows: when every copy is in use the request fails with a log line and the caller shows
// nothing. A copy goes back by being deactivated.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace tu {

class BasicPool {
public:
    BasicPool() = default;
    // Makes `capacity` copies of `original` under `parent`, each deactivated.
    BasicPool(const GameObject& original, GameObject* parent, int capacity);

    // The first inactive copy in creation order, activated; none when all are in use.
    GameObject* GetInstance();
    const GameObject* Template() const { return mTemplate.get(); }
    GameObject* Parent() const { return mParent.get(); }
    const std::vector<Ref<GameObject>>& Objects() const { return mObjects; }

private:
    Ref<GameObject> mTemplate;
    Ref<GameObject> mParent;
    std::vector<Ref<GameObject>> mObjects;
};

}  // namespace tu
