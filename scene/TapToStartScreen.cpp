#include "scene/TapToStartScreen.h"

#include "game/TapToStartState.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "scene/Bob.h"
#include "scene/ButtonColumn.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

void BuildTapToStart(Scene& scene, GameObject& parent, TapToStartState& tap) {
    using namespace look;
    GameObject& screen = StretchedRect(scene, "TapToStartScreen", parent);
    screen.AddComponent<tu::CanvasGroup>();
    tu::Button& tapArea = ui::CreateButton(scene, "TapToStartButton", screen, {100, 100});
    Rect(tapArea.gameObject()).Stretch();
    tapArea.gameObject().GetComponent<tu::Image>()->color = glm::vec4(1, 1, 1, 0);
    tapArea.onClick.AddListener([&tap] { tap.TapToStart(); });
    // The name in ink over the pale sky, above the level waiting below.
    tu::Text& title = Label(scene, "Title", screen, "TWISTUP 3D", kTitle, kInk);
    Place(title.gameObject(), {0.5f, 1.0f}, {0, -480}, {1000, 160});
    // The prompt on a chip of its own, so it reads over ropes and floor alike; the hand bobs above it.
    GameObject& promptGroup = StretchedRect(scene, "PromptGroup", screen);
    tu::Image& prompt = Panel(scene, "Prompt", promptGroup, {620, 130}, kHudChipSolid);
    prompt.sprite = "pill";
    prompt.raycastTarget = false;
    Place(prompt.gameObject(), {0.5f, 0.0f}, {0, 250}, {620, 130});
    tu::Text& caption = Label(scene, "TapToStartText", prompt.gameObject(), "TAP TO START", kHeading, kWhite);
    Place(caption.gameObject(), {0.5f, 0.5f}, {0, 0}, {600, 110});
    tu::Image& hand = ui::CreateImage(scene, "Hand", promptGroup, {170, 170}, kWhite, "hand");
    hand.raycastTarget = false;
    Place(hand.gameObject(), {0.5f, 0.0f}, {40, 420}, {170, 170});
    hand.gameObject().AddComponent<Bob>().offset = {0.0f, 36.0f};
    tu::Text& indicator = Label(scene, "ChallengeIndicatorText", screen, "", kCaption, kGold);
    Place(indicator.gameObject(), {0.5f, 0.0f}, {0, 190}, {900, 70});
    tap.ChallengeIndicatorText = &indicator;
    tap.TapToStartPrompt = &promptGroup;
    // The round buttons up the left edge (challenges, then the calendar's), over the tap area.
    GameObject& row = ui::CreateRect(scene, "ButtonRow", screen).gameObject();
    Place(row, {0.0f, 0.0f}, {110, 470 - kMinTap / 2}, {kMinTap, 3 * kMinTap}, {0.5f, 0.0f});
    row.AddComponent<ButtonColumn>();
    tap.ButtonRow = &row;

    // In: the menu fades up with the title settling. Out ("Main_OUT", on the tap): the title swells
    // away as the menu fades, while the level it was covering starts. Both on real time.
    tu::Animator& animator = screen.AddComponent<tu::Animator>();
    animator.unscaledTime = true;
    auto fade = [](tu::GameObject& o) -> tu::AnimationSetter {
        tu::CanvasGroup* g = o.GetComponent<tu::CanvasGroup>();
        if (!g) return {};
        return [g](const glm::vec4& v) { g->alpha = v.x; };
    };
    // Once tapped, the menu takes no more taps while it fades.
    auto takesTaps = [](tu::GameObject& o) -> tu::AnimationSetter {
        tu::CanvasGroup* g = o.GetComponent<tu::CanvasGroup>();
        if (!g) return {};
        return [g](const glm::vec4& v) { g->blocksRaycasts = v.x > 0.5f; };
    };
    tu::AnimatorState& in = animator.AddState("Main_IN");
    in.AddCustomTrack("", takesTaps, {{0.0, 1.0f}});
    in.AddCustomTrack("", fade, {{0.0, 0.0f}, {0.25, 1.0f, tu::Ease::OutQuad}});
    in.AddTrack("Title", tu::AnimatedProperty::LocalScale,
                {{0.0, glm::vec3(0.9f)}, {0.3, glm::vec3(1.0f), tu::Ease::OutBack}});
    tu::AnimatorState& out = animator.AddState("Main_OUT");
    out.AddCustomTrack("", takesTaps, {{0.0, 0.0f}});
    out.AddCustomTrack("", fade, {{0.0, 1.0f}, {0.35, 0.0f, tu::Ease::InQuad}});
    out.AddTrack("Title", tu::AnimatedProperty::LocalScale,
                 {{0.0, glm::vec3(1.0f)}, {0.35, glm::vec3(1.3f), tu::Ease::InQuad}});
    animator.defaultState = "Main_IN";
    tap.Animator = &animator;
    screen.SetActive(false);
}
