#include "scene/GameScene.h"

#include <string>

#include "economy/PlayerPreferences.h"
#include "game/CameraManager.h"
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
#include "scene/SceneLayout.h"
#include "scene/SceneLook.h"

namespace {

using tu::GameObject;
using tu::Scene;
namespace ui = tu::ui;

// ---------------------------------------------------------------------------------------------
// Widgets

tu::RectTransform& Rect(GameObject& o) { return *o.GetComponent<tu::RectTransform>(); }

// Places a widget by its anchor point on the parent (0..1 each way) and an offset in canvas units.
void Place(GameObject& o, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f}) {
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

tu::Text& Label(Scene& scene, const std::string& name, GameObject& parent, const std::string& text, float size,
                glm::vec4 color, tu::FontStyle style = tu::FontStyle::Bold) {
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
    tu::MeshRenderer& stick = Mesh(scene, "Stick", o, tu::MeshKind::Rod, look::Hex(0xf7f1e8));
    stick.gameObject().transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    stick.gameObject().transform().localPosition = {0.0f, 0.0f, -kRodBaseHeight};
    stick.gameObject().transform().localScale = {2 * kRodRadius, kRodLength + kRodRadius + kRodBaseHeight,
                                                 2 * kRodRadius};
    rod.MeshRenderer = &stick;
    rod.Skins.emplace_back(&stick);
    return o;
}

// One rope template: `ends` rope ends spread along a straight blueprint, pinned at its control points.
Rope& BuildRopeTemplate(Scene& scene, GameObject& templates, const std::string& name, int ends, float restLength,
                        glm::vec4 color) {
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

Hud BuildHud(Scene& scene, GameObject& canvas) {
    Hud h;
    GameObject& hud = StretchedRect(scene, "Hud", canvas);

    // Level label: the number, with the word as its first child, centred at the top.
    tu::Text& number = Label(scene, "LevelText", hud, "1", look::kTitle, look::kWhite);
    Place(number.gameObject(), {0.5f, 1.0f}, {70, -150}, {260, 140});
    number.alignment = tu::TextAnchor::MiddleLeft;
    tu::Text& word = Label(scene, "LevelWord", number.gameObject(), "LEVEL", look::kHeading, look::kWhite);
    Place(word.gameObject(), {0.0f, 0.5f}, {-20, 0}, {360, 120}, {1.0f, 0.5f});
    word.alignment = tu::TextAnchor::MiddleRight;
    // Where word and number go for languages that put the number first.
    h.levelWordReverse = &ui::CreateRect(scene, "LevelWordReverse", hud, {360, 120});
    Place(h.levelWordReverse->gameObject(), {0.5f, 1.0f}, {-20, -150}, {360, 120});
    h.levelNumberReverse = &ui::CreateRect(scene, "LevelNumberReverse", hud, {260, 140});
    Place(h.levelNumberReverse->gameObject(), {0.5f, 1.0f}, {-200, -150}, {260, 140});
    h.levelText = &number;

    // Coin counter chip, top right.
    tu::Image& chip = Panel(scene, "Coins", hud, {300, 110}, look::kHudChip);
    chip.raycastTarget = false;
    Place(chip.gameObject(), {1.0f, 1.0f}, {-40, -60}, {300, 110}, {1.0f, 1.0f});
    tu::Image& coinIcon = ui::CreateImage(scene, "CoinIcon", chip.gameObject(), {90, 90}, look::kWhite, "coin");
    coinIcon.raycastTarget = false;
    Place(coinIcon.gameObject(), {0.0f, 0.5f}, {60, 0}, {90, 90});
    tu::Text& coins = Label(scene, "CoinText", chip.gameObject(), "0", look::kBody, look::kWhite);
    Place(coins.gameObject(), {1.0f, 0.5f}, {-24, 0}, {180, 90}, {1.0f, 0.5f});
    coins.alignment = tu::TextAnchor::MiddleRight;
    h.coinText = &coins;

    // Buttons along the top left: settings, restart; the store below the coins.
    h.settings = &IconButton(scene, "SettingsButton", hud, "gear");
    Place(h.settings->gameObject(), {0.0f, 1.0f}, {40, -40}, {look::kMinTap, look::kMinTap}, {0.0f, 1.0f});
    h.restart = &IconButton(scene, "RestartButton", hud, "restart");
    Place(h.restart->gameObject(), {0.0f, 1.0f}, {40, -200}, {look::kMinTap, look::kMinTap}, {0.0f, 1.0f});
    tu::Button& store = IconButton(scene, "StoreButton", hud, "store");
    Place(store.gameObject(), {1.0f, 1.0f}, {-40, -200}, {look::kMinTap, look::kMinTap}, {1.0f, 1.0f});
    h.store = &store.gameObject();
    tu::Image& badge = ui::CreateImage(scene, "OpenStoreExclamation", store.gameObject(), {50, 50}, look::kRed, "circle");
    badge.raycastTarget = false;
    Place(badge.gameObject(), {1.0f, 1.0f}, {-10, -10}, {50, 50});
    badge.gameObject().SetActive(false);
    h.storeBadge = &badge.gameObject();

    // Move and time panels, under the level label.
    tu::Image& movePanel = Panel(scene, "MoveCountPanel", hud, {360, 130}, look::kHudChip);
    movePanel.raycastTarget = false;
    Place(movePanel.gameObject(), {0.5f, 1.0f}, {0, -300}, {360, 130});
    MoveCountPanel& moves = movePanel.gameObject().AddComponent<MoveCountPanel>();
    tu::Text& moveCaption = Label(scene, "Label", movePanel.gameObject(), "MOVES", look::kCaption, look::kWhite);
    Place(moveCaption.gameObject(), {0.5f, 1.0f}, {0, -32}, {340, 50});
    tu::Text& moveCount = Label(scene, "MoveCountText", movePanel.gameObject(), "0", look::kHeading, look::kGold);
    Place(moveCount.gameObject(), {0.5f, 0.0f}, {0, 45}, {340, 80});
    moves.Label = &moveCaption.gameObject();
    moves.MoveUI = &Rect(movePanel.gameObject());
    moves.MoveCountText = &moveCount;
    movePanel.gameObject().SetActive(false);
    h.moves = &moves;

    tu::Image& timePanel = Panel(scene, "TimeCountdownPanel", hud, {360, 130}, look::kHudChip);
    timePanel.raycastTarget = false;
    Place(timePanel.gameObject(), {0.5f, 1.0f}, {0, -300}, {360, 130});
    TimeCountdownPanel& time = timePanel.gameObject().AddComponent<TimeCountdownPanel>();
    tu::Text& clock = Label(scene, "TimeCountdownText", timePanel.gameObject(), "00:00", look::kHeading, look::kGold);
    Place(clock.gameObject(), {0.5f, 0.5f}, {0, 0}, {340, 100});
    tu::Text& ready = Label(scene, "CountDownToStartText", hud, "", look::kTitle * 1.6f, look::kWhite);
    Place(ready.gameObject(), {0.5f, 0.5f}, {0, 200}, {600, 260});
    time.TimeCountdownText = &clock;
    time.CountDownToStartText = &ready;
    timePanel.gameObject().SetActive(false);
    h.time = &time;
    return h;
}

// A dimmed full-screen backdrop with a rounded card in the middle.
GameObject& ModalCard(Scene& scene, GameObject& parent, const std::string& name, glm::vec2 cardSize,
                      GameObject*& card) {
    tu::Image& dim = ui::CreateImage(scene, name, parent, {100, 100}, look::kDim);
    Rect(dim.gameObject()).Stretch();
    tu::Image& c = Panel(scene, "Card", dim.gameObject(), cardSize, look::kPaper);
    Place(c.gameObject(), {0.5f, 0.5f}, {0, 40}, cardSize);
    card = &c.gameObject();
    return dim.gameObject();
}

void BuildTapToStart(Scene& scene, GameObject& state, TapToStartState& tap) {
    GameObject& screen = StretchedRect(scene, "TapToStartScreen", state);
    tu::Button& tapArea = ui::CreateButton(scene, "TapToStartButton", screen, {100, 100});
    Rect(tapArea.gameObject()).Stretch();
    tapArea.gameObject().GetComponent<tu::Image>()->color = glm::vec4(1, 1, 1, 0);
    tapArea.onClick.AddListener([&tap] { tap.TapToStart(); });
    tu::Text& title = Label(scene, "Title", screen, "TWISTUP 3D", look::kTitle, look::kWhite);
    Place(title.gameObject(), {0.5f, 1.0f}, {0, -420}, {1000, 160});
    tu::Image& hand = ui::CreateImage(scene, "Hand", screen, {170, 170}, look::kWhite, "hand");
    hand.raycastTarget = false;
    Place(hand.gameObject(), {0.5f, 0.0f}, {0, 470}, {170, 170});
    tu::Text& caption = Label(scene, "TapToStartText", screen, "TAP TO START", look::kHeading, look::kWhite);
    Place(caption.gameObject(), {0.5f, 0.0f}, {0, 330}, {900, 110});
    tu::Text& indicator = Label(scene, "ChallengeIndicatorText", screen, "", look::kCaption, look::kGold);
    Place(indicator.gameObject(), {0.5f, 0.0f}, {0, 250}, {900, 70});
    tap.ChallengeIndicatorText = &indicator;
}

GameObject& BuildLevelComplete(Scene& scene, GameObject& canvas, GameOverState& end) {
    GameObject* card = nullptr;
    GameObject& panel = ModalCard(scene, canvas, "LevelCompletedPanel", {900, 1000}, card);
    tu::Text& title = Label(scene, "Title", *card, "LEVEL COMPLETE!", look::kHeading, look::kGreen);
    Place(title.gameObject(), {0.5f, 1.0f}, {0, -110}, {860, 120});
    tu::Image& star = ui::CreateImage(scene, "Star", *card, {200, 200}, look::kWhite, "star");
    star.raycastTarget = false;
    Place(star.gameObject(), {0.5f, 1.0f}, {0, -290}, {200, 200});

    // Progress toward the next mechanic (or the gift): outline, fill and number.
    GameObject& progress = StretchedRect(scene, "Progress", *card);
    tu::Image& outline = Panel(scene, "ProgressOutline", progress, {700, 70}, look::kPaperShade);
    Place(outline.gameObject(), {0.5f, 1.0f}, {0, -470}, {700, 70});
    tu::Image& fill = Panel(scene, "ProgressFill", outline.gameObject(), {690, 60}, look::kGold);
    fill.type = tu::Image::Type::Filled;
    fill.fillMethod = tu::Image::FillMethod::Horizontal;
    fill.SetFillAmount(0.0f);
    Place(fill.gameObject(), {0.5f, 0.5f}, {0, 0}, {690, 60});
    tu::Text& percent = Label(scene, "ProgressText", outline.gameObject(), "0%", look::kCaption, look::kInk);
    Place(percent.gameObject(), {0.5f, 0.5f}, {0, 0}, {300, 60});
    tu::Text& coming = Label(scene, "NewMechanicText", progress, "NEW MECHANIC SOON", look::kCaption, look::kInk);
    Place(coming.gameObject(), {0.5f, 1.0f}, {0, -555}, {860, 60});
    tu::Text& unlocked = Label(scene, "NewMechanicUnlockedText", progress, "NEW MECHANIC UNLOCKED!", look::kCaption,
                               look::kGreen);
    Place(unlocked.gameObject(), {0.5f, 1.0f}, {0, -555}, {860, 60});
    unlocked.gameObject().SetActive(false);

    auto coinRow = [&](GameObject& parent, const std::string& name, float y) -> tu::Text& {
        tu::Image& icon = ui::CreateImage(scene, name + "Icon", parent, {90, 90}, look::kWhite, "coin");
        icon.raycastTarget = false;
        Place(icon.gameObject(), {0.5f, 0.0f}, {-90, y}, {90, 90});
        tu::Text& t = Label(scene, name, parent, "0", look::kHeading, look::kGoldDeep);
        Place(t.gameObject(), {0.5f, 0.0f}, {100, y}, {260, 100});
        t.alignment = tu::TextAnchor::MiddleLeft;
        return t;
    };

    // Layout coinx3: the plain claim and the tripled claim side by side.
    GameObject& reward = StretchedRect(scene, "RewardContent", *card);
    tu::Text& plain = coinRow(reward, "CoinText", 330);
    tu::Button& claim = ActionButton(scene, "CoinButton", reward, {360, 150}, "CLAIM", look::kBlue);
    Place(claim.gameObject(), {0.5f, 0.0f}, {-200, 140}, {360, 150});
    tu::Button& triple = ActionButton(scene, "AdsCoinButton", reward, {360, 150}, "x3", look::kGreen);
    Place(triple.gameObject(), {0.5f, 0.0f}, {200, 140}, {360, 150});
    tu::Text& tripled = Label(scene, "AdsCoinText", triple.gameObject(), "0", look::kCaption, look::kWhite);
    Place(tripled.gameObject(), {0.5f, 0.0f}, {0, 10}, {300, 50});
    GameObject& loading = scene.CreateObject("AdsCoinButtonCountDown", &triple.gameObject());
    loading.layer = tu::kUiLayer;
    loading.AddComponent<tu::RectTransform>();
    loading.SetActive(false);

    // Layout no_claimx3: the plain amount and a full-card continue.
    GameObject& abReward = StretchedRect(scene, "ABRewardContent", *card);
    tu::Text& abPlain = coinRow(abReward, "AbCoinText", 300);
    tu::Text& abHint = Label(scene, "Hint", abReward, "TAP TO CONTINUE", look::kCaption, look::kInk);
    Place(abHint.gameObject(), {0.5f, 0.0f}, {0, 160}, {860, 60});
    abReward.SetActive(false);

    // Layout getx3: the tripled claim, with a continue caption after a while.
    GameObject& ab2Reward = StretchedRect(scene, "AB2RewardContent", *card);
    tu::Text& ab2Plain = coinRow(ab2Reward, "Ab2CoinText", 330);
    tu::Button& ab2 = ActionButton(scene, "Ab2RewardButton", ab2Reward, {560, 150}, "CLAIM x3", look::kGreen);
    Place(ab2.gameObject(), {0.5f, 0.0f}, {0, 140}, {560, 150});
    tu::Text& cont = Label(scene, "ContinueText", ab2Reward, "NO THANKS", look::kCaption, look::kInk);
    Place(cont.gameObject(), {0.5f, 0.0f}, {0, 40}, {860, 60});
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
    GameObject* card = nullptr;
    ModalCard(scene, state, "SecondChanceScreen", {900, 1100}, card);
    tu::Text& title = Label(scene, "TitleText", *card, "SO CLOSE", look::kTitle, look::kRed);
    Place(title.gameObject(), {0.5f, 1.0f}, {0, -130}, {860, 150});
    GameObject& ring = StretchedRect(scene, "CircleRectangle", *card);
    tu::Image& trough = ui::CreateImage(scene, "CircleTrough", ring, {420, 420}, look::kPaperShade, "ring");
    trough.raycastTarget = false;
    Place(trough.gameObject(), {0.5f, 0.5f}, {0, 70}, {420, 420});
    tu::Image& circle = ui::CreateImage(scene, "CircleImage", ring, {420, 420}, look::kGold, "ring");
    circle.raycastTarget = false;
    circle.type = tu::Image::Type::Filled;
    circle.fillMethod = tu::Image::FillMethod::Radial360;
    circle.fillOrigin = tu::Image::Radial360Top;
    Place(circle.gameObject(), {0.5f, 0.5f}, {0, 70}, {420, 420});
    tu::Text& inside = Label(scene, "CircleText", ring, "3 MOVES", look::kHeading, look::kInk);
    Place(inside.gameObject(), {0.5f, 0.5f}, {0, 70}, {400, 120});
    tu::Button& cont = ActionButton(scene, "ContinueButton", *card, {640, 160}, "CONTINUE", look::kGreen);
    Place(cont.gameObject(), {0.5f, 0.0f}, {0, 230}, {640, 160});
    GameObject& loading = scene.CreateObject("AdsCoinButtonCountDown", &cont.gameObject());
    loading.layer = tu::kUiLayer;
    loading.AddComponent<tu::RectTransform>();
    loading.SetActive(false);
    tu::Button& no = ui::CreateButton(scene, "NoThanksButton", *card, {560, 110}, "No thanks");
    no.gameObject().GetComponent<tu::Image>()->color = glm::vec4(1, 1, 1, 0);
    if (GameObject* t = no.gameObject().Find("Text")) {
        t->GetComponent<tu::Text>()->color = look::kInk;
        t->GetComponent<tu::Text>()->fontSize = look::kBody;
    }
    Place(no.gameObject(), {0.5f, 0.0f}, {0, 80}, {560, 110});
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
    GameObject* card = nullptr;
    ModalCard(scene, state, "LevelFailedScreen", {900, 900}, card);
    tu::Text& title = Label(scene, "Title", *card, "LEVEL FAILED", look::kTitle * 0.85f, look::kRed);
    Place(title.gameObject(), {0.5f, 1.0f}, {0, -140}, {860, 150});
    tu::Text& body = Label(scene, "Body", *card, "Out of moves. Try again!", look::kBody, look::kInk,
                           tu::FontStyle::Normal);
    Place(body.gameObject(), {0.5f, 0.5f}, {0, 40}, {800, 100});
    tu::Button& retry = ActionButton(scene, "RetryButton", *card, {600, 170}, "RETRY", look::kGreen);
    Place(retry.gameObject(), {0.5f, 0.0f}, {0, 140}, {600, 170});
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
        EnvorimentInfo info;
        info.Object = env;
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
    GameObject& cameraObject = scene.CreateObject("Main Camera", &rig);
    tu::Camera& camera = cameraObject.AddComponent<tu::Camera>();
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
    cameraManager.TapToStartPoint = viewpoint("TapToStartPoint", kCameraTapToStart, kCameraTarget);
    cameraManager.StoreRopePoint = viewpoint("StoreRopePoint", kCameraStore, kCameraTarget);
    cameraManager.StoreEnvironmentPoint = viewpoint("StoreEnvironmentPoint", kCameraStore, kCameraTarget);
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
    TapToStartState& tapToStart = StateObject<TapToStartState>(scene, machineObject, "TapToStartState",
                                                               machine.TapToStartState);
    StartState& start = StateObject<StartState>(scene, machineObject, "StartState", machine.StartState);
    StateObject<SelectState>(scene, machineObject, "SelectState", machine.SelectState);
    HoldState& hold = StateObject<HoldState>(scene, machineObject, "HoldState", machine.HoldState);
    hold.mSpeed = kHoldFollowSpeed;
    StateObject<TargetingState>(scene, machineObject, "TargetingState", machine.TargetingState);
    StateObject<PlacingState>(scene, machineObject, "PlacingState", machine.PlacingState);
    GameOverState& gameOver = StateObject<GameOverState>(scene, machineObject, "GameOverState", machine.GameOverState);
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
