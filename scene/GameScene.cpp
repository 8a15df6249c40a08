#include "scene/GameScene.h"

#include <string>

#include "economy/PlayerPreferences.h"
#include "game/CameraManager.h"
#include "game/CountDown.h"
#include "game/EnvironmentManager.h"
#include "game/GameManager.h"
#include "game/GameOverState.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "game/RemoteFailState.h"
#include "game/SecondChancePanel.h"
#include "game/StartState.h"
#include "game/TapToStartState.h"
#include "game/ThemeManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipBank.h"
#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/graphics/EnvironmentLook.h"
#include "platform/graphics/Renderers.h"
#include "platform/localization/Localization.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiLayer.h"
#include "puzzle/EffectAutoDestruct.h"
#include "puzzle/EffectManager.h"
#include "puzzle/GameModeManager.h"
#include "puzzle/HoldState.h"
#include "puzzle/InputManager.h"
#include "puzzle/MoveCountPanel.h"
#include "puzzle/PlacingState.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeActor.h"
#include "puzzle/RopeContactManager.h"
#include "puzzle/RopeController.h"
#include "puzzle/RopeResizer.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/SelectState.h"
#include "puzzle/SolverCollider.h"
#include "puzzle/SoundManager.h"
#include "puzzle/TargetingState.h"
#include "puzzle/TimeCountdownPanel.h"
#include "puzzle/VibrationsManager.h"
#include "scene/BarTint.h"
#include "scene/Bob.h"
#include "scene/PopIn.h"
#include "scene/SceneLayout.h"
#include "scene/SceneLook.h"

namespace {

using tu::GameObject;
using tu::Scene;
namespace ui = tu::ui;

// ---------------------------------------------------------------------------------------------
// Widgets

tu::RectTransform& Rect(GameObject& o) {
    return *o.GetComponent<tu::RectTransform>();
}

// Places a widget by its anchor point on the parent (0..1 each way) and an offset in canvas units.
void Place(GameObject& o, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
           glm::vec2 pivot = {0.5f, 0.5f}) {
    tu::RectTransform& r = Rect(o);
    r.SetAnchors(anchor, anchor);
    r.pivot = pivot;
    r.sizeDelta = size;
    r.SetAnchoredPosition(offset);
}

GameObject& StretchedRect(Scene& scene, const std::string& name, GameObject& parent) {
    tu::RectTransform& r = ui::CreateRect(scene, name, parent);
    r.Stretch();
    return r.gameObject();
}

tu::Text& Label(Scene& scene, const std::string& name, GameObject& parent, const std::string& text,
                float size, glm::vec4 color, tu::FontStyle style = tu::FontStyle::Bold) {
    tu::Text& t = ui::CreateText(scene, name, parent, text, size, {900, size * 1.5f});
    t.color = color;
    t.fontStyle = style;
    t.raycastTarget = false;
    return t;
}

tu::Image& Panel(Scene& scene, const std::string& name, GameObject& parent, glm::vec2 size, glm::vec4 color) {
    tu::Image& i = ui::CreateImage(scene, name, parent, size, color, "card");
    return i;
}

// A rounded button with a bold caption; its image takes the disabled tint.
tu::Button& ActionButton(Scene& scene, const std::string& name, GameObject& parent, glm::vec2 size,
                         const std::string& caption, glm::vec4 color, float fontSize = look::kHeading) {
    tu::Button& b = ui::CreateButton(scene, name, parent, size, caption);
    if (auto* img = b.gameObject().GetComponent<tu::Image>()) {
        img->color = color;
        img->sprite = "button";
    }
    if (GameObject* t = b.gameObject().Find("Text")) {
        tu::Text* text = t->GetComponent<tu::Text>();
        text->color = look::kWhite;
        text->fontSize = fontSize;
        text->fontStyle = tu::FontStyle::Bold;
        text->raycastTarget = false;
    }
    return b;
}

// A round icon button (restart, settings, store) drawn from the emoji font.
tu::Button& IconButton(Scene& scene, const std::string& name, GameObject& parent, const std::string& icon) {
    tu::Button& b = ui::CreateButton(scene, name, parent, {look::kMinTap, look::kMinTap});
    tu::Image* img = b.gameObject().GetComponent<tu::Image>();
    img->sprite = "circle";
    img->color = look::kHudChip;
    tu::Image& glyph = ui::CreateImage(scene, "Icon", b.gameObject(), {96, 96}, look::kWhite, icon);
    glyph.raycastTarget = false;
    return b;
}

// ---------------------------------------------------------------------------------------------
// The 3D side

tu::MeshRenderer& Mesh(Scene& scene, const std::string& name, GameObject& parent, tu::MeshKind kind,
                       glm::vec4 color) {
    GameObject& o = scene.CreateObject(name, &parent);
    tu::MeshRenderer& m = o.AddComponent<tu::MeshRenderer>();
    m.mesh = kind;
    m.material.color = color;
    return m;
}

GameObject& BuildRodTemplate(Scene& scene, GameObject& templates) {
    using namespace layout;
    GameObject& o = scene.CreateObject("Rod", &templates);
    o.layer = kRodLayer;
    Rod& rod = o.AddComponent<Rod>();
    for (int i = 0; i < kRodSlots; ++i) {
        GameObject& anchor = scene.CreateObject("Anchor" + std::to_string(i), &o);
        anchor.transform().localPosition = {0.0f, 0.0f, kFirstAnchor + kAnchorStep * float(i)};
        rod.Paths.emplace_back(&anchor);
    }
    SolverCollider& collider = o.AddComponent<SolverCollider>();
    collider.a = {0.0f, 0.0f, 0.0f};
    collider.b = {0.0f, 0.0f, kRodLength};
    collider.radius = kRodRadius;
    // The rod's local +Z is up once the pool stands it upright; the stick mesh grows along its own
    // +Y, so it is turned onto +Z and sunk to the floor.
    tu::MeshRenderer& stick = Mesh(scene, "Stick", o, tu::MeshKind::Rod, look::kRodColor);
    stick.gameObject().transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    stick.gameObject().transform().localPosition = {0.0f, 0.0f, -kRodBaseHeight};
    stick.gameObject().transform().localScale = {2 * kRodRadius, kRodLength + kRodRadius + kRodBaseHeight,
                                                 2 * kRodRadius};
    rod.MeshRenderer = &stick;
    rod.Skins.emplace_back(&stick);
    // A low rounded foot grounds the rod on the floor and gives the thin stick some weight.
    tu::MeshRenderer& foot = Mesh(scene, "Foot", o, tu::MeshKind::Sphere, look::kRodFootColor);
    foot.gameObject().transform().localPosition = {0.0f, 0.0f, -kRodBaseHeight};
    foot.gameObject().transform().localScale = {4.2f * kRodRadius, 4.2f * kRodRadius, 1.4f * kRodBaseHeight};
    return o;
}

// One rope template: `ends` rope ends spread along a straight blueprint, pinned at its control points.
Rope& BuildRopeTemplate(Scene& scene, GameObject& templates, const std::string& name, int ends,
                        float restLength, glm::vec4 color) {
    using namespace layout;
    GameObject& root = scene.CreateObject(name, &templates);
    Rope& rope = root.AddComponent<Rope>();
    rope.MyColor = color;
    GameObject& body = scene.CreateObject("Body", &root);
    RopeActor& actor = body.AddComponent<RopeActor>();
    RopeResizer& resizer = body.AddComponent<RopeResizer>();
    resizer.MaxRopeLength = ends == 2 ? RopeContactManager::kTwoEndLimit : RopeContactManager::kMultiEndLimit;
    actor.blueprint.thickness = kRopeRadius;
    actor.blueprint.resolution = 1.0f;
    actor.blueprint.restLength = restLength;
    const float span = restLength * 0.5f;
    for (int i = 0; i < ends; ++i) {
        const float x = -0.5f * span + span * float(i) / float(ends - 1);
        actor.blueprint.path.push_back({x, kRopeRadius, 0.0f});
        GameObject& end = scene.CreateObject("End" + std::to_string(i), &root);
        end.transform().localPosition = {x, kRopeRadius, 0.0f};
        rope.Handles.emplace_back(&end);
        tu::MeshRenderer& collar = Mesh(scene, "Normal", end, tu::MeshKind::Collar, color);
        collar.gameObject().transform().localScale = glm::vec3(kCollarScale);
        tu::MeshRenderer& chain = Mesh(scene, "Locked", end, tu::MeshKind::ChainCollar, look::Hex(0xb8bcc6));
        chain.gameObject().transform().localScale = glm::vec3(kCollarScale);
        chain.gameObject().SetActive(false);
        rope.NormalHandles.emplace_back(&collar.gameObject());
        rope.LockedHandles.emplace_back(&chain.gameObject());
        resizer.Handles.emplace_back(&collar.gameObject());
        actor.attachmentControlPoints.push_back(i);
        actor.attachedHandles.emplace_back(&end);
        rope.HandleInitialPosses.push_back(end.transform().localPosition);
        rope.HandleInitialRots.push_back({0.0f, 0.0f, 0.0f});
    }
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
    rope.mActor = &actor;
    rope.mRopeResizer = &resizer;
    rope.mExtrudedRenderer = &tube;
    rope.mMeshRenderer = &tube;
    rope.mChainRenderer = &chain;
    rope.myRopeMaterial = tube.material;
    return rope;
}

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

// ---------------------------------------------------------------------------------------------
// Screens

struct Hud {
    tu::Text* levelText = nullptr;
    tu::Text* coinText = nullptr;
    tu::Button* restart = nullptr;
    tu::Button* settings = nullptr;
    GameObject* store = nullptr;
    GameObject* storeBadge = nullptr;
    MoveCountPanel* moves = nullptr;
    TimeCountdownPanel* time = nullptr;
    tu::RectTransform* levelWordReverse = nullptr;
    tu::RectTransform* levelNumberReverse = nullptr;
};

// The top bar, laid out in two rows of tap-sized pieces: settings, level label and coins along the
// top; restart, the move or time chip and the store below. Everything sits on dark translucent chips
// so white text reads over any sky.
Hud BuildHud(Scene& scene, GameObject& canvas) {
    using namespace look;
    Hud h;
    GameObject& hud = StretchedRect(scene, "Hud", canvas);
    constexpr float kRow1 = -40.0f - kMinTap * 0.5f;  // centre line of the top row
    constexpr float kRow2 = kRow1 - kMinTap - 30.0f;

    // Level label: the number, with the word as its first child, centred on a chip at the top.
    tu::Image& levelChip = Panel(scene, "LevelChip", hud, {360, 120}, kHudChip);
    levelChip.sprite = "pill";
    levelChip.raycastTarget = false;
    Place(levelChip.gameObject(), {0.5f, 1.0f}, {0, kRow1}, {360, 120});
    tu::Text& number = Label(scene, "LevelText", hud, "1", kHeading, kWhite);
    Place(number.gameObject(), {0.5f, 1.0f}, {72, kRow1}, {150, 110});
    number.alignment = tu::TextAnchor::MiddleLeft;
    tu::Text& word = Label(scene, "LevelWord", number.gameObject(), "LEVEL", kBody, kWhite);
    Place(word.gameObject(), {0.0f, 0.5f}, {-18, 0}, {240, 90}, {1.0f, 0.5f});
    word.alignment = tu::TextAnchor::MiddleRight;
    // Where word and number go for languages that put the number first.
    h.levelWordReverse = &ui::CreateRect(scene, "LevelWordReverse", hud, {240, 90});
    Place(h.levelWordReverse->gameObject(), {0.5f, 1.0f}, {-20, kRow1}, {240, 90});
    h.levelNumberReverse = &ui::CreateRect(scene, "LevelNumberReverse", hud, {180, 110});
    Place(h.levelNumberReverse->gameObject(), {0.5f, 1.0f}, {-160, kRow1}, {180, 110});
    h.levelText = &number;

    // Coin counter chip, top right.
    tu::Image& chip = Panel(scene, "Coins", hud, {270, 120}, kHudChip);
    chip.sprite = "pill";
    chip.raycastTarget = false;
    Place(chip.gameObject(), {1.0f, 1.0f}, {-40, kRow1}, {270, 120}, {1.0f, 0.5f});
    tu::Image& coinIcon = ui::CreateImage(scene, "CoinIcon", chip.gameObject(), {96, 96}, kWhite, "coin");
    coinIcon.raycastTarget = false;
    Place(coinIcon.gameObject(), {0.0f, 0.5f}, {62, 0}, {96, 96});
    tu::Text& coins = Label(scene, "CoinText", chip.gameObject(), "0", kBody, kWhite);
    Place(coins.gameObject(), {1.0f, 0.5f}, {-34, 0}, {150, 90}, {1.0f, 0.5f});
    coins.alignment = tu::TextAnchor::MiddleRight;
    h.coinText = &coins;

    // Settings top left, restart under it; the store under the coins.
    h.settings = &IconButton(scene, "SettingsButton", hud, "gear");
    Place(h.settings->gameObject(), {0.0f, 1.0f}, {40, kRow1}, {kMinTap, kMinTap}, {0.0f, 0.5f});
    h.restart = &IconButton(scene, "RestartButton", hud, "restart");
    Place(h.restart->gameObject(), {0.0f, 1.0f}, {40, kRow2}, {kMinTap, kMinTap}, {0.0f, 0.5f});
    tu::Button& store = IconButton(scene, "StoreButton", hud, "store");
    Place(store.gameObject(), {1.0f, 1.0f}, {-40, kRow2}, {kMinTap, kMinTap}, {1.0f, 0.5f});
    h.store = &store.gameObject();
    tu::Image& badge =
        ui::CreateImage(scene, "OpenStoreExclamation", store.gameObject(), {50, 50}, kRed, "circle");
    badge.raycastTarget = false;
    Place(badge.gameObject(), {1.0f, 1.0f}, {-10, -10}, {50, 50});
    badge.gameObject().SetActive(false);
    h.storeBadge = &badge.gameObject();

    // Move limit, under the level label. The panel is a frame; the counter chip inside it (MoveUI) is
    // moved down by the panel when a challenge shows its caption above it.
    constexpr glm::vec2 kChip{300, 150};
    GameObject& movePanel = ui::CreateRect(scene, "MoveCountPanel", hud, {kChip.x, 320}).gameObject();
    Place(movePanel, {0.5f, 1.0f}, {0, kRow1 - 70}, {kChip.x, 320}, {0.5f, 1.0f});
    MoveCountPanel& moves = movePanel.AddComponent<MoveCountPanel>();
    tu::Text& challenge = Label(scene, "Label", movePanel, "CHALLENGE", kCaption, kGold);
    Place(challenge.gameObject(), {0.5f, 1.0f}, {0, -90}, {kChip.x + 200, 60});
    tu::Image& moveChip = Panel(scene, "MoveUI", movePanel, kChip, kHudChip);
    moveChip.raycastTarget = false;
    Place(moveChip.gameObject(), {0.5f, 1.0f}, {0, -42.27f}, kChip, {0.5f, 1.0f});
    tu::Text& moveCount = Label(scene, "MoveCountText", moveChip.gameObject(), "0", kHeading, kGold);
    Place(moveCount.gameObject(), {0.5f, 1.0f}, {0, -58}, {kChip.x - 20, 90});
    tu::Text& moveCaption = Label(scene, "Caption", moveChip.gameObject(), "MOVES", kCaption * 0.8f, kWhite);
    Place(moveCaption.gameObject(), {0.5f, 0.0f}, {0, 30}, {kChip.x - 20, 44});
    moves.Label = &challenge.gameObject();
    moves.MoveUI = &Rect(moveChip.gameObject());
    moves.MoveCountText = &moveCount;
    movePanel.SetActive(false);
    h.moves = &moves;

    // Time limit: the clock on the same spot.
    constexpr glm::vec2 kClockChip{340, 120};
    tu::Image& timePanel = Panel(scene, "TimeCountdownPanel", hud, kClockChip, kHudChip);
    timePanel.sprite = "pill";
    timePanel.raycastTarget = false;
    Place(timePanel.gameObject(), {0.5f, 1.0f}, {0, kRow2}, kClockChip);
    TimeCountdownPanel& time = timePanel.gameObject().AddComponent<TimeCountdownPanel>();
    tu::Image& clockIcon =
        ui::CreateImage(scene, "ClockIcon", timePanel.gameObject(), {76, 76}, kWhite, "clock");
    clockIcon.raycastTarget = false;
    Place(clockIcon.gameObject(), {0.0f, 0.5f}, {66, 0}, {76, 76});
    tu::Text& clock = Label(scene, "TimeCountdownText", timePanel.gameObject(), "00:00", kHeading, kGold);
    Place(clock.gameObject(), {1.0f, 0.5f}, {-34, 0}, {210, 100}, {1.0f, 0.5f});
    clock.alignment = tu::TextAnchor::MiddleRight;
    // The count-down before a timed level, in ink above the level where the horizon is pale, so it
    // neither hides the rods nor fades into the floor.
    tu::Text& ready = Label(scene, "CountDownToStartText", hud, "", kTitle * 1.6f, kInk);
    Place(ready.gameObject(), {0.5f, 0.5f}, {0, 330}, {600, 260});
    time.TimeCountdownText = &clock;
    time.CountDownToStartText = &ready;
    timePanel.gameObject().SetActive(false);
    h.time = &time;
    return h;
}

// A dimmed full-screen backdrop with a rounded card in the middle that pops in when it shows.
GameObject& ModalCard(Scene& scene, GameObject& parent, const std::string& name, glm::vec2 cardSize,
                      GameObject*& card) {
    tu::Image& dim = ui::CreateImage(scene, name, parent, {100, 100}, look::kDim);
    Rect(dim.gameObject()).Stretch();
    tu::Image& c = Panel(scene, "Card", dim.gameObject(), cardSize, look::kPaper);
    Place(c.gameObject(), {0.5f, 0.5f}, {0, 40}, cardSize);
    c.gameObject().AddComponent<PopIn>().backdrop = &dim;
    card = &c.gameObject();
    return dim.gameObject();
}

// A card's headline, near its top.
tu::Text& Headline(Scene& scene, GameObject& card, const std::string& text, glm::vec4 color,
                   float fromTop = 120) {
    tu::Text& t = Label(scene, "Title", card, text, look::kHeadline, color);
    Place(t.gameObject(), {0.5f, 1.0f}, {0, -fromTop}, {860, 130});
    return t;
}

// The rewarded-ad mark on a button that plays an ad: a small film icon at its left end.
void AdMark(Scene& scene, tu::Button& button) {
    tu::Image& icon = ui::CreateImage(scene, "AdIcon", button.gameObject(), {72, 72}, look::kWhite, "video");
    icon.raycastTarget = false;
    Place(icon.gameObject(), {0.0f, 0.5f}, {62, 6}, {72, 72});
}

// While no rewarded ad is ready: a badge on the button's top-right corner with a turning arc and the
// seconds counting down, so a greyed button reads as "loading" rather than broken. It is the button's
// sibling, drawn after it, so the button's disabled tint does not fade it too.
GameObject& LoadingBadge(Scene& scene, tu::Button& button) {
    using namespace look;
    tu::RectTransform& b = Rect(button.gameObject());
    tu::Image& badge = ui::CreateImage(scene, "AdsCoinButtonCountDown", *button.gameObject().parent(),
                                       {100, 100}, kHudChipSolid, "circle");
    badge.raycastTarget = false;
    Place(badge.gameObject(), b.anchorMin, b.anchoredPosition() + 0.5f * b.sizeDelta - glm::vec2(16, 6),
          {100, 100});
    tu::Image& arc = ui::CreateImage(scene, "LoadingIcon", badge.gameObject(), {84, 84}, kWhite, "ring");
    arc.raycastTarget = false;
    arc.type = tu::Image::Type::Filled;
    arc.fillMethod = tu::Image::FillMethod::Radial360;
    arc.SetFillAmount(0.7f);
    Place(arc.gameObject(), {0.5f, 0.5f}, {0, 0}, {84, 84});
    tu::Text& count = Label(scene, "CountText", badge.gameObject(), "5", kCaption, kWhite);
    Place(count.gameObject(), {0.5f, 0.5f}, {0, 0}, {80, 60});
    CountDown& countDown = badge.gameObject().AddComponent<CountDown>();
    countDown.LoadingIcon = &arc.gameObject();
    countDown.CountText = &count;
    countDown.Count = 5;
    countDown.RotateSpeed = -6.0f;  // degrees a frame, clockwise
    badge.gameObject().SetActive(false);
    return badge.gameObject();
}

// A plain text button (a way out that should not compete with the main action), still finger-sized.
tu::Button& QuietButton(Scene& scene, const std::string& name, GameObject& parent,
                        const std::string& caption) {
    tu::Button& b = ui::CreateButton(scene, name, parent, {560, look::kMinTap}, caption);
    b.gameObject().GetComponent<tu::Image>()->color = glm::vec4(1, 1, 1, 0);
    if (GameObject* t = b.gameObject().Find("Text")) {
        tu::Text* text = t->GetComponent<tu::Text>();
        text->color = look::kInkSoft;
        text->fontSize = look::kBody;
        text->fontStyle = tu::FontStyle::Bold;
        text->raycastTarget = false;
    }
    return b;
}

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

GameObject& BuildLevelComplete(Scene& scene, GameObject& canvas, GameOverState& end) {
    using namespace look;
    GameObject* card = nullptr;
    GameObject& panel = ModalCard(scene, canvas, "LevelCompletedPanel", {900, 1060}, card);
    // "Tap to continue" means a tap on the card too: the card lets taps through to the continue area
    // behind it, which is only interactable in the layouts that offer it.
    card->GetComponent<tu::Image>()->raycastTarget = false;
    Headline(scene, *card, "LEVEL COMPLETE!", kGreen);
    tu::Image& star = ui::CreateImage(scene, "Star", *card, {200, 200}, kWhite, "star");
    star.raycastTarget = false;
    Place(star.gameObject(), {0.5f, 1.0f}, {0, -300}, {200, 200});

    // Progress toward the next mechanic or the gift: a trough, its fill and the number, with the gift
    // at the end of the bar so the bar says what it fills toward.
    GameObject& progress = StretchedRect(scene, "Progress", *card);
    tu::Image& outline = Panel(scene, "ProgressOutline", progress, {640, 72}, kWhite);
    outline.sprite = "bar";
    outline.raycastTarget = false;
    Place(outline.gameObject(), {0.5f, 1.0f}, {-40, -490}, {640, 72});
    tu::Image& fill = Panel(scene, "ProgressFill", outline.gameObject(), {624, 56}, kWhite);
    fill.sprite = "bar_fill";
    fill.raycastTarget = false;
    fill.type = tu::Image::Type::Filled;
    fill.fillMethod = tu::Image::FillMethod::Horizontal;
    fill.SetFillAmount(0.0f);
    Place(fill.gameObject(), {0.5f, 0.5f}, {0, 0}, {624, 56});
    BarTint& tint = progress.AddComponent<BarTint>();
    tint.trough = &outline;
    tint.fill = &fill;
    tint.troughColor = kPaperShade;
    tint.fillColor = kGold;
    tu::Text& percent = Label(scene, "ProgressText", outline.gameObject(), "0", kCaption, kInk);
    Place(percent.gameObject(), {0.5f, 0.5f}, {0, 0}, {300, 60});
    tu::Image& gift = ui::CreateImage(scene, "GiftIcon", progress, {120, 120}, kWhite, "gift");
    gift.raycastTarget = false;
    Place(gift.gameObject(), {0.5f, 1.0f}, {320, -480}, {120, 120});
    tu::Text& coming = Label(scene, "NewMechanicText", progress, "NEW MECHANIC SOON", kCaption, kInkSoft);
    Place(coming.gameObject(), {0.5f, 1.0f}, {0, -580}, {860, 60});
    tu::Text& unlocked =
        Label(scene, "NewMechanicUnlockedText", progress, "NEW MECHANIC UNLOCKED!", kCaption, kGreen);
    Place(unlocked.gameObject(), {0.5f, 1.0f}, {0, -580}, {860, 60});
    unlocked.gameObject().SetActive(false);

    // The reward: the coin and its amount, centred as a pair.
    constexpr float kCoinRow = 380.0f, kButtonRow = 205.0f, kQuietRow = 68.0f;  // from the card's bottom
    auto coinRow = [&](GameObject& parent, const std::string& name) -> tu::Text& {
        tu::Image& icon = ui::CreateImage(scene, name + "Icon", parent, {100, 100}, kWhite, "coin");
        icon.raycastTarget = false;
        Place(icon.gameObject(), {0.5f, 0.0f}, {-70, kCoinRow}, {100, 100});
        tu::Text& t = Label(scene, name, parent, "0", kTitle * 0.8f, kGoldDeep);
        Place(t.gameObject(), {0.5f, 0.0f}, {-10, kCoinRow}, {300, 120}, {0.0f, 0.5f});
        t.alignment = tu::TextAnchor::MiddleLeft;
        return t;
    };

    // Layout coinx3: the plain claim and the tripled claim side by side.
    GameObject& reward = StretchedRect(scene, "RewardContent", *card);
    tu::Text& plain = coinRow(reward, "CoinText");
    tu::Button& claim = ActionButton(scene, "CoinButton", reward, {370, 160}, "CLAIM", kBlue);
    Place(claim.gameObject(), {0.5f, 0.0f}, {-200, kButtonRow}, {370, 160});
    tu::Button& triple = ActionButton(scene, "AdsCoinButton", reward, {370, 160}, "x3", kGreen);
    Place(triple.gameObject(), {0.5f, 0.0f}, {200, kButtonRow}, {370, 160});
    AdMark(scene, triple);
    if (GameObject* t = triple.gameObject().Find("Text")) Place(*t, {0.5f, 0.5f}, {30, 22}, {260, 90});
    tu::Text& tripled = Label(scene, "AdsCoinText", triple.gameObject(), "0", kCaption, kWhite);
    Place(tripled.gameObject(), {0.5f, 0.5f}, {30, -42}, {260, 50});
    GameObject& loading = LoadingBadge(scene, triple);

    // Layout no_claimx3: the plain amount, and a tap anywhere goes on.
    GameObject& abReward = StretchedRect(scene, "ABRewardContent", *card);
    tu::Text& abPlain = coinRow(abReward, "AbCoinText");
    tu::Text& abHint = Label(scene, "Hint", abReward, "TAP TO CONTINUE", kBody, kInkSoft);
    Place(abHint.gameObject(), {0.5f, 0.0f}, {0, kButtonRow}, {860, 80});
    abReward.SetActive(false);

    // Layout getx3: the tripled claim, with a continue caption after a while.
    GameObject& ab2Reward = StretchedRect(scene, "AB2RewardContent", *card);
    tu::Text& ab2Plain = coinRow(ab2Reward, "Ab2CoinText");
    tu::Button& ab2 = ActionButton(scene, "Ab2RewardButton", ab2Reward, {600, 160}, "CLAIM x3", kGreen);
    Place(ab2.gameObject(), {0.5f, 0.0f}, {0, kButtonRow}, {600, 160});
    AdMark(scene, ab2);
    if (GameObject* t = ab2.gameObject().Find("Text")) Place(*t, {0.5f, 0.5f}, {36, 0}, {480, 110});
    tu::Text& cont = Label(scene, "ContinueText", ab2Reward, "NO THANKS", kBody, kInkSoft);
    Place(cont.gameObject(), {0.5f, 0.0f}, {0, kQuietRow}, {860, 80});
    cont.gameObject().SetActive(false);
    ab2Reward.SetActive(false);

    // A tap anywhere continues (plain claim) where the layout allows it. It lies behind the card and
    // is its own widget, so its disabled tint never fades the card.
    tu::Button& tapToContinue = ui::CreateButton(scene, "TapToContinue", panel, {100, 100});
    Rect(tapToContinue.gameObject()).Stretch();
    tapToContinue.gameObject().GetComponent<tu::Image>()->color = glm::vec4(1, 1, 1, 0);
    tapToContinue.gameObject().SetAsFirstSibling();
    tapToContinue.interactable = false;

    end.progressFillImage = &fill;
    end.progressOutlineImage = &outline;
    end.progressText = &percent;
    end.progressContent = &progress;
    end.NewMechanicText = &coming.gameObject();
    end.NewMechanicUnlockedText = &unlocked.gameObject();
    end.rewardContent = &reward;
    end.ABRewardContent = &abReward;
    end.AB2RewardContent = &ab2Reward;
    end.coinButton = &claim;
    end.adsCoinButton = &triple;
    end.Ab2RewardButton = &ab2;
    end.adsCoinButtonCountDown = &loading;
    end.coinText = &plain;
    end.AbCoinText = &abPlain;
    end.Ab2CoinText = &ab2Plain;
    end.adsCoinText = &tripled;
    end.TapToContinue = &tapToContinue;
    end.ContinueText = &cont.gameObject();
    end.coinParent = card;
    end.KnodeSprites = {"bar", "bar_fill"};
    end.LockSprites = {"bar", "bar_fill"};
    end.MultiRingSprites = {"bar", "bar_fill"};
    end.GiftSprites = {"bar", "bar_fill"};

    claim.onClick.AddListener([&end] { end.OnClickCoinButton(); });
    tapToContinue.onClick.AddListener([&end] { end.OnClickCoinButton(); });
    triple.onClick.AddListener([&end] { end.OnClickAdsCoinButton(); });
    ab2.onClick.AddListener([&end] { end.OnClickAdsCoinButton(); });
    reward.SetActive(false);
    progress.SetActive(false);
    panel.SetActive(false);
    return panel;
}

void BuildSecondChance(Scene& scene, GameObject& state, SecondChancePanel& chance) {
    using namespace look;
    GameObject* card = nullptr;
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
    if (GameObject* t = cont.gameObject().Find("Text")) Place(*t, {0.5f, 0.5f}, {36, 0}, {520, 110});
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
    cont.onClick.AddListener([&chance] { chance.ShowRewAds(); });
    no.onClick.AddListener([&chance] { chance.Fail(); });
}

void BuildLevelFailed(Scene& scene, GameObject& state, RemoteFailState& failed) {
    using namespace look;
    GameObject* card = nullptr;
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
    retry.onClick.AddListener([&failed] { failed.Retry(); });
}

// A state object: a widget stretched over the canvas so its screens lay out from the full screen.
template <typename T>
T& StateObject(Scene& scene, GameObject& machine, const std::string& name, tu::Ref<GameObject>& slot) {
    GameObject& o = StretchedRect(scene, name, machine);
    slot = o;
    return o.AddComponent<T>();
}

void BuildEnvironments(Scene& scene, GameObject& root, EnvironmentManager& environments) {
    struct Sky {
        const char* name;
        uint32_t top, horizon, floor;
    };
    const Sky skies[] = {
        {"Meadow", 0x6ec6f0, 0xdff3fb, 0xf2e6d4},
        {"Dusk", 0x5b4b9a, 0xf5b6a6, 0xf3dccb},
        {"Mint", 0x3fb8a9, 0xd8f5ea, 0xeef3e2},
    };
    GameObject& holder = scene.CreateObject("Environments", &root);
    int row = 0;
    for (const Sky& s : skies) {
        GameObject& env = scene.CreateObject(s.name, &holder);
        tu::EnvironmentLook& lookComp = env.AddComponent<tu::EnvironmentLook>();
        lookComp.skyTop = look::Hex(s.top);
        lookComp.skyHorizon = look::Hex(s.horizon);
        lookComp.floor = look::Hex(s.floor);
        env.SetActive(false);
        CompleteEnvoriment complete;
        // The environment object stays an inactive template; the manager shows an instance of it, so
        // switching environments destroys the old instance and nothing lingers.
        EnvorimentInfo info;
        info.Object = env;
        info.instantiate = true;
        complete.Envoriments.push_back(info);
        for (uint32_t c : look::kRopeRows[row]) complete.RopeMaterials.push_back(look::Hex(c));
        environments.EnvorimentInfo.push_back(std::move(complete));
        ++row;
    }
}

}  // namespace

GameSceneRefs BuildGameScene(Scene& scene, const GameSceneOptions& options) {
    using namespace layout;
    GameSceneRefs refs;
    PlayerPreferences::SetPreferenceStore(options.store);
    if (!options.localeDir.empty()) tu::Localization::Main().LoadFolder(options.localeDir);

    // Everything is built under an inactive root and switched on at the end, so no component's hooks
    // run before every reference is in place.
    GameObject& root = scene.CreateObject("Game");
    root.SetActive(false);
    refs.root = &root;

    scene.CreateObject("Preferences", &root).AddComponent<PlayerPreferences>();

    GameObject& managers = scene.CreateObject("GameManager", &root);
    GameManager& gm = managers.AddComponent<GameManager>();
    LevelManager& levels = managers.AddComponent<LevelManager>();
    RopeController& ropeController = managers.AddComponent<RopeController>();
    InputManager& input = managers.AddComponent<InputManager>();
    RopeContactManager& contacts = managers.AddComponent<RopeContactManager>();
    GameModeManager& modes = managers.AddComponent<GameModeManager>();
    EffectManager& effects = managers.AddComponent<EffectManager>();
    VibrationsManager& haptics = managers.AddComponent<VibrationsManager>();
    SoundManager& sound = managers.AddComponent<SoundManager>();
    sound.efxSource = &scene.CreateObject("EfxSource", &managers).AddComponent<tu::AudioSource>();
    sound.chainSource = &scene.CreateObject("ChainSource", &managers).AddComponent<tu::AudioSource>();
    sound.chainUp = tu::ClipBank::Find(tu::ClipBank::kChainUp);
    sound.chainDown = tu::ClipBank::Find(tu::ClipBank::kChainDown);
    sound.failAction = tu::ClipBank::Find(tu::ClipBank::kFailAction);
    sound.chainFinish = tu::ClipBank::Find(tu::ClipBank::kChainFinish);
    sound.chainFinish2 = tu::ClipBank::Find(tu::ClipBank::kChainFinish2);
    sound.confettiBomb = tu::ClipBank::Find(tu::ClipBank::kConfettiBomb);
    EnvironmentManager& environments = managers.AddComponent<EnvironmentManager>();
    ThemeManager& theme = managers.AddComponent<ThemeManager>();
    theme.EnvironmentManager = &environments;
    refs.gameManager = &gm;
    refs.levelManager = &levels;
    refs.input = &input;

    // The level's physics: rods and ropes are built under the solver object.
    GameObject& solverObject = scene.CreateObject("Solver", &root);
    RopeSolver& solver = solverObject.AddComponent<RopeSolver>();
    GameObject& floor = scene.CreateObject("Floor", &solverObject);
    floor.layer = kFloorLayer;
    floor.AddComponent<SolverCollider>().shape = tu::physics::ColliderShape::Plane;
    contacts.Solver = &solver;
    input.Solver = &solver;
    refs.solver = &solver;

    BuildEnvironments(scene, root, environments);
    environments.EnvironmentIndex = 0;  // the first frame shows the first environment
    environments.SetEnvironment = true;

    // Camera rig and its viewpoints.
    GameObject& rig = scene.CreateObject("CameraRig", &root);
    CameraManager& cameraManager = rig.AddComponent<CameraManager>();
    cameraManager.horizontalFoV = kHorizontalFieldOfView;
    // The camera sits on the rig itself: the manager glides the rig between viewpoints and sets the
    // field of view on the camera it finds on its own object.
    tu::Camera& camera = rig.AddComponent<tu::Camera>();
    camera.nearClipPlane = 0.05f;
    camera.farClipPlane = 50.0f;
    input.MainCamera = &camera;
    refs.camera = &camera;
    auto viewpoint = [&](const char* name, glm::vec3 position, glm::vec3 target) -> GameObject& {
        GameObject& p = scene.CreateObject(name, &root);
        p.transform().SetPosition(position);
        p.transform().LookAt(target);
        return p;
    };
    cameraManager.NormalPoint = viewpoint("NormalPoint", kCameraGameplay, kCameraTarget);
    cameraManager.TapToStartPoint = viewpoint("TapToStartPoint", kCameraTapToStart, kCameraTapToStartTarget);
    cameraManager.StoreRopePoint = viewpoint("StoreRopePoint", kCameraStore, kCameraStoreTarget);
    cameraManager.StoreEnvironmentPoint =
        viewpoint("StoreEnvironmentPoint", kCameraStore, kCameraStoreTarget);
    rig.transform().SetPosition(kCameraGameplay);
    rig.transform().LookAt(kCameraTarget);

    // Templates wait under an inactive holder; copies come to life where they are placed.
    GameObject& templates = scene.CreateObject("Templates", &root);
    templates.SetActive(false);
    levels.mRodTemplate = BuildRodTemplate(scene, templates);
    for (int i = 0; i < kRopeTemplateCount; ++i) {
        glm::vec4 color = look::Hex(look::kRopeRows[0][i % 9]);
        levels.RopeTemplates.emplace_back(
            &BuildRopeTemplate(scene, templates, "Rope" + std::to_string(i), 2, kTwoEndRestLength, color));
        levels.MultiHandledRopeTemplates.emplace_back(&BuildRopeTemplate(
            scene, templates, "MultiRope" + std::to_string(i), kMultiEnds, kMultiEndRestLength, color));
    }
    effects.mPufEffect = BuildEffectTemplate(scene, templates, "PufEffect", tu::ParticleEffect::Kind::Puff,
                                             look::kWhite, 1.0f);
    effects.mLockExplosion = BuildEffectTemplate(scene, templates, "LockExplosion",
                                                 tu::ParticleEffect::Kind::LockExplosion, look::kGold, 1.2f);

    // Interface.
    tu::Canvas& canvas = ui::CreateCanvas(scene, "Canvas", &root);
    refs.canvas = &canvas;
    ui::CreateEventSystem(scene).gameObject().SetParent(&root, false);
    Hud hud = BuildHud(scene, canvas.gameObject());
    levels.LevelText = hud.levelText;
    levels.LevelTextReverse = hud.levelWordReverse;
    levels.LevelNumberReverse = hud.levelNumberReverse;

    GameObject& machineObject = StretchedRect(scene, "GameplayStateMachine", canvas.gameObject());
    GameplayStateMachine& machine = machineObject.AddComponent<GameplayStateMachine>();
    refs.stateMachine = &machine;
    TapToStartState& tapToStart =
        StateObject<TapToStartState>(scene, machineObject, "TapToStartState", machine.TapToStartState);
    StartState& start = StateObject<StartState>(scene, machineObject, "StartState", machine.StartState);
    StateObject<SelectState>(scene, machineObject, "SelectState", machine.SelectState);
    HoldState& hold = StateObject<HoldState>(scene, machineObject, "HoldState", machine.HoldState);
    hold.mSpeed = kHoldFollowSpeed;
    StateObject<TargetingState>(scene, machineObject, "TargetingState", machine.TargetingState);
    StateObject<PlacingState>(scene, machineObject, "PlacingState", machine.PlacingState);
    GameOverState& gameOver =
        StateObject<GameOverState>(scene, machineObject, "GameOverState", machine.GameOverState);
    SecondChancePanel& chance =
        StateObject<SecondChancePanel>(scene, machineObject, "SecondChanceState", machine.SecondChanceState);
    RemoteFailState& failed =
        StateObject<RemoteFailState>(scene, machineObject, "LevelFailedState", machine.LevelFailedState);
    machine.MoveCountPanel = hud.moves;
    machine.TimeCountdownPanel = hud.time;
    BuildTapToStart(scene, *machine.TapToStartState, tapToStart);
    BuildSecondChance(scene, *machine.SecondChanceState, chance);
    BuildLevelFailed(scene, *machine.LevelFailedState, failed);
    GameObject& levelComplete = BuildLevelComplete(scene, canvas.gameObject(), gameOver);

    // The controller's references.
    gm.LevelManager = &levels;
    gm.RopeController = &ropeController;
    gm.CameraManager = &cameraManager;
    gm.CollisionManager = &contacts;
    gm.InputManager = &input;
    gm.GameStateMachine = &machine;
    gm.EnvironmentManager = &environments;
    gm.EffectManager = &effects;
    gm.VibrationsManager = &haptics;
    gm.soundManager = &sound;
    gm.gameOverState = &gameOver;
    gm.GameModeManager = &modes;
    gm.TapToStartState = &tapToStart;
    gm.StartState = &start;
    gm.LevelCompletedPanel = &levelComplete;
    gm.RestartButton = hud.restart;
    gm.settingButton = hud.settings;
    gm.Solver = &solverObject;
    gm.coinText = hud.coinText;
    gm.storeButton = hud.store;
    gm.OpenStoreExclamation = hud.storeBadge;
    hud.restart->onClick.AddListener([&gm] { gm.Restart_OnClick(); });
    if (tu::Button* store = hud.store->GetComponent<tu::Button>())
        store->onClick.AddListener([&gm] { gm.StoreTapped_Ingame(); });

    levels.LoadLevelAssets(options.levelsDir);
    root.SetActive(true);
    return refs;
}
