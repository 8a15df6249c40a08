/*
 * Builds a dialog in the look of a phone's alert and ties its two buttons to a tracking prompt
 * view. BuildSystemAlert makes the card alone, with texts, hairlines and buttons but no click
 * listeners, and returns pointers and measurements for its caller to use. BuildTrackingPrompt puts
 * that card on a dimmed backdrop, renames the buttons, hands them to the view and forwards their
 * clicks to it. The backdrop starts hidden.
 */
#include "scene/TrackingPromptScreen.h"

#include "platform/core/Scene.h"
#include "platform/tracking/TrackingPromptView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

namespace {

// A phone's alert: frosted pale grey, compact type, hairlines between the stacked buttons, blue captions.
const glm::vec4 kAlertFace = look::Ui(0xf4f4f7, 0.98f);
const glm::vec4 kHairline = look::Ui(0x3c3c43, 0.22f);
const glm::vec4 kAlertBlue = look::Ui(0x0a7aff);
const glm::vec4 kAlertInk = look::Ui(0x111114);
constexpr float kWidth = 780.0f;
constexpr float kRow = 136.0f;

tu::Button& AlertButton(Scene& scene, GameObject& card, const char* name, const char* caption, float y,
                        bool bold) {
    tu::Button& b = ui::CreateButton(scene, name, card, {kWidth, kRow}, caption);
    // Fully transparent, so the card's face shows through and the caption and hairlines alone mark
    // out the button.
    b.gameObject().GetComponent<tu::Image>()->color = glm::vec4(1, 1, 1, 0);
    if (GameObject* t = b.gameObject().Find("Text")) {
        tu::Text* text = t->GetComponent<tu::Text>();
        text->color = kAlertBlue;
        text->fontSize = 46.0f;
        text->fontStyle = bold ? tu::FontStyle::Bold : tu::FontStyle::Normal;
        // The caption lies over its button; it takes no raycasts, so a tap on the words lands on
        // the button.
        text->raycastTarget = false;
        text->wrap = false;
    }
    Place(b.gameObject(), {0.5f, 0.0f}, {0, y}, {kWidth, kRow}, {0.5f, 0.5f});
    return b;
}

}  // namespace

SystemAlert BuildSystemAlert(Scene& scene, GameObject& parent,
                             const std::function<void(const SystemAlert&)>& beforeButtons) {
    SystemAlert a;
    // Room for a long translation of the question (Russian, German) at a size still read at a glance.
    const float textHeight = 470.0f;
    // 470 for the texts plus two rows of 136 gives a card 742 high.
    a.size = {kWidth, textHeight + 2 * kRow};
    a.rowSize = {kWidth, kRow};
    tu::Image& card = ui::CreateImage(scene, "Alert", parent, a.size, kAlertFace, "card");
    Place(card.gameObject(), {0.5f, 0.5f}, {0, 40}, a.size);
    a.card = &card.gameObject();

    tu::Text& title =
        Label(scene, "AlertTitle", card.gameObject(),
              "Allow \u201cTwistUp 3D\u201d to track your activity across other companies' apps "
              "and websites?",
              44.0f, kAlertInk);
    Place(title.gameObject(), {0.5f, 1.0f}, {0, -160}, {kWidth - 100, 240});
    tu::Text& body = Label(scene, "AlertMessage", card.gameObject(),
                           "Your data will be used to show you ads that fit what you like.", 37.0f, kAlertInk,
                           tu::FontStyle::Normal);
    Place(body.gameObject(), {0.5f, 1.0f}, {0, -375}, {kWidth - 100, 150});

    // Measured from the card's centre, while the buttons below are placed from its bottom edge.
    // With a height of 742, deny is at -371 + 204 = -167 and allow at -371 + 68 = -303, the same
    // spots as 204 and 68 from the bottom. Change both together.
    a.denyCentre = {0, -a.size.y * 0.5f + kRow * 1.5f};
    a.allowCentre = {0, -a.size.y * 0.5f + kRow * 0.5f};
    // The callback can use the card, the sizes and the two centres, but `deny` and `allow` are
    // still null here.
    if (beforeButtons) beforeButtons(a);
    // The lines sit on the top edges of the two rows, at 272 and 136 from the bottom: one parts
    // the texts from deny, the other deny from allow.
    for (float y : {2 * kRow, kRow}) {
        tu::Image& line = ui::CreateImage(scene, "Hairline", card.gameObject(), {kWidth, 3}, kHairline);
        line.raycastTarget = false;
        Place(line.gameObject(), {0.5f, 0.0f}, {0, y}, {kWidth, 3});
    }
    a.deny = &AlertButton(scene, card.gameObject(), "AlertDeny", "Ask App Not to Track", kRow * 1.5f, false);
    a.allow = &AlertButton(scene, card.gameObject(), "AlertAllow", "Allow", kRow * 0.5f, true);
    return a;
}

tu::tracking::TrackingPromptView& BuildTrackingPrompt(Scene& scene, GameObject& canvas) {
    // An always-active holder follows the request; the dialog under it shows only while one waits.
    GameObject& holder = StretchedRect(scene, "TrackingPromptHolder", canvas);
    auto& view = holder.AddComponent<tu::tracking::TrackingPromptView>();
    tu::Image& dim = ui::CreateImage(scene, "TrackingPrompt", holder, {100, 100}, look::Ui(0x000000, 0.42f));
    // Stretching replaces the nominal 100 by 100 size, so the dimming fills the holder.
    Rect(dim.gameObject()).Stretch();
    SystemAlert a = BuildSystemAlert(scene, dim.gameObject());
    a.allow->gameObject().name = "TrackingAllow";
    a.deny->gameObject().name = "TrackingDeny";
    view.content = &dim.gameObject();
    view.allowButton = a.allow;
    view.denyButton = a.deny;
    a.allow->onClick.AddListener([&view] { view.OnAllow(); });
    a.deny->onClick.AddListener([&view] { view.OnDeny(); });
    dim.gameObject().SetActive(false);
    return view;
}
