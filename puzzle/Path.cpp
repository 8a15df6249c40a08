/*
 * Finds a slot's rope through its end's parent; empty slots give null.
 */
#include "puzzle/Path.h"

#include "puzzle/Rope.h"

Rope* Path::GetRope() const {
    if (!IsFull()) return nullptr;
    tu::GameObject* parent = Handle->RopeHandle->parent();
    return parent ? parent->GetComponent<Rope>() : nullptr;
}
