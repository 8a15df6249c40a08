#pragma once
// One rope end sitting in a slot: the end's scene object and the material it showed when placed.
#include "platform/core/GameObject.h"

namespace tu {
class MeshRenderer;
}

class Handle {
public:
    Handle() = default;
    // Stores the rope end and captures the material of the first mesh renderer under it.
    explicit Handle(tu::GameObject* handle);

    tu::Ref<tu::GameObject> RopeHandle;  // its parent carries the end's Rope
    tu::Ref<tu::MeshRenderer> RopeMaterial;
};
