#pragma once
// Handles to solver objects. An id stays valid until its object is destroyed; a destroyed slot is
// reused with a new generation, so a stale id never reaches a newer object.
#include <cstdint>

namespace tu::physics {

struct ActorId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never issued: a default id is null
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(ActorId, ActorId) = default;
};

struct ColliderId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(ColliderId, ColliderId) = default;
};

using ListenerId = uint32_t;

}  // namespace tu::physics
