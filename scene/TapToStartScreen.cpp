#include "scene/TapToStartScreen.h"

#include "game/TapToStartState.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "scene/Bob.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

void BuildTapToStart(Scene& scene, GameObject& state, TapToStartState& tap) {
    using namespace look;
    GameObject& screen = StretchedRect(scene, "TapToStartScreen", state);
    tu::Button& tapArea = ui::CreateButton(scene, "TapToStartButton", screen, {100, 100});
    Rect(tapArea.gameObject()).Stretch();
    tapArea.gameObject().GetComponent<tu::Image>()->color = glm::vec4(1, 1, 1, 0);
    tapArea.onClick.AddListener([&tap] { tap.TapToStart(); });
    // The name in ink over the pale sky, above the level waiting below.
    tu::Text& title = Label(scene, "Title", screen, "TWISTUP 3D", kTitle, kInk);
    Place(title.gameObject(), {0.5f, 1.0f}, {0, -480}, {1000, 160});
    // The prompt on a chip of its own, so it reads over ropes and floor alike; the hand bobs above it.
    tu::Image& prompt = Panel(scene, "Prompt", screen, {620, 130}, kHudChipSolid);
    prompt.sprite = "pill";
    prompt.raycastTarget = false;
    Place(prompt.gameObject(), {0.5f, 0.0f}, {0, 250}, {620, 130});
    tu::Text& caption = Label(scene, "TapToStartText", prompt.gameObject(), "TAP TO START", kHeading, kWhite);
    Place(caption.gameObject(), {0.5f, 0.5f}, {0, 0}, {600, 110});
    tu::Image& hand = ui::CreateImage(scene, "Hand", screen, {170, 170}, kWhite, "hand");
    hand.raycastTarget = false;
    Place(hand.gameObject(), {0.5f, 0.0f}, {40, 420}, {170, 170});
    hand.gameObject().AddComponent<Bob>().offset = {0.0f, 36.0f};
    tu::Text& indicator = Label(scene, "ChallengeIndicatorText", screen, "", kCaption, kGold);
    Place(indicator.gameObject(), {0.5f, 0.0f}, {0, 190}, {900, 70});
    tap.ChallengeIndicatorText = &indicator;
}
