/*
 * Builds the second-chance offer on a modal card: a ring with a caption in it, a continue button
 * with an ad mark, and a quiet way out. The widgets are handed to the SecondChancePanel through
 * its pointers, and the two buttons call back into it, one to ShowRewAds and the other to Fail.
 */
#include "scene/SecondChanceScreen.h"

#include "game/SecondChancePanel.h"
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

void BuildSecondChance(Scene& scene, GameObject& state, SecondChancePanel& chance) {
    using namespace look;
    GameObject* card = nullptr;
    // ModalCard sets card, so it has to run before anything is parented to it.
    ModalCard(scene, state, "SecondChanceScreen", {900, 1140}, card);
    tu::Text& title = Headline(scene, *card, "SO CLOSE", kRed);
    // The ring's frame turns once over the offer; the text sits beside it, not on it, so it stays
    // upright.
    constexpr glm::vec2 kRing{430, 430};
    constexpr float kRingY = 60.0f;
    GameObject& ring = ui::CreateRect(scene, "CircleRectangle", *card, kRing).gameObject();
    Place(ring, {0.5f, 0.5f}, {0, kRingY}, kRing);
    tu::Image& trough = ui::CreateImage(scene, "CircleTrough", ring, kRing, kPaperShade, "ring");
    trough.raycastTarget = false;
    Rect(trough.gameObject()).Stretch();
    // Created after the trough so that it draws over it; the radial fill starts at the top of the
    // ring.
    tu::Image& circle = ui::CreateImage(scene, "CircleImage", ring, kRing, kGold, "ring");
    circle.raycastTarget = false;
    circle.type = tu::Image::Type::Filled;
    circle.fillMethod = tu::Image::FillMethod::Radial360;
    circle.fillOrigin = tu::Image::Radial360Top;
    Rect(circle.gameObject()).Stretch();
    tu::Text& inside = Label(scene, "CircleText", *card, "3 MOVES", kHeading, kInk);
    Place(inside.gameObject(), {0.5f, 0.5f}, {0, kRingY}, {330, 120});
    tu::Button& cont = ActionButton(scene, "ContinueButton", *card, {640, 160}, "CONTINUE", kGreen);
    Place(cont.gameObject(), {0.5f, 0.0f}, {0, 230}, {640, 160});
    AdMark(scene, cont);
    // Moved 40 right and narrowed to 512, the caption leaves 104 units free at the button's left
    // and 24 at its right.
    if (GameObject* t = cont.gameObject().Find("Text")) Place(*t, {0.5f, 0.5f}, {40, 0}, {512, 110});
    GameObject& loading = LoadingBadge(scene, cont);
    tu::Button& no = QuietButton(scene, "NoThanksButton", *card, "No thanks");
    Place(no.gameObject(), {0.5f, 0.0f}, {0, 75}, {560, kMinTap});
    chance.titleText = &title;
    chance.circleText = &inside;
    chance.continueButton = &cont;
    chance.noThanksButton = &no;
    chance.circleImage = &circle;
    chance.circleRectangle = &ring;
    chance.adsCoinButtonCountDown = &loading;
    // Both listeners hold chance by reference, so it must outlive the buttons.
    cont.onClick.AddListener([&chance] { chance.ShowRewAds(); });
    no.onClick.AddListener([&chance] { chance.Fail(); });
}
