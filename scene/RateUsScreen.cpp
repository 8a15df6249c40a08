/*
 * Builds the star prompt as a hidden modal card and wires its taps to the rateus component placed
 * on the modal's root. Each star is a faint button with a lit image over it; the lit images go to
 * the component in order, and a tap passes it a rating from 1 to 5. The submit button calls the
 * same component, and the caller gets it back through the reference parameter.
 */
#include "scene/RateUsScreen.h"

#include <string>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "scene/Widgets.h"
#include "services/rateus.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

GameObject& BuildRateUs(Scene& scene, GameObject& canvas, rateus*& prompt) {
    using namespace look;
    constexpr glm::vec2 kCard{900, 820};
    constexpr float kStar = 140.0f, kGap = 12.0f;
    GameObject* card = nullptr;
    GameObject& root = ModalCard(scene, canvas, "RateUsPanel", kCard, card);
    // One line in every language: the question is long for a headline.
    Headline(scene, *card, "ENJOYING THE GAME?", kInk).fontSize = kHeading * 0.8f;
    tu::Text& ask =
        Label(scene, "Question", *card, "Tap a star to rate it", kBody, kInkSoft, tu::FontStyle::Normal);
    Place(ask.gameObject(), {0.5f, 1.0f}, {0, -260}, {kCard.x - 100, 90});

    rateus& r = root.AddComponent<rateus>();
    GameObject& row = ui::CreateRect(scene, "Stars", *card, {5 * kStar + 4 * kGap, kStar}).gameObject();
    Place(row, {0.5f, 1.0f}, {0, -420}, {5 * kStar + 4 * kGap, kStar});
    for (int i = 0; i < 5; ++i) {
        tu::Button& b = ui::CreateButton(scene, "Star" + std::to_string(i + 1), row, {kStar, kStar}, "");
        tu::Image& empty = *b.gameObject().GetComponent<tu::Image>();
        empty.sprite = "star";
        empty.color = Ui(0x2b2d42, 0.18f);  // an unlit star: the same shape, faint
        // Star centres start half a star in and step by 152: 70, 222, 374, 526, 678, so the last
        // one ends at 748, the row's full width.
        Place(b.gameObject(), {0.0f, 0.5f}, {kStar * 0.5f + float(i) * (kStar + kGap), 0}, {kStar, kStar});
        tu::Image& lit = ui::CreateImage(scene, "Filled", b.gameObject(), {kStar, kStar}, kWhite, "star");
        // Taps must reach the button underneath rather than this image.
        lit.raycastTarget = false;
        r.stars.emplace_back(&lit.gameObject());
        b.onClick.AddListener([&r, i] { r.FillStar(i + 1); });
    }
    tu::Button& submit = ActionButton(scene, "RateUsSubmit", *card, {460, 150}, "SUBMIT", kGreen);
    Place(submit.gameObject(), {0.5f, 0.0f}, {0, 130}, {460, 150});
    submit.onClick.AddListener([&r] { r.ButtonClick(); });
    r.button = &submit;
    prompt = &r;
    root.SetActive(false);
    return root;
}
