/*
 * Gives a rope its colours and runs the two ways a move can end for it: finishing or turning back.
 * MyColor is the base colour; it is spread over the end rings, the chained look and whichever of
 * the two renderers, chain or extruded, is enabled. GetSmaller starts the finish once, while
 * Finish takes the ends out of the rods' slots and hides the object. StopControlAndGetack instead
 * flashes the rope red and sends the game states back. The flags mIsFinished and IsTurningBack
 * keep these paths apart, and Initialize clears both.
 */
#include "puzzle/Rope.h"

#include <algorithm>
#include <glm/common.hpp>

#include "game/ComboManager.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/graphics/Renderers.h"
#include "platform/log/Log.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/tween/TransformTweens.h"
#include "puzzle/ColorAid.h"
#include "puzzle/EffectManager.h"
#include "puzzle/Rod.h"
#include "puzzle/RopeController.h"
#include "puzzle/RopeResizer.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/VibrationsManager.h"

namespace {

// Step k (1..10) of a fade between the rope colour and red. Kept out of the coroutine: GCC 12
// miscompiles this vector blend inside a resumed coroutine frame at -O2.
[[gnu::noinline]] glm::vec4 FlashColor(glm::vec4 rope, int k, bool towardsRed) {
    const glm::vec4 red(1.0f, 0.0f, 0.0f, 1.0f);
    // At k = 5 a blue rope (0, 0, 1) shows (0.5, 0, 0.5) in either direction. k = 10 completes the
    // blend, so the fade back ends on the rope colour.
    const float t = float(k) * 0.1f;
    return towardsRed ? rope + (red - rope) * t : red + (rope - red) * t;
}

// Halves alpha along with the colour: (0.8, 0.4, 0.2, 1) gives (0.4, 0.2, 0.1, 0.5).
glm::vec4 Emission(glm::vec4 c) {
    return c * 0.5f;
}

void Tint(tu::MeshRenderer* r, glm::vec4 color) {
    if (r) r->material.color = color;
}

}  // namespace

// Pulls the first end's position 12% towards the world origin, height included: (1, 0.5, 0)
// becomes (0.88, 0.44, 0). Without a first end the rope's own position serves, unpulled.
glm::vec3 Rope::EffectPos() const {
    if (Handles.empty() || !Handles[0]) return transform().position();
    const glm::vec3 p = Handles[0]->transform().position();
    return p - 0.12f * p;
}

void Rope::Initialize(GameManager* gameManager, int ropeIndex, tu::GameObject* solver) {
    mGameManager = gameManager;
    RopeIndex = ropeIndex;
    mSolver = solver ? solver->GetComponent<RopeSolver>() : nullptr;
    mIsFinished = false;
    IsTurningBack = false;
    ResetHandles();
    UpdateColors(MyColor, true);
}

void Rope::ResetHandles() {
    for (size_t i = 0; i < Handles.size(); ++i) {
        if (i < NormalHandles.size() && NormalHandles[i]) NormalHandles[i]->SetActive(true);
        if (i < LockedHandles.size() && LockedHandles[i]) LockedHandles[i]->SetActive(false);
    }
}

// Poses are matched to ends by index. An end with no stored position or rotation keeps the one it
// has.
void Rope::InitializeHandles() {
    for (size_t i = 0; i < Handles.size(); ++i) {
        if (!Handles[i]) continue;
        tu::Transform& t = Handles[i]->transform();
        if (i < HandleInitialPosses.size()) t.localPosition = HandleInitialPosses[i];
        if (i < HandleInitialRots.size()) t.SetLocalEulerAngles(HandleInitialRots[i]);
    }
}

void Rope::InitializeResizers() {
    if (mRopeResizer) mRopeResizer->Initialize(mGameManager.get());
}

// With no rod, hands out the ends in list order, one per call, and the index advances only when an
// end is given. With a rod, returns this rope's end that has nothing above it: with slots 0 to 2
// full, an end in slot 1 is passed over and one in slot 2 is returned. Callers must expect null
// when no end qualifies.
tu::GameObject* Rope::NextHandle(Rod* rod) {
    if (!rod) {
        if (mLastGivenIndex + 1 < int(Handles.size())) {
            ++mLastGivenIndex;
            return Handles[size_t(mLastGivenIndex)].get();
        }
    } else {
        for (size_t i = 0; i < Handles.size(); ++i) {
            for (size_t s = 0; s < rod->Paths.size(); ++s) {
                const Path& p = rod->Paths[s];
                if (!p.IsFull() || p.Handle->RopeHandle.get() != Handles[i].get()) continue;
                // The last-slot test comes first, so the slot above is read only when it exists.
                const bool top = s + 1 == rod->Paths.size() || !rod->Paths[s + 1].IsFull();
                if (top) return Handles[i].get();
            }
        }
    }
    tu::Log::Error("Handle Error");
    return nullptr;
}

void Rope::UpdateColors(glm::vec4 color, bool inGame) {
    MyColor = color;
    if (inGame) {
        for (size_t i = 0; i < Handles.size(); ++i) {
            if (i < LockedHandles.size() && LockedHandles[i])
                Tint(LockedHandles[i]->GetComponentInChildren<tu::MeshRenderer>(true), MyColor);
            if (i < NormalHandles.size() && NormalHandles[i])
                Tint(NormalHandles[i]->GetComponentInChildren<tu::MeshRenderer>(true), MyColor);
        }
    }
    if (mExtrudedRenderer && mExtrudedRenderer->enabled() && inGame) {
        // Replaces the whole material, so colour and emission have to be written after it.
        mExtrudedRenderer->material = myRopeMaterial;
        mExtrudedRenderer->material.color = MyColor;
        mExtrudedRenderer->material.SetColor("_EmissionColor", Emission(MyColor));
    }
    SetRendererColors(MyColor, inGame);
}

// Paints without touching MyColor, which lets the flash pass temporary colours and still find its
// way back. A disabled renderer is skipped, so a skin change must enable its renderer before
// calling this.
void Rope::SetRendererColors(glm::vec4 color, bool inGame) {
    if (mChainRenderer && mChainRenderer->enabled()) {
        mChainRenderer->material.color = color;
        mChainRenderer->material.SetColor("_EmissionColor", Emission(color));
    }
    if (mExtrudedRenderer && mExtrudedRenderer->enabled() && inGame) {
        mExtrudedRenderer->material.color = color;
        mExtrudedRenderer->material.SetColor("_EmissionColor", Emission(color));
    }
    if (!inGame) return;
    ColorAid::Apply(*this);
    // The chained look's second surface (the chain) is a darker shade of the rope.
    for (const auto& locked : LockedHandles) {
        if (!locked) continue;
        auto renderers = locked->GetComponentsInChildren<tu::MeshRenderer>(true);
        // Only the colour channels are halved; alpha stays, so the chain is as opaque as the rope.
        if (renderers.size() >= 2) renderers[1]->material.color = glm::vec4(0.5f * glm::vec3(color), color.a);
    }
}

void Rope::CreateChainLinks(const std::vector<tu::Ref<tu::GameObject>>& objects, glm::vec3 linkScale,
                            bool inGame) {
    if (mExtrudedRenderer) mExtrudedRenderer->SetEnabled(false);
    if (mChainRenderer) mChainRenderer->SetEnabled(true);
    LinkTemplates = objects;
    LinkScale = linkScale;
    // The chain renderer lays the links itself; it takes the look of the first link template.
    if (mChainRenderer && !objects.empty() && objects[0])
        if (auto* link = objects[0]->GetComponentInChildren<tu::MeshRenderer>(true)) {
            // The template's material goes in first, since it would overwrite the shading and link
            // scale set below. It also brings its own colour, which the closing SetRendererColors
            // call replaces.
            mChainRenderer->material = link->material;
            mChainRenderer->material.shading = tu::Material::Shading::Chain;
            mChainRenderer->material.SetColor("_LinkScale", glm::vec4(linkScale, 0.0f));
        }
    SetRendererColors(MyColor, inGame);
}

void Rope::CreateRopeSkin(const tu::Material& material, bool inGame) {
    if (mChainRenderer) mChainRenderer->SetEnabled(false);
    if (mExtrudedRenderer) mExtrudedRenderer->SetEnabled(true);
    // Kept so that UpdateColors can put the skin back on the renderer before tinting it.
    myRopeMaterial = material;
    if (inGame && mExtrudedRenderer) mExtrudedRenderer->material = material;
    SetRendererColors(MyColor, inGame);
}

void Rope::GetSmaller() {
    if (mIsFinished || IsTurningBack) return;
    ResetHandles();
    const glm::vec3 pos = EffectPos();
    if (mGameManager && mGameManager->VibrationsManager) mGameManager->VibrationsManager->PlayPowerOff();
    // Set before LockedFinishedActions, whose search for unfinished locked ropes would otherwise
    // stop at this one and leave the unlock button showing.
    mIsFinished = true;
    LockedFinishedActions(pos);
    if (mRopeResizer) mRopeResizer->GetSmaller();
    if (mGameManager && mGameManager->ComboManager) mGameManager->ComboManager->RopeFinished();
    // The rings on the finished rod pulse once.
    for (const auto& h : Handles)
        if (h) tu::Tweens::PunchScale(h->transform(), glm::vec3(0.45f), 0.45, 1, 0.0f).SetLink(*this);
}

void Rope::ShowFinishGlow(float progress) {
    const float k = std::clamp(progress, 0.0f, 1.0f);
    // Squaring makes the glow start slowly: at progress 0.5 it is a quarter of the way to
    // near-white, while the rim below is already at half its width.
    const glm::vec4 glow = glm::mix(Emission(MyColor), glm::vec4(0.85f, 0.85f, 0.85f, 1.0f), k * k);
    for (tu::RopeRenderer* r : {mExtrudedRenderer.get(), mChainRenderer.get()})
        if (r) r->material.SetColor("_EmissionColor", glow);
    // With the aid on, a solved rope also gets a light rim: brightening alone is lost on some ropes.
    if (ColorAid::IsOn() && mExtrudedRenderer) {
        mExtrudedRenderer->material.SetFloat("_Outline", ColorAid::kFinishedRimPx * k);
        mExtrudedRenderer->material.SetColor("_OutlineColor", ColorAid::Rim(scene()));
    }
}

void Rope::LockedFinishedActions(glm::vec3 pos) {
    if (!IsLocked) return;
    if (mGameManager && mGameManager->EffectManager)
        mGameManager->EffectManager->GetLockedExplosionEffect(pos - 0.14f * pos);
    GameManager* gm = mGameManager.get();
    if (!gm || !gm->LevelManager) return;
    // One locked rope still unfinished is enough to keep the button.
    for (const auto& rope : gm->LevelManager->Ropes)
        if (rope && rope->IsLocked && !rope->IsFinished()) return;
    gm->HideUnlockButton();
}

// Clears only the end reference inside each slot's record, which is enough for Path::IsFull to
// report the slot empty.
void Rope::Finish() {
    GameManager* gm = mGameManager.get();
    if (gm && gm->LevelManager) {
        for (const tu::Ref<Rod>& rod : gm->LevelManager->Rods) {
            if (!rod) continue;
            for (Path& p : rod->Paths) {
                if (!p.Handle) continue;
                for (const auto& h : Handles)
                    if (h && p.Handle->RopeHandle.get() == h.get()) p.Handle->RopeHandle.Reset();
            }
        }
    }
    // Must follow the clearing above, so that the check finds this rope's slots empty.
    if (gm && gm->RopeController) gm->RopeController->CheckRodColors();
    if (gm && gm->EffectManager) gm->EffectManager->GetPufEffect(EffectPos(), MyColor);
    gameObject().SetActive(false);
}

void Rope::StopControlAndGetack() {
    GameManager* gm = mGameManager.get();
    if (gm && gm->VibrationsManager) gm->VibrationsManager->PlayFailure();
    // A flash still running is stopped first, or two tasks would write different colours in the
    // same step.
    if (mColorAnimationRoutine) tu::Tasks::Stop(mColorAnimationRoutine);
    mColorAnimationRoutine = tu::Tasks::Start(*this, ColorAnimation());
    if (gm) gm->TurnStatesBack();
    IsTurningBack = true;
}

// Two cycles of ten steps to red and ten back take 40 physics steps. MyColor is read afresh at
// each step, so a colour change during the flash is picked up.
tu::Task Rope::ColorAnimation() {
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int k = 1; k <= 10; ++k) {
            SetRendererColors(FlashColor(MyColor, k, true), true);
            co_await tu::NextPhysicsStep();
        }
        for (int k = 1; k <= 10; ++k) {
            SetRendererColors(FlashColor(MyColor, k, false), true);
            co_await tu::NextPhysicsStep();
        }
    }
    // Forgets the finished task, so the next turn-back does not try to stop it.
    mColorAnimationRoutine = {};
}
