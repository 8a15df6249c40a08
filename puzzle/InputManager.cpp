#include "puzzle/InputManager.h"

#include <glm/geometric.hpp>

#include "game/ExecutionOrder.h"
#include "platform/camera/Camera.h"
#include "platform/input/Pointer.h"
#include "platform/mediation/MediationNetwork.h"
#include "puzzle/Rod.h"
#include "puzzle/RopeSolver.h"

int InputManager::ExecutionOrder() const {
    return ::ExecutionOrder::InputManager;
}

void InputManager::OnCreate() {
    sMain = this;
}

void InputManager::OnDestroy() {
    if (sMain == this) sMain = nullptr;
}

void InputManager::Update() {
    // A full-screen ad covers the game: the finger is on the ad, not on the rods behind it.
    if (!InputEnabled || tu::mediation::MediationNetwork::Main().Showing().active) {
        sMouse0KeyState = KeyState::None;
        ResetQueue();
        return;
    }
    const tu::Pointer& p = tu::Pointer::Main();
    if (p.wentDown())
        sMouse0KeyState = KeyState::Down;
    else if (p.isDown())
        sMouse0KeyState = KeyState::Pressed;
    else if (p.wentUp())
        sMouse0KeyState = KeyState::Up;
    else
        sMouse0KeyState = KeyState::None;
    if (sMouse0KeyState == KeyState::Down) TryToAdd(false);
}

std::optional<InputManager::PointerHit> InputManager::CastPointer(uint32_t layerMask) const {
    const tu::Camera* camera = MainCamera ? MainCamera.get() : tu::Camera::Main();
    if (!camera || !Solver) return std::nullopt;
    const tu::Ray ray = camera->ScreenPointToRay(tu::Pointer::Main().position());
    auto hit = Solver->RayCast(ray.origin, ray.direction, kRayLength, layerMask);
    if (!hit) return std::nullopt;
    return PointerHit{hit->object, hit->point};
}

glm::vec3 InputManager::CameraPosition() const {
    const tu::Camera* camera = MainCamera ? MainCamera.get() : tu::Camera::Main();
    return camera ? camera->transform().position() : glm::vec3(0.0f);
}

void InputManager::TryToAdd(bool manuelCall) {
    auto hit = CastPointer(RodLayer);
    if (!hit || hit->object->layer == kInterfaceLayer) return;
    Rod* rod = nullptr;
    for (tu::GameObject* o = hit->object; o && !rod; o = o->parent()) rod = o->GetComponent<Rod>();
    if (!rod) return;
    if (sRodQueue.size() >= size_t(kMaxQueue)) return;
    // Two taps in a row on one rod count once until the first is consumed.
    if (!sRodQueue.empty() && sRodQueue.back() && sRodQueue.back()->RodName == rod->RodName) return;
    if (manuelCall) TapToStartInput = true;
    sRodQueue.emplace_back(rod);
}

Rod* InputManager::GetRodFromQueue() {
    if (sRodQueue.empty()) return nullptr;
    Rod* rod = sRodQueue.front().get();
    sRodQueue.erase(sRodQueue.begin());
    return rod;
}
