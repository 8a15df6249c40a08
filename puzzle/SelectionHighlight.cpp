#include "puzzle/SelectionHighlight.h"

#include <algorithm>

#include "platform/graphics/Renderers.h"
#include "puzzle/ColorAid.h"
#include "puzzle/PlayContext.h"
#include "puzzle/Rod.h"

namespace {

void Light(tu::MeshRenderer& r, float outline, glm::vec4 outlineColor, glm::vec4 glow) {
    r.material.SetFloat("_Outline", outline);
    r.material.SetColor("_OutlineColor", outlineColor);
    r.material.SetColor("_EmissionColor", glow);
}

void Unlight(tu::MeshRenderer& r) {
    // Writes fixed values, no outline and black emission, instead of restoring saved ones, so a
    // renderer with a glow of its own would lose it.
    r.material.SetFloat("_Outline", 0.0f);
    r.material.SetColor("_EmissionColor", glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace

void SelectionHighlight::LateUpdate() {
    PlayContext c;
    const MoveData* move = c.controller ? c.controller->MoveData.get() : nullptr;
    tu::GameObject* state = c.machine ? c.machine->currentState() : nullptr;
    // In the air: lifted and not yet written into a slot, while a play state waits for its target.
    const bool aiming =
        state && (state == c.machine->SelectState.get() || state == c.machine->HoldState.get() ||
                  state == c.machine->TargetingState.get());
    tu::GameObject* end = move && !move->IsSwiched() && aiming ? move->End() : nullptr;
    tu::MeshRenderer* collar = nullptr;
    if (end)
        if (tu::GameObject* normal = end->Find("Normal")) collar = normal->GetComponent<tu::MeshRenderer>();
    if (!collar) {
        Clear();
        return;
    }
    if (mEnd.get() != collar) {
        Clear();
        mEnd = collar;
        Light(*collar, EndOutline, EndOutlineColor, EndGlow);
    }
    // The rods with room, other than the one the end came from (going home is always allowed).
    std::vector<tu::MeshRenderer*> want;
    if (c.levels)
        for (const auto& rod : c.levels->Rods) {
            if (!rod || !rod->MeshRenderer) continue;
            bool home = false;
            for (const Path& p : rod->Paths) home = home || &p == move->SelectedPath();
            Path* empty = nullptr;
            if (!home && rod->GetEmptyPath(empty)) want.push_back(rod->MeshRenderer.get());
        }
    for (auto& r : mRods)
        if (r && std::find(want.begin(), want.end(), r.get()) == want.end()) Unlight(*r);
    std::erase_if(mRods, [&](const tu::Ref<tu::MeshRenderer>& r) {
        return !r || std::find(want.begin(), want.end(), r.get()) == want.end();
    });
    for (tu::MeshRenderer* r : want)
        if (std::none_of(mRods.begin(), mRods.end(), [&](const auto& m) { return m.get() == r; })) {
            // The warm rim is a hue; with the aid on the rods that take the end get a wide one that
            // stands out from the floor by lightness.
            if (ColorAid::IsOn())
                Light(*r, ColorAid::kTargetRimPx, ColorAid::Rim(scene()), RodGlow);
            else
                Light(*r, RodOutline, RodOutlineColor, RodGlow);
            mRods.emplace_back(r);
        }
}

void SelectionHighlight::OnDisable() {
    // LateUpdate no longer runs once disabled, so the lights must go out here.
    Clear();
}

void SelectionHighlight::Clear() {
    if (mEnd) Unlight(*mEnd);
    mEnd = nullptr;
    for (auto& r : mRods)
        if (r) Unlight(*r);
    mRods.clear();
}
