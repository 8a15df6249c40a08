/*
 * Finds the mesh renderer under a rope end, if one is given.
 */
#include "puzzle/Handle.h"

#include "platform/graphics/Renderers.h"

Handle::Handle(tu::GameObject* handle) : RopeHandle(handle) {
    if (handle) RopeMaterial = handle->GetComponentInChildren<tu::MeshRenderer>(true);
}
