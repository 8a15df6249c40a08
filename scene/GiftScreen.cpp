/*
 * Assembles the gift screen as a full-size dark panel under the canvas and puts the GiftController
 * that runs it on the same panel. The box and the prize are built under the templates object
 * instead, and the controller receives pointers to them along with the on-screen parts. Button
 * presses go straight to controller methods, so this code holds no state of its own. The caller
 * gets the controller through out and the panel, switched off once the wiring is done, as the
 * result.
 */
#include "scene/GiftScreen.h"

#include "economy/GiftController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

namespace {

// The wrapped box: a gift that rocks gently while it waits and bursts open (a squash, then a swell
// that fades it out) on "OpenGift".
GameObject& BuildGiftBox(Scene& scene, GameObject& templates) {
    using tu::AnimatedProperty;
    using tu::Ease;
    GameObject& box = ui::CreateRect(scene, "GiftBox", templates, {460, 460}).gameObject();
    tu::Image& image = ui::CreateImage(scene, "Box", box, {460, 460}, look::kWhite, "gift");
    image.raycastTarget = false;
    Place(image.gameObject(), {0.5f, 0.5f}, {0, 0}, {460, 460});
    tu::Animator& animator = image.gameObject().AddComponent<tu::Animator>();
    tu::AnimatorState& idle = animator.AddState("gift");
    idle.loop = true;
    // The rocking takes 1.05 s and the box then rests until 2.2 s. The first and last keys are
    // equal, so the loop restarts without a jump.
    idle.AddTrack("", AnimatedProperty::LocalEulerAngles,
                  {{0.0, glm::vec3(0, 0, 0)},
                   {0.35, glm::vec3(0, 0, 7), Ease::InOutSine},
                   {0.7, glm::vec3(0, 0, -7), Ease::InOutSine},
                   {1.05, glm::vec3(0, 0, 0), Ease::InOutSine},
                   {2.2, glm::vec3(0, 0, 0)}});
    // Ends at 2.2 s like the rotation track; different lengths would let the swell and the rocking
    // drift apart or leave a pause.
    idle.AddTrack("", AnimatedProperty::LocalScale,
                  {{0.0, glm::vec3(1.0f)},
                   {1.1, glm::vec3(1.04f), Ease::InOutSine},
                   {2.2, glm::vec3(1.0f), Ease::InOutSine}});
    tu::AnimatorState& open = animator.AddState("Open");
    // The shake is over at 1.2 s, just before the scale track starts to move at 1.3 s, so the
    // squash happens on an upright box.
    open.AddTrack("", AnimatedProperty::LocalEulerAngles,
                  {{0.0, glm::vec3(0, 0, 0)},
                   {0.2, glm::vec3(0, 0, -12)},
                   {0.4, glm::vec3(0, 0, 12)},
                   {0.6, glm::vec3(0, 0, -12)},
                   {0.8, glm::vec3(0, 0, 10)},
                   {1.0, glm::vec3(0, 0, -8)},
                   {1.2, glm::vec3(0, 0, 0)}});
    // Holds full size through the shake, flattens to 1.25 wide by 0.8 high, swells to 1.5, then
    // shrinks to nothing at 2.3 s. The box vanishes by scale alone; its object stays active and
    // its colour is untouched.
    open.AddTrack("", AnimatedProperty::LocalScale,
                  {{0.0, glm::vec3(1.0f)},
                   {1.3, glm::vec3(1.0f)},
                   {1.6, glm::vec3(1.25f, 0.8f, 1.0f), Ease::OutQuad},
                   {2.0, glm::vec3(1.5f), Ease::OutBack},
                   {2.3, glm::vec3(0.0f), Ease::InBack}});
    animator.AddTransition("OpenGift", "Open");
    animator.defaultState = "gift";
    return box;
}

}  // namespace

GameObject& BuildGiftScreen(Scene& scene, GameObject& canvas, GameObject& templates, GiftController*& out) {
    using namespace look;
    // Nearly opaque: the gift is a screen of its own over the level-end card.
    tu::Image& dim = ui::CreateImage(scene, "GiftPanel", canvas, {100, 100}, Ui(0x141a33, 0.94f));
    // Stretching replaces the 100 by 100 size given at creation.
    Rect(dim.gameObject()).Stretch();
    GameObject& panel = dim.gameObject();
    GiftController& gift = panel.AddComponent<GiftController>();
    out = &gift;

    tu::Text& title = Label(scene, "Title", panel, "YOUR GIFT", kTitle, kWhite);
    Place(title.gameObject(), {0.5f, 1.0f}, {0, -360}, {1000, 160});

    // Behind the prize: a warm glow.
    tu::Image& ray = ui::CreateImage(scene, "Ray", panel, {900, 900}, Ui(0xffd166, 0.85f), "glow");
    ray.raycastTarget = false;
    Place(ray.gameObject(), {0.5f, 0.5f}, {0, 240}, {900, 900});
    ray.gameObject().SetActive(false);

    GameObject& parent = ui::CreateRect(scene, "GiftParent", panel, {10, 10}).gameObject();
    Place(parent, {0.5f, 0.5f}, {0, 120}, {10, 10});

    // The revealed item: its icon on a white disc.
    GameObject& sprite = ui::CreateRect(scene, "GiftSprite", templates, {300, 300}).gameObject();
    tu::Image& disc = ui::CreateImage(scene, "Disc", sprite, {320, 320}, kPaper, "circle");
    disc.raycastTarget = false;
    Place(disc.gameObject(), {0.5f, 0.5f}, {0, 0}, {320, 320});
    // Child of the disc, so the two move and scale together; 230 inside 320 leaves a 45 unit rim
    // on each side.
    tu::Image& icon = ui::CreateImage(scene, "Icon", disc.gameObject(), {230, 230}, kWhite, "");
    icon.raycastTarget = false;
    Place(icon.gameObject(), {0.5f, 0.5f}, {0, 0}, {230, 230});

    tu::Text& caption = Label(scene, "UnlockedText", panel, "NEW SKIN", kHeadline, kGold);
    Place(caption.gameObject(), {0.5f, 0.5f}, {0, -170}, {900, 120});

    // This button, the tap-to-open one and the equip one share the same place and size, so no more
    // than one of them should be active at a time.
    tu::Button& open = ActionButton(scene, "GiftOpenButton", panel, {600, 170}, "OPEN", kGreen);
    Place(open.gameObject(), {0.5f, 0.0f}, {0, 420}, {600, 170});
    AdMark(scene, open);
    // The capture refers to the component itself, not to a local of this function, so the listener
    // stays valid after the return for as long as the controller exists.
    open.onClick.AddListener([&gift] { gift.ShowRewarded(); });
    tu::Button& visual = ActionButton(scene, "GiftTapToOpenButton", panel, {600, 170}, "TAP TO OPEN", kBlue);
    Place(visual.gameObject(), {0.5f, 0.0f}, {0, 420}, {600, 170});
    visual.onClick.AddListener([&gift] { gift.VisualOpen(); });
    tu::Button& equip = ActionButton(scene, "EquipAndContinueButton", panel, {600, 170}, "EQUIP", kGreen);
    Place(equip.gameObject(), {0.5f, 0.0f}, {0, 420}, {600, 170});
    equip.onClick.AddListener([&gift] { gift.EquipAndContinue(); });
    tu::Button& decline = QuietButton(scene, "LoseItButton", panel, "No thanks");
    Place(decline.gameObject(), {0.5f, 0.0f}, {0, 240}, {500, kMinTap});
    // The search includes inactive children, and the label is recoloured white to read on the dark
    // panel.
    if (tu::Text* t = decline.gameObject().GetComponentInChildren<tu::Text>(true)) t->color = kWhite;
    decline.onClick.AddListener([&gift] { gift.LoseItOnClick(); });

    gift.giftBox = &BuildGiftBox(scene, templates);
    gift.giftParent = &parent;
    gift.giftSprite = &sprite;
    gift.OpenButtonCountdown = &LoadingBadge(scene, open);
    gift.openButton = &open.gameObject();
    gift.openButtonB = &open;
    gift.VisualOpenButton = &visual.gameObject();
    gift.closeButton = &decline.gameObject();
    gift.ray = &ray.gameObject();
    gift.continueButton = &equip.gameObject();
    // Despite the field's name, this is the caption text.
    gift.unlockedImage = &caption;
    gift.RevealRise = 360.0f;
    // Added to giftParent's height of 120, this gives 240, the height at which the glow is
    // centred; a change to one of the three calls for a look at the others.
    gift.RevealRest = 120.0f;
    panel.SetActive(false);
    return panel;
}
