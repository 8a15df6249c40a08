/*
 * Builds the failure card under the state's object and routes its one button to the fail state; no
 * pointer to the card is returned or stored.
 */
#include "scene/LevelFailedScreen.h"

#include "game/RemoteFailState.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

void BuildLevelFailed(Scene& scene, GameObject& state, RemoteFailState& failed) {
    using namespace look;
    GameObject* card = nullptr;
    // Sets card, so it has to run before the pieces below are parented to it.
    ModalCard(scene, state, "LevelFailedScreen", {900, 820}, card);
    Headline(scene, *card, "LEVEL FAILED", kRed);
    tu::Image& icon = ui::CreateImage(scene, "Icon", *card, {150, 150}, kWhite, "restart");
    icon.raycastTarget = false;
    Place(icon.gameObject(), {0.5f, 1.0f}, {0, -290}, {150, 150});
    tu::Text& body =
        Label(scene, "Body", *card, "Out of moves. Try again!", kBody, kInkSoft, tu::FontStyle::Normal);
    Place(body.gameObject(), {0.5f, 1.0f}, {0, -440}, {800, 90});
    tu::Button& retry = ActionButton(scene, "RetryButton", *card, {600, 160}, "RETRY", kGreen);
    Place(retry.gameObject(), {0.5f, 0.0f}, {0, 150}, {600, 160});
    // The listener keeps a reference, not a copy, so the fail state must live as long as this
    // button can be tapped.
    retry.onClick.AddListener([&failed] { failed.Retry(); });
}
