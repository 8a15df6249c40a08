/*
 * Builds a small puzzle level in code and lets a test play it. The constructor wires solver,
 * managers and camera to one game manager; rods and ropes are then added as children of the solver
 * object, and Put seats rope ends in rod slots. Rods come before the ropes that hang on them,
 * since slot anchors are read from a rod. Step and Tap run engine frames, and Tap goes through the
 * camera and the pointer queue like a real touch.
 */
#include "PuzzleScene.h"

#include <glm/geometric.hpp>

#include "platform/audio/AudioSource.h"

namespace puzzletest {

PuzzleScene::PuzzleScene() : scene(engine.scene()) {
    // Clock, scheduler, pointer, haptics and rod queue are shared by the whole process, so each
    // scene takes them over and clears what an earlier test left.
    tu::Clock::SetMain(&engine.clock());
    tu::TaskScheduler::SetMain(&engine.tasks());
    tu::Pointer::Main().Reset();
    tu::Haptics::Global().Clear();
    InputManager::ResetQueue();
    engine.AddHook(tu::Engine::Phase::Input, [] { tu::Pointer::Main().BeginFrame(); });

    // The controller and the level manager sit on an inactive holder: only their fields are used.
    mHolder = &scene.CreateObject("Holder");
    mHolder->SetActive(false);
    gm = &mHolder->AddComponent<GameManager>();
    levels = &mHolder->AddComponent<LevelManager>();
    GameManager::Instance = gm;
    gm->LevelManager = levels;

    solverObject = &scene.CreateObject("Solver");
    solver = &solverObject->AddComponent<RopeSolver>();
    tu::GameObject& floor = scene.CreateObject("Floor", solverObject);
    floor.layer = 11;
    floor.AddComponent<SolverCollider>().shape = tu::physics::ColliderShape::Plane;

    tu::GameObject& managers = scene.CreateObject("Managers");
    controller = &managers.AddComponent<RopeController>();
    haptics = &managers.AddComponent<VibrationsManager>();
    sound = &managers.AddComponent<SoundManager>();
    sound->efxSource = &scene.CreateObject("Efx", &managers).AddComponent<tu::AudioSource>();
    sound->chainSource = &scene.CreateObject("Chain", &managers).AddComponent<tu::AudioSource>();
    contacts = &managers.AddComponent<RopeContactManager>();
    contacts->Solver = solver;
    input = &managers.AddComponent<InputManager>();
    input->Solver = solver;
    gm->RopeController = controller;
    gm->CollisionManager = contacts;
    gm->VibrationsManager = haptics;
    gm->soundManager = sound;
    gm->InputManager = input;
    // The game manager keeps the solver's object, while the contact and input managers above keep
    // its component.
    gm->Solver = solverObject;

    // Looking down at the level from the front, as the game's camera does.
    tu::GameObject& cam = scene.CreateObject("Camera");
    camera = &cam.AddComponent<tu::Camera>();
    camera->fieldOfView = 60.0f;
    cam.transform().SetPosition({0.0f, 3.2f, -2.4f});
    cam.transform().LookAt({0.0f, 0.1f, 0.0f});
    input->MainCamera = camera;
}

PuzzleScene::~PuzzleScene() {
    // The static queue refers to rods of this scene, so it is emptied before they go.
    InputManager::ResetQueue();
}

Rod& PuzzleScene::AddRod(int name, glm::vec3 position) {
    tu::GameObject& o = scene.CreateObject("Rod" + std::to_string(name), solverObject);
    o.layer = 8;
    o.transform().SetPosition(position);
    // Turned by -90 degrees about x, the rod's local z axis points up; the collider and RodPoint
    // therefore measure its height along z, from 0 to kRodLength.
    o.transform().SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
    Rod& rod = o.AddComponent<Rod>();
    for (int i = 0; i < kSlots; ++i) {
        tu::GameObject& a = scene.CreateObject("Anchor" + std::to_string(i), &o);
        a.transform().localPosition = RodGeometry::SlotAnchor(i);
        rod.Paths.emplace_back(&a);
    }
    SolverCollider& c = o.AddComponent<SolverCollider>();
    c.a = {0.0f, 0.0f, 0.0f};
    c.b = {0.0f, 0.0f, kRodLength};
    c.radius = RodGeometry::kRadius;
    rod.Initialize(gm, controller, name);
    // The list follows the order of the calls, not the names, so a test that looks rods up by
    // index should add them in name order.
    levels->Rods.emplace_back(&rod);
    return rod;
}

glm::vec3 PuzzleScene::Anchor(const Rod& rod, int slot) {
    return rod.Paths[size_t(slot)].Target->transform().position();
}

// Each entry of pinned is an index into path and gets an end object at that point. Entry i of the
// rope's handle lists and of the actor's attachment lists stands for the same end, so they have to
// be filled together.
Rope& PuzzleScene::AddRopeAlong(int index, const std::vector<glm::vec3>& path, const std::vector<int>& pinned,
                                float restLength) {
    // Built inactive, like a template being copied, so the actor enters the solver complete.
    tu::GameObject& root = scene.CreateObject("Rope" + std::to_string(index), solverObject);
    root.SetActive(false);
    Rope& rope = root.AddComponent<Rope>();
    tu::GameObject& body = scene.CreateObject("Body", &root);
    RopeActor& actor = body.AddComponent<RopeActor>();
    RopeResizer& resizer = body.AddComponent<RopeResizer>();
    resizer.MaxRopeLength =
        pinned.size() == 2 ? RopeContactManager::kTwoEndLimit : RopeContactManager::kMultiEndLimit;
    actor.blueprint.path = path;
    actor.blueprint.thickness = kRopeRadius;
    actor.blueprint.resolution = 1.0f;
    actor.blueprint.restLength = restLength;
    for (size_t i = 0; i < pinned.size(); ++i) {
        tu::GameObject& end = scene.CreateObject("End" + std::to_string(i), &root);
        end.transform().SetPosition(path[size_t(pinned[i])]);
        rope.Handles.emplace_back(&end);
        tu::GameObject& normal = scene.CreateObject("Normal", &end);
        tu::GameObject& locked = scene.CreateObject("Locked", &end);
        rope.NormalHandles.emplace_back(&normal);
        rope.LockedHandles.emplace_back(&locked);
        actor.attachmentControlPoints.push_back(pinned[i]);
        actor.attachedHandles.emplace_back(&end);
    }
    rope.Actor = &actor;
    rope.mRopeResizer = &resizer;
    root.SetActive(true);
    rope.Initialize(gm, index, solverObject);
    rope.InitializeResizers();
    levels->Ropes.emplace_back(&rope);
    return rope;
}

Rope& PuzzleScene::AddRope(int index, const std::vector<glm::vec3>& ends, float restLength) {
    // A path through the ends with a dip to the floor between each pair, so the rope starts draped.
    std::vector<glm::vec3> path;
    std::vector<int> pinned;
    // Two ends give the path end, dip, end with pinned {0, 2}; three ends give five points with
    // pinned {0, 2, 4}. The index is taken before the end is pushed, so it is the end's own.
    for (size_t i = 0; i < ends.size(); ++i) {
        if (i > 0) {
            const glm::vec3 mid = 0.5f * (ends[i - 1] + ends[i]);
            path.push_back({mid.x, kRopeRadius, mid.z});
        }
        pinned.push_back(int(path.size()));
        path.push_back(ends[i]);
    }
    return AddRopeAlong(index, path, pinned, restLength);
}

// Fills the new slot but leaves the one the end came from as it is; a caller that moves an end on
// must empty that slot itself.
void PuzzleScene::Put(Rope& rope, int end, Rod& rod, int slot) {
    tu::GameObject* e = rope.Handles[size_t(end)].get();
    e->transform().SetPosition(Anchor(rod, slot));
    rod.Paths[size_t(slot)].Handle = Handle(e);
}

// A step of 0.04 s takes two or three frames. The count comes from the clock, so a sleeping solver
// does not hold up the loop, but game time has to be running.
void PuzzleScene::Step(int physicsSteps) {
    // Whole frames until exactly that many physics steps have run.
    const uint64_t target = engine.clock().fixedStepCount() + uint64_t(physicsSteps);
    while (engine.clock().fixedStepCount() < target) engine.Frame(1.0 / 60);
}

glm::vec2 PuzzleScene::RodPoint(const Rod& rod) const {
    const glm::vec3 top = rod.transform().TransformPoint({0.0f, 0.0f, kRodLength});
    const glm::vec3 s = camera->WorldToScreenPoint(top);
    return {s.x, s.y};
}

void PuzzleScene::Tap(const Rod& rod) {
    const glm::vec2 p = RodPoint(rod);
    tu::Pointer::Main().Queue(tu::Pointer::Phase::Move, p);
    tu::Pointer::Main().Queue(tu::Pointer::Phase::Down, p);
    tu::Pointer::Main().Queue(tu::Pointer::Phase::Up, p);
    // Two frames pass with each tap, so a lift or flight under way moves on too.
    engine.Advance(2.0 / 60);
}

}  // namespace puzzletest
