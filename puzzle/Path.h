#pragma once
// One slot of a rod: the anchor a rope end rests at, the chain flag and the end it holds.
#include <optional>

#include "platform/core/GameObject.h"
#include "puzzle/Handle.h"

class Rope;

class Path {
public:
    Path() = default;
    explicit Path(tu::GameObject* target) : Target(target) {}

    tu::Ref<tu::GameObject> Target;  // the anchor
    bool Locked = false;             // only slot 0 of a rod is ever chained
    std::optional<::Handle> Handle;

    // A record whose rope end is gone (a finished rope) counts as empty.
    bool IsFull() const { return Handle && Handle->RopeHandle; }
    // The Rope on the parent of the slot's rope end, or none.
    Rope* GetRope() const;
};
