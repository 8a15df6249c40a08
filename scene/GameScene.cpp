/*
 * Builds the whole game as one object tree and joins its parts, then returns references to the
 * main ones. The order runs from the managers through solver, environments, camera and templates
 * to the interface, its state machine and screens, and ends with the level data. Each builder
 * makes its own part; the code here passes pointers between them, so a part has to exist before
 * the lines that use it. Buttons reach the GameManager through listeners, while rewarded videos go
 * out through the AdManager and come back through hooks that say whether the video was finished.
 */
#include "scene/GameScene.h"

#include <algorithm>
#include <string>

#include "ads/TVAdvertisementManager.h"
#include "challenges/ChallangesPanel.h"
#include "challenges/ChallengeStates.h"
#include "economy/Catalogue.h"
#include "economy/ChestSliderController.h"
#include "economy/ChestState.h"
#include "economy/DailyRewardManager.h"
#include "economy/GiftController.h"
#include "economy/PlayerPreferences.h"
#include "economy/SkinManager.h"
#include "economy/Store.h"
#include "game/BoardFraming.h"
#include "game/CameraManager.h"
#include "game/ClaimCoin.h"
#include "game/ComboManager.h"
#include "game/EnvironmentManager.h"
#include "game/GameManager.h"
#include "game/GameOverState.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "game/LevelProgression.h"
#include "game/RemoteFailState.h"
#include "game/SecondChancePanel.h"
#include "game/StartState.h"
#include "game/TapToStartState.h"
#include "game/ThemeManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipBank.h"
#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFactory.h"
#include "puzzle/EffectManager.h"
#include "puzzle/GameModeManager.h"
#include "puzzle/HoldState.h"
#include "puzzle/InputManager.h"
#include "puzzle/MapState.h"
#include "puzzle/MoveCountPanel.h"
#include "puzzle/PlacingState.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeContactManager.h"
#include "puzzle/RopeController.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/SelectState.h"
#include "puzzle/SelectionHighlight.h"
#include "puzzle/SolverCollider.h"
#include "puzzle/SoundManager.h"
#include "puzzle/TapRipple.h"
#include "puzzle/TargetingState.h"
#include "puzzle/TimeCountdownPanel.h"
#include "puzzle/TutorialManager.h"
#include "puzzle/VibrationsManager.h"
#include "scene/AdOverlayScreen.h"
#include "scene/AssistButtons.h"
#include "scene/BannerStrip.h"
#include "scene/ChallengeFailedScreen.h"
#include "scene/ChallengeReachedScreen.h"
#include "scene/ChallengeWinScreen.h"
#include "scene/ChallengesPanelScreen.h"
#include "scene/ChestBarScreen.h"
#include "scene/ChestRoomScreen.h"
#include "scene/ClaimCoinScreen.h"
#include "scene/ConsentScreens.h"
#include "scene/CrossPromotionView.h"
#include "scene/DailyRewardScreen.h"
#include "scene/Environments.h"
#include "scene/GiftScreen.h"
#include "scene/Hud.h"
#include "scene/LevelCompleteScreen.h"
#include "scene/LevelFailedScreen.h"
#include "scene/LevelProgressScreen.h"
#include "scene/MapScreen.h"
#include "scene/RateUsScreen.h"
#include "scene/SceneLayout.h"
#include "scene/SceneLook.h"
#include "scene/SecondChanceScreen.h"
#include "scene/SettingsScreen.h"
#include "scene/Skins.h"
#include "scene/StoreScreen.h"
#include "scene/TapToStartScreen.h"
#include "scene/Templates.h"
#include "scene/TrackingPromptScreen.h"
#include "scene/TutorialOverlay.h"
#include "scene/Widgets.h"
#include "services/AdManager.h"
#include "services/AppAnalyticsController.h"
#include "services/CrossAdsManager.h"
#include "services/IDFAController.h"
#include "services/InAppReviewController.h"
#include "services/NotificationManager.h"
#include "settings/LocalizedText.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsPanel.h"

namespace {

using tu::GameObject;
using tu::Scene;
using widgets::StretchedRect;
namespace ui = tu::ui;

// A state object: a widget stretched over the canvas so its screens lay out from the full screen.
template <typename T>
T& StateObject(Scene& scene, GameObject& machine, const std::string& name, tu::Ref<GameObject>& slot) {
    GameObject& o = StretchedRect(scene, name, machine);
    // The machine keeps the state's object through `slot`, while the caller gets the component
    // back to fill in its references.
    slot = o;
    return o.AddComponent<T>();
}

}  // namespace

// Empty locale, catalogue and rewards paths are allowed and skip their loading; the promotion and
// levels folders are passed on as they come. The returned references point into the scene's tree
// and are of use only while that tree lives.
GameSceneRefs BuildGameScene(Scene& scene, const GameSceneOptions& options) {
    using namespace layout;
    GameSceneRefs refs;
    // Comes before any object is made, so whatever reads preferences during the build or on
    // activation finds the caller's store.
    PlayerPreferences::SetPreferenceStore(options.store);
    if (!options.localeDir.empty()) tu::Localization::Main().LoadFolder(options.localeDir);

    // Everything is built under an inactive root and switched on at the end, so no component's hooks
    // run before every reference is in place.
    GameObject& root = scene.CreateObject("Game");
    root.SetActive(false);
    refs.root = &root;

    scene.CreateObject("Preferences", &root).AddComponent<PlayerPreferences>();

    GameObject& managers = scene.CreateObject("GameManager", &root);
    // Created early because later builders and button listeners take a reference to it, but its
    // own fields are filled in bit by bit down to the end of the function.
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
    TutorialManager& tutorials = managers.AddComponent<TutorialManager>();
    managers.AddComponent<SelectionHighlight>();
    theme.EnvironmentManager = &environments;
    refs.gameManager = &gm;
    refs.levelManager = &levels;

    // Ads: the ad client, the facade over it and the impression reporter.
    scene.CreateObject("TVAdvertisementManager", &root).AddComponent<TVAdvertisementManager>();
    GameObject& adsObject = scene.CreateObject("AdManager", &root);
    AdManager& ads = adsObject.AddComponent<AdManager>();
    // Set while the root is still off, so the facade already has its id and signature when its
    // hooks first run.
    ads.appId = options.adAppId;
    ads.signature = options.adAppSignature;
    scene.CreateObject("AppAnalyticsController", &root).AddComponent<AppAnalyticsController>();
    refs.adManager = &ads;
    refs.input = &input;

    // The level's physics: rods and ropes are built under the solver object.
    GameObject& solverObject = scene.CreateObject("Solver", &root);
    RopeSolver& solver = solverObject.AddComponent<RopeSolver>();
    GameObject& floor = scene.CreateObject("Floor", &solverObject);
    floor.layer = kFloorLayer;
    floor.AddComponent<SolverCollider>().shape = tu::physics::ColliderShape::Plane;
    // Contacts and input get the same solver, so touches and contacts are about the same ropes.
    contacts.Solver = &solver;
    input.Solver = &solver;
    refs.solver = &solver;

    // The store catalogue: its environment page gives the environments, and the store, once
    // initialized, shows the one the player chose.
    Catalogue catalogue;
    // Without a folder the catalogue stays as constructed. It is still handed to the environments,
    // the stick skins, the chain links and the store, so each of them must cope with that.
    if (!options.catalogueDir.empty()) catalogue = Catalogue::LoadFolder(options.catalogueDir);
    // A false result means the catalogue gave no environments to use, and the built-in ones take
    // their place.
    if (!BuildCatalogueEnvironments(scene, root, environments, catalogue)) {
        BuildEnvironments(scene, root, environments);
        environments.EnvironmentIndex = 0;  // the first frame shows the first environment
        // This only marks index 0 as wanted. The end of this function applies it at once if
        // nothing has chosen an environment by then.
        environments.SetEnvironment = true;
    }

    // Camera rig and its viewpoints.
    GameObject& rig = scene.CreateObject("CameraRig", &root);
    CameraManager& cameraManager = rig.AddComponent<CameraManager>();
    cameraManager.horizontalFoV = kHorizontalFieldOfView;
    // The camera sits on the rig itself: the manager glides the rig between viewpoints and sets the
    // field of view on the camera it finds on its own object.
    tu::Camera& camera = rig.AddComponent<tu::Camera>();
    // The far to near ratio is 50 / 0.05 = 1000. Bringing the near plane closer raises it and
    // costs depth precision; anything beyond 50 units is clipped.
    camera.nearClipPlane = 0.05f;
    camera.farClipPlane = 50.0f;
    input.MainCamera = &camera;
    refs.camera = &camera;
    auto viewpoint = [&](const char* name, glm::vec3 position, glm::vec3 target) -> GameObject& {
        GameObject& p = scene.CreateObject(name, &root);
        // Position comes first: LookAt turns the object from where it stands, so in the other
        // order it would aim from its old place and miss the target.
        p.transform().SetPosition(position);
        p.transform().LookAt(target);
        return p;
    };
    // The viewpoints hang under the root, not under the rig. As children of the rig they would
    // move along with it while it glides towards them.
    cameraManager.NormalPoint = viewpoint("NormalPoint", kCameraGameplay, kCameraTarget);
    cameraManager.TapToStartPoint = viewpoint("TapToStartPoint", kCameraTapToStart, kCameraTapToStartTarget);
    cameraManager.StoreRopePoint = viewpoint("StoreRopePoint", kCameraStore, kCameraStoreTarget);
    cameraManager.StoreEnvironmentPoint =
        viewpoint("StoreEnvironmentPoint", kCameraStoreEnvironment, kCameraStoreEnvironmentTarget);
    // The rig starts on the same position and target as NormalPoint, so the camera has a sensible
    // view before any glide begins.
    rig.transform().SetPosition(kCameraGameplay);
    rig.transform().LookAt(kCameraTarget);
    // Each level moves the gameplay and menu viewpoints to frame its rods on the screen at hand.
    BoardFraming& framing = rig.AddComponent<BoardFraming>();
    framing.Levels = &levels;
    framing.Camera = &cameraManager;
    // Leaves 30 units beyond the HUD's bottom edge as a margin. The framing's Canvas reference is
    // set further down, once the canvas exists.
    framing.HudTop = look::kHudBottom + 30.0f;
    framing.BottomStrip = look::kBottomStrip;
    framing.ChestBarSide = kChestBarSide;

    // Templates wait under an inactive holder; copies come to life where they are placed.
    GameObject& templates = scene.CreateObject("Templates", &root);
    templates.SetActive(false);
    levels.mRodTemplate = BuildRodTemplate(scene, templates);
    // The stick skins go onto the rod template, so the template must be assigned first.
    BuildStickSkins(scene, *levels.mRodTemplate, catalogue);
    BuildChainLinkTemplates(scene, templates, catalogue);
    // Each index gives a pair in the same colour: RopeTemplates[i] with two ends and
    // MultiHandledRopeTemplates[i] with kMultiEnds. Both lists must grow together to keep the
    // indices matched. The colours repeat after nine, so index 10 would take colour 10 % 9 = 1.
    for (int i = 0; i < kRopeTemplateCount; ++i) {
        glm::vec4 color = look::Hex(look::kRopeRows[0][i % 9]);
        levels.RopeTemplates.emplace_back(
            &BuildRopeTemplate(scene, templates, "Rope" + std::to_string(i), 2, kTwoEndRestLength, color));
        levels.MultiHandledRopeTemplates.emplace_back(&BuildRopeTemplate(
            scene, templates, "MultiRope" + std::to_string(i), kMultiEnds, kMultiEndRestLength, color));
    }
    effects.mPufEffect = BuildEffectTemplate(scene, templates, "PufEffect", tu::ParticleEffect::Kind::Puff,
                                             look::kWhite, 1.0f);
    // A finished rope pops in its own colour (the manager tints each puff); big enough to read as a pop.
    effects.mPufEffect->transform().localScale = glm::vec3(1.6f);
    effects.mLockExplosion = BuildEffectTemplate(scene, templates, "LockExplosion",
                                                 tu::ParticleEffect::Kind::LockExplosion, look::kGold, 1.2f);

    // Interface.
    tu::Canvas& canvas = ui::CreateCanvas(scene, "Canvas", &root);
    refs.canvas = &canvas;
    framing.Canvas = &canvas;
    // CreateEventSystem takes no parent, so its object is moved under the root afterwards, to be
    // switched on together with the rest of the game.
    ui::CreateEventSystem(scene).gameObject().SetParent(&root, false);
    // Children of the canvas draw in order, later ones on top, so the sequence of the build calls
    // from here on is also the stacking order. Moving a call changes what covers what. The HUD's
    // widgets come back in `hud` and are shared out below.
    Hud hud = BuildHud(scene, canvas.gameObject());
    levels.LevelText = hud.levelText;
    levels.LevelTextReverse = hud.levelWordReverse;
    levels.LevelNumberReverse = hud.levelNumberReverse;
    // A missed tap's ripple, above the board and below every screen.
    tu::Image& ring =
        ui::CreateImage(scene, "TapRipple", canvas.gameObject(), {110, 110}, look::kWhite, "ring");
    // The ring lies above the board, so it must not take the taps meant for it; it starts hidden.
    ring.raycastTarget = false;
    ring.gameObject().SetActive(false);
    TapRipple& ripple = ring.gameObject().AddComponent<TapRipple>();
    ripple.Canvas = &canvas;
    ripple.Ring = &ring;
    input.Ripple = &ripple;
    BuildAssistButtons(scene, canvas.gameObject(), gm, ads);
    // Both pointers start null and are filled in by BuildChestBar through its reference
    // parameters, then passed to the controller.
    ChestSliderController* chestSlider = nullptr;
    ComboManager* combo = nullptr;
    BuildChestBar(scene, canvas.gameObject(), templates, chestSlider, combo);
    gm.chestSlider = chestSlider;
    gm.ComboManager = combo;

    GameObject& machineObject = StretchedRect(scene, "GameplayStateMachine", canvas.gameObject());
    // Each state below becomes a child of the machine's object, and its slot in the machine is
    // filled at the same time. The screens are built only after that, since they are placed inside
    // those state objects.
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
    ChallengeReachedState& reached = StateObject<ChallengeReachedState>(
        scene, machineObject, "ChallengeReachedState", machine.ChallengeReachedState);
    ChallengeWinState& challengeWon =
        StateObject<ChallengeWinState>(scene, machineObject, "ChallengeWinState", machine.ChallengeWinState);
    ChallengeFailedState& challengeFailed = StateObject<ChallengeFailedState>(
        scene, machineObject, "ChallengeFailState", machine.ChallengeFailState);
    ChestState& chestRoom = StateObject<ChestState>(scene, machineObject, "ChestState", machine.ChestState);
    // The machine's MapState takes the component, not the object as the other slots do. The object
    // therefore goes into a local reference, which BuildMap needs as the parent of its screen.
    tu::Ref<GameObject> mapObject;
    MapState& map = StateObject<MapState>(scene, machineObject, "MapState", mapObject);
    machine.MapState = &map;
    machine.MoveCountPanel = hud.moves;
    machine.TimeCountdownPanel = hud.time;
    BuildTapToStart(scene, canvas.gameObject(), tapToStart);
    // BuildTapToStart has to run first: it sets the Animator whose object carries the promotion
    // and its manager.
    CrossAdsManager& crossAds =
        BuildCrossPromotion(scene, tapToStart.Animator->gameObject(), options.promoDir);
    // The menu is looked up by its object name. If that name is not found, the level progress is
    // not built and the state's LevelProgression is left unset.
    if (GameObject* menu = canvas.gameObject().Find("TapToStartScreen"))
        tapToStart.LevelProgression = &BuildLevelProgress(scene, *menu);
    BuildChestRoom(scene, *machine.ChestState, chestRoom);
    BuildSecondChance(scene, *machine.SecondChanceState, chance);
    BuildLevelFailed(scene, *machine.LevelFailedState, failed);
    BuildMap(scene, *mapObject, map);
    BuildChallengeReached(scene, *machine.ChallengeReachedState, reached);
    BuildChallengeWin(scene, *machine.ChallengeWinState, challengeWon);
    BuildChallengeFailed(scene, *machine.ChallengeFailState, challengeFailed);
    BuildTutorialOverlay(scene, canvas.gameObject(), tutorials);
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
    gm.AdManager = &ads;
    gm.gameOverState = &gameOver;
    gm.GameModeManager = &modes;
    gm.TapToStartState = &tapToStart;
    gm.CrossAdsManager = &crossAds;
    gm.StartState = &start;
    gm.TutorialManager = &tutorials;
    gm.LevelCompletedPanel = &levelComplete;
    gm.RestartButton = hud.restart;
    gm.settingButton = hud.settings;
    // The controller takes the solver's object here, while input, contacts and the returned
    // references take its RopeSolver component.
    gm.Solver = &solverObject;
    gm.coinText = hud.coinText;
    gm.storeButton = hud.store;
    gm.OpenStoreExclamation = hud.storeBadge;
    // `gm` is itself a reference, so capturing it by reference binds to the component in the scene
    // and not to a local of this function. The listener stays valid after the build returns, as
    // long as the managers object lives.
    hud.restart->onClick.AddListener([&gm] { gm.Restart_OnClick(); });
    // The HUD's store button gets two listeners: this one, and OpenCloseStore once the store has
    // been built. If the object has no Button, both are skipped.
    if (tu::Button* store = hud.store->GetComponent<tu::Button>())
        store->onClick.AddListener([&gm] { gm.StoreTapped_Ingame(); });

    // The store and the skins it applies.
    gm.SkinManager = &managers.AddComponent<SkinManager>();
    // BuildStoreScreen has to set this pointer, since the lines after it fill in the store's
    // fields and later hooks keep it.
    Store* store = nullptr;
    StoreScreen storeScreen =
        BuildStoreScreen(scene, canvas.gameObject(), templates, *machine.TapToStartState, store);
    store->Pages = catalogue.Pages;
    store->SpecialPages = catalogue.SpecialPages;
    store->CoinTarget = &hud.coinText->gameObject();
    gm.Store = store;
    gm.OpenStoreExclamationTapToStart = storeScreen.tapToStartBadge;
    if (tu::Button* b = hud.store->GetComponent<tu::Button>())
        b->onClick.AddListener([&gm] { gm.OpenCloseStore(); });
    // The menu's store button does both steps in one listener, which fixes their order: the
    // controller hears of the tap first, then the store is toggled.
    if (tu::Button* b = storeScreen.tapToStartButton->GetComponent<tu::Button>())
        b->onClick.AddListener([&gm] {
            gm.StoreTapped_TapToStart();
            gm.OpenCloseStore();
        });
    // The close button makes the same call as the buttons that open the store, so OpenCloseStore
    // serves both directions.
    if (tu::Button* b = store->CloseButton->GetComponent<tu::Button>())
        b->onClick.AddListener([&gm] { gm.OpenCloseStore(); });

    // Comes after the store screen because it takes that screen's menu button as an argument.
    gm.ChallengesPanel =
        &BuildChallengesPanel(scene, canvas.gameObject(), tapToStart, storeScreen.tapToStartButton);

    // Settings: the panel over everything else, opened from the settings button.
    SettingsManager& settings = managers.AddComponent<SettingsManager>();
    gm.SettingsPanel = BuildSettings(scene, canvas.gameObject(), settings, *hud.settings).panel;

    // Rating: our own star prompt, or the platform's review sheet when remote configuration asks; and the
    // daily reminder's settings.
    rateus* rating = nullptr;
    gm.rateUsContent = &BuildRateUs(scene, canvas.gameObject(), rating);
    managers.AddComponent<TaviroCore::InAppReview::InAppReviewController>();
    managers.AddComponent<NotificationManager>();
    // Tracking consent: the planned screens, then the platform's own prompt.
    gm.IDFAContent = &managers.AddComponent<IDFAController>();
    BuildConsentScreens(scene, canvas.gameObject(), *gm.IDFAContent);
    // The store's coins for a video, through the ads facade.
    store->IsRewardedReady = [&ads] { return ads.IsRewardedReady; };
    store->ShowStoreCoinVideo = [&ads] { ads.ShowRewarded(RewardedAdsType::STORE_COIN); };
    // `store` is captured by value because it is a local pointer: a reference to it would dangle
    // once this function returns, long before a video ends. A finished video gives the coins; an
    // unfinished one gives none and makes the video button unusable, if there is one.
    ads.StoreCoinRewardHook = [store](bool finished) {
        if (finished)
            store->GiveCoinRewarded();
        else if (store->VideoRewardedButton)
            store->VideoRewardedButton->interactable = false;
    };
    ads.StoreScreen = &store->gameObject();

    // The gift box the full gift bar opens; its video goes through the ads facade too.
    GiftController* gift = nullptr;
    gm.GiftPanel = &BuildGiftScreen(scene, canvas.gameObject(), templates, gift);
    gift->RewardedReady = [&ads] { return ads.IsRewardedReady; };
    gift->ShowGiftVideo = [&ads] { ads.ShowRewarded(RewardedAdsType::OPEN_GIFT); };
    // The gift pointer is also a local and is captured by value for the same reason. Only a
    // finished video opens the gift; otherwise the controller's own IsRewardedReady is called.
    ads.OpenGiftRewardHook = [gift](bool finished) {
        if (finished)
            gift->OpenGift();
        else
            gift->IsRewardedReady();
    };

    // The daily calendar, dated by the time service; the controller starts it after the first level.
    DailyRewardManager& daily = scene.CreateObject("DailyRewards", &root).AddComponent<DailyRewardManager>();
    // The time service's client and address are set before activation, so they are in place by the
    // time the manager's hooks can run.
    daily.Http = options.http;
    daily.TimeUrl = options.timeHost;
    // With no rewards file the manager keeps the reward set it was constructed with.
    if (!options.rewardsFile.empty()) daily.RewardDataSet = RewardCatalogue::Load(options.rewardsFile);
    // Has to follow BuildTapToStart: it looks for "TapToStartScreen" under the canvas to hang the
    // calendar button on, and would otherwise put the button on the canvas itself.
    BuildDailyReward(scene, canvas.gameObject(), templates, daily);
    gm.DailyRewardManager = &daily;
    refs.dailyRewards = &daily;

    // The chest room's key video, and the one-time coin claim.
    chestRoom.IsRewardedReady = [&ads] { return ads.IsRewardedReady; };
    chestRoom.ShowKeyVideo = [&ads] { ads.ShowRewarded(RewardedAdsType::GET_X1_CHESTKEY); };
    // Unlike the store and gift pointers, `chestRoom` is a reference to the state component, so
    // capturing it by reference is valid after the return. A finished video claims the chest; an
    // unfinished one is reported to KeyVideoSkipped.
    ads.ChestKeyRewardHook = [&chestRoom](bool finished) {
        if (finished)
            chestRoom.ClaimChest();
        else
            chestRoom.KeyVideoSkipped();
    };
    ClaimCoin* claim = nullptr;
    gm.claimCoinPanel = &BuildClaimCoin(scene, canvas.gameObject(), claim);

    // The banner and the full-screen ads draw over everything else.
    ads.BannerArea = &BuildBannerStrip(scene, canvas.gameObject());
    BuildAdOverlay(scene, canvas.gameObject());
    // The last screen added to the canvas here, so it also draws above the ad overlay.
    BuildTrackingPrompt(scene, canvas.gameObject());

    // Loaded once the rod and rope templates are in place, and before the challenge list below,
    // which is picked out of the loaded levels. In the other order there would be no levels to
    // pick from.
    levels.LoadLevelAssets(options.levelsDir);
    gm.ChallengesPanel->Challanges = ChallangesPanel::ChallengeLevelsOf(levels);
    // Every label shows its phrase in the player's language.
    LocalizedText::AttachAll(root);
    // Activation reaches only objects whose own flag is on: the template holder and the screens
    // hidden by their builders stay off. Any reference a hook needs must be set above this line.
    root.SetActive(true);
    // The very first frame already shows an environment rather than the camera's plain background:
    // if nothing on activation chose one, the pending one is applied now instead of a frame later.
    if (environments.mLastSettedEnvironmentID < 0 && !environments.EnvorimentInfo.empty()) {
        // The index is brought into range first: with four environments, 7 becomes 3 and -1
        // becomes 0. The test for an empty list matters here, because the upper bound would then
        // be -1, below the lower one, which std::clamp does not allow.
        environments.SetEnvoriment(
            std::clamp(environments.EnvironmentIndex, 0, int(environments.EnvorimentInfo.size()) - 1));
        // The request has been met, so the flag is cleared; left on, it would ask for the same
        // environment again on a later frame.
        environments.SetEnvironment = false;
    }
    return refs;
}
