#pragma once
// Turns the primary pointer into a per-frame key state and each press on a rod into an entry of a
// short queue of tapped rods, so quick tap-tap sequences survive while a rope end is still flying.
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "puzzle/KeyState.h"

class Rod;
class RopeSolver;
class TapRipple;
namespace tu {
class Camera;
}

class InputManager : public tu::Component {
    TU_COMPONENT(InputManager)
public:
    static constexpr int kMaxQueue = 6;
    static constexpr float kRayLength = 50.0f;
    static constexpr uint32_t RodLayer = 256;
    static constexpr uint32_t BaseLayer = 2048;
    static constexpr int kInterfaceLayer = 5;

    // Scene references: the camera taps are cast from and the solver holding the rod colliders.
    tu::Ref<tu::Camera> MainCamera;
    tu::Ref<RopeSolver> Solver;
    tu::Ref<TapRipple> Ripple;  // shown where a tap picks no rod

    bool InputEnabled = true;
    bool TapToStartInput = false;

    static KeyState Mouse0KeyState() { return sMouse0KeyState; }
    static const std::vector<tu::Ref<Rod>>& RodQueue() { return sRodQueue; }

    // Queues the rod under the pointer; `manuelCall` marks a tap from the tap-to-start screen.
    void TryToAdd(bool manuelCall);
    void TaptoStart() { TapToStartInput = true; }
    // A finger released over a rod other than `from` while the end is still rising names that rod
    // as the target, as a tap on it would; a release anywhere else queues nothing and shows no ripple.
    void QueueReleaseTarget(const Rod* from);
    // The same for a finger that let go before the end began to rise (while the last move landed):
    // the rod it let go over, not the one the pointer (a mouse) may hover over since.
    void QueueLetGoTarget(const Rod* from);
    // Removes and returns the oldest queued rod (none when the queue is empty or the rod is gone).
    static Rod* GetRodFromQueue();
    static void ResetQueue() { sRodQueue.clear(); }

    // Casts from the camera through the pointer against `layerMask` (world hit point and object).
    struct PointerHit {
        tu::GameObject* object = nullptr;
        glm::vec3 point{0.0f};
    };
    std::optional<PointerHit> CastPointer(uint32_t layerMask) const;
    glm::vec3 CameraPosition() const;
    // The rod a tap at the pointer picks: of the rods whose tap targets the ray passes through, the
    // one whose axis lies nearest the pointer on screen (targets of neighbouring rods may overlap).
    Rod* PickRod() const;
    // What a tap at the pointer names: PickRod's rod, else any rod-layer object's rod; none over the UI.
    Rod* RodUnderPointer() const;

    // The scene's one input manager (set on creation), for the play states.
    static InputManager* Main() { return sMain; }

    int ExecutionOrder() const override;

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;

private:
    tu::Ref<Rod> mLetGoOver;  // the rod under the finger where it last let go; none over the floor
    static inline KeyState sMouse0KeyState = KeyState::None;
    static inline std::vector<tu::Ref<Rod>> sRodQueue;
    static inline InputManager* sMain = nullptr;
};
