/*
 * Assembles the object trees for rods, ropes and particle effects that levels are made from. Each
 * builder creates a root under `templates`, hangs child objects and components on it, and for rods
 * and ropes stores pointers to those parts in the Rod or Rope component, so later code reaches
 * them through fields and not by name. The builders share no state and can run in any order. Rope
 * ends are described by several parallel lists, all filled in one loop so that an index means the
 * same end in each.
 */
#include "scene/Templates.h"

#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "puzzle/EffectAutoDestruct.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeActor.h"
#include "puzzle/RopeContactManager.h"
#include "puzzle/RopeResizer.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/SolverCollider.h"
#include "scene/SceneLayout.h"
#include "scene/SceneLook.h"

using tu::GameObject;
using tu::Scene;

namespace {

// The transform is left untouched, so callers place and scale the mesh through the returned
// renderer's gameObject().
tu::MeshRenderer& Mesh(Scene& scene, const std::string& name, GameObject& parent, tu::MeshKind kind,
                       glm::vec4 color) {
    GameObject& o = scene.CreateObject(name, &parent);
    tu::MeshRenderer& m = o.AddComponent<tu::MeshRenderer>();
    m.mesh = kind;
    m.material.color = color;
    return m;
}

}  // namespace

// Heights run along local Z: the floor is at -kRodBaseHeight, the origin is where the rope
// collider starts, and kRodLength is the top.
GameObject& BuildRodTemplate(Scene& scene, GameObject& templates) {
    using namespace layout;
    GameObject& o = scene.CreateObject("Rod", &templates);
    o.layer = kRodLayer;
    Rod& rod = o.AddComponent<Rod>();
    // Pushed in slot order, so an index into Paths is the slot number given to SlotAnchor.
    for (int i = 0; i < kRodSlots; ++i) {
        GameObject& anchor = scene.CreateObject("Anchor" + std::to_string(i), &o);
        anchor.transform().localPosition = RodGeometry::SlotAnchor(i);
        rod.Paths.emplace_back(&anchor);
    }
    SolverCollider& collider = o.AddComponent<SolverCollider>();
    collider.a = {0.0f, 0.0f, 0.0f};
    collider.b = {0.0f, 0.0f, kRodLength};
    collider.radius = kRodRadius;
    // A second collider for input, on its own child object. It reaches down to the floor, and its
    // own 0.2 radius must not push ropes about, hence collidesWithRopes is off.
    GameObject& target = scene.CreateObject("InputCollider", &o);
    target.layer = kRodLayer;
    SolverCollider& reach = target.AddComponent<SolverCollider>();
    reach.a = {0.0f, 0.0f, -kRodBaseHeight};
    reach.b = {0.0f, 0.0f, kRodLength};
    reach.radius = 0.2f;
    reach.collidesWithRopes = false;
    rod.InputCollider = &reach;
    // The level's end: a burst of flakes from the rod's top, in the ropes' colours (set when it plays).
    GameObject& confetti = scene.CreateObject("Confetti", &o);
    confetti.transform().localPosition = {0.0f, 0.0f, kRodLength};
    confetti.transform().localScale = glm::vec3(0.5f);
    tu::ParticleEffect& flakes = confetti.AddComponent<tu::ParticleEffect>();
    flakes.kind = tu::ParticleEffect::Kind::Confetti;
    flakes.duration = 2.2f;
    rod.ConfettiEffect = &confetti;
    // The rod's local +Z is up once the pool stands it upright; the stick mesh grows along its own
    // +Y, so it is turned onto +Z and sunk to the floor.
    tu::MeshRenderer& stick = Mesh(scene, "Stick", o, tu::MeshKind::Rod, look::kRodColor);
    stick.gameObject().transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    stick.gameObject().transform().localPosition = {0.0f, 0.0f, -kRodBaseHeight};
    // Scale applies before the rotation, so the length goes in Y. From the floor it spans the
    // base, the rod and one radius more, ending level with the collider's reach past its end point
    // b.
    stick.gameObject().transform().localScale = {2 * kRodRadius, kRodLength + kRodRadius + kRodBaseHeight,
                                                 2 * kRodRadius};
    rod.MeshRenderer = &stick;
    // The plain stick is the first skin. The foot below is in neither MeshRenderer nor Skins, so
    // changes made through those fields leave it alone.
    rod.Skins.emplace_back(&stick);
    // A low rounded foot grounds the rod on the floor and gives the thin stick some weight.
    tu::MeshRenderer& foot = Mesh(scene, "Foot", o, tu::MeshKind::Sphere, look::kRodFootColor);
    foot.gameObject().transform().localPosition = {0.0f, 0.0f, -kRodBaseHeight};
    foot.gameObject().transform().localScale = {4.2f * kRodRadius, 4.2f * kRodRadius, 1.4f * kRodBaseHeight};
    return o;
}

// `ends` must be at least 2: the spacing divides by ends - 1, and a single end would get 0/0 as
// its x.
Rope& BuildRopeTemplate(Scene& scene, GameObject& templates, const std::string& name, int ends,
                        float restLength, glm::vec4 color) {
    using namespace layout;
    GameObject& root = scene.CreateObject(name, &templates);
    Rope& rope = root.AddComponent<Rope>();
    rope.MyColor = color;
    GameObject& body = scene.CreateObject("Body", &root);
    RopeActor& actor = body.AddComponent<RopeActor>();
    RopeResizer& resizer = body.AddComponent<RopeResizer>();
    // Exactly two ends take the two-end limit; any other count takes the multi-end one.
    resizer.MaxRopeLength = ends == 2 ? RopeContactManager::kTwoEndLimit : RopeContactManager::kMultiEndLimit;
    actor.blueprint.thickness = kRopeRadius;
    actor.blueprint.resolution = 1.0f;
    actor.blueprint.restLength = restLength;
    // The ends cover only half the rest length, so the rope starts with slack. With restLength 4
    // and three ends, span is 2 and x comes out as -1, 0 and 1.
    const float span = restLength * 0.5f;
    for (int i = 0; i < ends; ++i) {
        const float x = -0.5f * span + span * float(i) / float(ends - 1);
        // Raised by one radius so the tube's underside lies at y = 0. The end object below gets
        // the same coordinates, so handle and control point start together.
        actor.blueprint.path.push_back({x, kRopeRadius, 0.0f});
        GameObject& end = scene.CreateObject("End" + std::to_string(i), &root);
        end.transform().localPosition = {x, kRopeRadius, 0.0f};
        rope.Handles.emplace_back(&end);
        tu::MeshRenderer& collar = Mesh(scene, "Normal", end, tu::MeshKind::Collar, color);
        collar.gameObject().transform().localScale = glm::vec3(kCollarScale);
        // Each end carries both collars; the chained one starts hidden and keeps its own grey
        // whatever the rope's colour.
        tu::MeshRenderer& chain = Mesh(scene, "Locked", end, tu::MeshKind::ChainCollar, look::Hex(0xb8bcc6));
        chain.gameObject().transform().localScale = glm::vec3(kCollarScale);
        chain.gameObject().SetActive(false);
        // A tap on a chained end is refused with a quick sideways shake of the chain.
        tu::Animator& shake = chain.gameObject().AddComponent<tu::Animator>();
        // Idle has no tracks, so the chain stays still until the shake is played.
        shake.AddState("Idle");
        shake.defaultState = "Idle";
        // The swings shrink from 0.03 to 0.01 and finish at zero, leaving the chain where it began
        // after 0.32 seconds.
        shake.AddState("LockedHandleFailAnim")
            .AddTrack("", tu::AnimatedProperty::LocalPosition,
                      {{0.0, glm::vec3(0.0f)},
                       {0.05, glm::vec3(0.03f, 0.0f, 0.0f), tu::Ease::OutSine},
                       {0.12, glm::vec3(-0.03f, 0.0f, 0.0f), tu::Ease::InOutSine},
                       {0.19, glm::vec3(0.02f, 0.0f, 0.0f), tu::Ease::InOutSine},
                       {0.26, glm::vec3(-0.01f, 0.0f, 0.0f), tu::Ease::InOutSine},
                       {0.32, glm::vec3(0.0f), tu::Ease::InSine}});
        rope.NormalHandles.emplace_back(&collar.gameObject());
        rope.LockedHandles.emplace_back(&chain.gameObject());
        resizer.Handles.emplace_back(&collar.gameObject());
        // The end's index serves as its control point index because the loop adds exactly one path
        // point per end. The actor is attached to the end object itself, while the resizer gets
        // the collar under it.
        actor.attachmentControlPoints.push_back(i);
        actor.attachedHandles.emplace_back(&end);
        rope.HandleInitialPosses.push_back(end.transform().localPosition);
        rope.HandleInitialRots.push_back({0.0f, 0.0f, 0.0f});
    }
    // Both looks of the rope sit on the body, with the tube enabled and the chain disabled;
    // enabling one without disabling the other would draw the two over each other.
    tu::RopeRenderer& tube = body.AddComponent<tu::RopeRenderer>();
    tube.style = tu::RopeRenderer::Style::Tube;
    tube.thickness = 2 * kRopeRadius;
    tube.material.shading = tu::Material::Shading::Rope;
    tube.material.color = color;
    tu::RopeRenderer& chain = body.AddComponent<tu::RopeRenderer>();
    chain.style = tu::RopeRenderer::Style::Chain;
    chain.thickness = 2 * kRopeRadius;
    chain.material.shading = tu::Material::Shading::Chain;
    chain.material.color = color;
    chain.SetEnabled(false);
    rope.Actor = &actor;
    rope.mRopeResizer = &resizer;
    rope.mExtrudedRenderer = &tube;
    rope.mMeshRenderer = &tube;
    rope.mChainRenderer = &chain;
    rope.myRopeMaterial = tube.material;
    return rope;
}

// The colour goes in as the start colour. The rod's confetti is not built here: it is a child of
// the rod and has no EffectAutoDestruct.
GameObject& BuildEffectTemplate(Scene& scene, GameObject& templates, const std::string& name,
                                tu::ParticleEffect::Kind kind, glm::vec4 color, float duration) {
    GameObject& o = scene.CreateObject(name, &templates);
    tu::ParticleEffect& fx = o.AddComponent<tu::ParticleEffect>();
    fx.kind = kind;
    fx.startColor = color;
    fx.duration = duration;
    o.AddComponent<EffectAutoDestruct>();
    return o;
}
