#include "scene/MapScreen.h"

#include <string>

#include "platform/core/Scene.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/UiFactory.h"
#include "puzzle/MapItem.h"
#include "puzzle/MapState.h"
#include "scene/Bob.h"
#include "scene/Environments.h"
#include "scene/FadeIn.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

namespace {

// A phrase of the interface language; the English words when no table has it (a bare assets folder).
std::string Phrase(const char* key, const char* english) {
    const tu::Localization& l = tu::Localization::Main();
    return l.HasPhrase(key) ? l.Translate(key) : english;
}

constexpr float kViewHeight = 1920.0f;  // the content's height for the default window of levels
constexpr float kContentWidth = 1080.0f;
constexpr glm::vec2 kPictureSize{760, 1150};
constexpr int kPicturesPerEnvironment = 3;  // a window shows up to eight groups: each needs its own

// Per environment: the icon colour of its levels and the props of its scenery, three layouts each.
struct Scenery {
    uint32_t icon;
    const char* props[3][4];
};
const Scenery kScenery[] = {
    {0x3d8bfd,
     {{"tree", "flower", "house", "tulip"},
      {"tree", "tree", "flower", "sun"},
      {"house", "tulip", "tree", "flower"}}},
    {0x9b5de5,
     {{"pine", "mushroom", "moon", "pine"},
      {"house", "pine", "mushroom", "moon"},
      {"pine", "pine", "mushroom", "moon"}}},
    {0xff924c,
     {{"palm", "cactus", "sun", "cloud"},
      {"palm", "palm", "cloud", "cactus"},
      {"cactus", "palm", "sun", "cloud"}}},
};

// One environment's scenery as a picture on the map: a rounded island of its floor under a band of its
// sky, with a few props standing on it.
tu::Image& Picture(Scene& scene, GameObject& content, const EnvironmentSky& sky, const Scenery& art,
                   int variant, const std::string& name) {
    using namespace look;
    tu::Image& island = ui::CreateImage(scene, name, content, kPictureSize, Ui(sky.floor), "panel");
    island.raycastTarget = false;
    Rect(island.gameObject()).SetAnchors({0, 0}, {0, 0});
    tu::Image& skyBand =
        ui::CreateImage(scene, "Sky", island.gameObject(), {kPictureSize.x - 60, 560}, Ui(sky.top), "card");
    skyBand.raycastTarget = false;
    Place(skyBand.gameObject(), {0.5f, 1.0f}, {0, -310}, {kPictureSize.x - 60, 560});
    tu::Image& horizon = ui::CreateImage(scene, "Horizon", island.gameObject(), {kPictureSize.x - 60, 200},
                                         Ui(sky.horizon, 0.9f), "glow");
    horizon.raycastTarget = false;
    Place(horizon.gameObject(), {0.5f, 1.0f}, {0, -560}, {kPictureSize.x + 80, 260});
    const glm::vec2 spots[4] = {{-250, -40}, {170, 90}, {230, 430}, {-120, 260}};
    const float sizes[4] = {230, 190, 170, 150};
    for (int i = 0; i < 4; ++i) {
        const char* prop = art.props[variant % 3][i];
        const bool inSky =
            std::string(prop) == "sun" || std::string(prop) == "moon" || std::string(prop) == "cloud";
        glm::vec2 at = inSky ? glm::vec2(spots[i].x, 480) : spots[i] + glm::vec2(0, -200);
        tu::Image& p = ui::CreateImage(scene, std::string("Prop") + std::to_string(i), island.gameObject(),
                                       {sizes[i], sizes[i]}, kWhite, prop);
        p.raycastTarget = false;
        Place(p.gameObject(), {0.5f, 0.5f}, at, {sizes[i], sizes[i]});
    }
    island.gameObject().SetActive(false);
    return island;
}

// The icon of one level: a disc in its environment's colour with a white rim and the level number.
GameObject& IconTemplate(Scene& scene, GameObject& holder) {
    using namespace look;
    tu::Image& rim = ui::CreateImage(scene, "MapItem", holder, {170, 170}, kWhite, "circle");
    rim.raycastTarget = false;
    Rect(rim.gameObject()).SetAnchors({0, 0}, {0, 0});
    tu::Image& disc = ui::CreateImage(scene, "Icon", rim.gameObject(), {146, 146}, kBlue, "circle");
    disc.raycastTarget = false;
    tu::Text& number = Label(scene, "Level", rim.gameObject(), "1", kBody, kWhite);
    Place(number.gameObject(), {0.5f, 0.5f}, {0, 0}, {160, 90});
    MapItem& item = rim.gameObject().AddComponent<MapItem>();
    item.Icon = &disc;
    item.DescriptionText = &number;
    return rim.gameObject();
}

}  // namespace

void BuildMap(Scene& scene, GameObject& state, MapState& map) {
    using namespace look;
    GameObject& screen = StretchedRect(scene, "MapScreen", state);
    screen.AddComponent<tu::CanvasGroup>();
    screen.AddComponent<FadeIn>();
    const auto& skies = EnvironmentSkies();

    // The whole screen takes the sky of the environment in view, blended as the map scrolls.
    tu::Image& background =
        ui::CreateImage(scene, "EnvironmentBg", screen, {100, 100}, Ui(skies.front().top));
    Rect(background.gameObject()).Stretch();
    background.raycastTarget = false;
    map.EnvironmentBg = &background;

    // The scroll view: it catches the finger over the whole screen, its content holds the map.
    tu::Image& viewport = ui::CreateImage(scene, "MapView", screen, {100, 100}, glm::vec4(0.0f));
    Rect(viewport.gameObject()).Stretch();
    tu::RectTransform& content =
        ui::CreateRect(scene, "MapContent", viewport.gameObject(), {kContentWidth, kViewHeight});
    content.SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    content.pivot = {0.5f, 0.0f};
    map.MapItemParent = &content;
    tu::ScrollArea& scroll = viewport.gameObject().AddComponent<tu::ScrollArea>();
    scroll.content = &content;
    scroll.horizontal = false;
    scroll.vertical = true;
    scroll.inertia = true;
    scroll.movementType = tu::ScrollArea::MovementType::Elastic;
    scroll.onValueChanged.AddListener([&map](glm::vec2 p) { map.ScrollRect_OnValueChanged(p); });

    // Scenery first, so the icons are drawn over it.
    for (int copy = 0; copy < kPicturesPerEnvironment; ++copy)
        for (size_t e = 0; e < skies.size(); ++e) {
            const Scenery& art = kScenery[e % std::size(kScenery)];
            map.EnvironmentBgs.emplace_back(
                &Picture(scene, content.gameObject(), skies[e], art, copy,
                         std::string("Scenery") + skies[e].name + std::to_string(copy)));
            map.EnvironmentIconColors.push_back(Ui(art.icon));
            map.EnvironmentBackgroundColors.push_back(Ui(skies[e].top));
        }

    // Where perspective starts (the lower line) and where it is strongest.
    map.ViewRefPoint = &ui::CreateRect(scene, "ViewRefPoint", viewport.gameObject(), {10, 10});
    map.ViewRefPoint->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    map.ViewRefPoint->SetAnchoredPosition({0, 1750});
    map.ViewRefPoint2 = &ui::CreateRect(scene, "ViewRefPoint2", viewport.gameObject(), {10, 10});
    map.ViewRefPoint2->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    map.ViewRefPoint2->SetAnchoredPosition({0, 1050});

    // Templates of the pooled pieces, kept inactive under the screen.
    GameObject& templates = StretchedRect(scene, "MapTemplates", screen);
    templates.SetActive(false);
    map.IconTemplate = &IconTemplate(scene, templates);
    tu::Image& chest = ui::CreateImage(scene, "MapChest", templates, {120, 120}, kWhite, "chest");
    chest.raycastTarget = false;
    Place(chest.gameObject(), {0.5f, 0.5f}, {78, 70}, {120, 120});
    chest.gameObject().AddComponent<Bob>().offset = {0.0f, 14.0f};
    map.ChestTemplate = &chest.gameObject();
    GameObject& chestParent = StretchedRect(scene, "MapChests", screen);
    chestParent.SetActive(false);
    map.ChestParent = &chestParent;
    map.NormalLevel = "circle";
    map.ChallengeLevel = "button";
    map.PassedColor = kGreen;

    // You are here: a pin over the current level's icon.
    tu::Image& pin = ui::CreateImage(scene, "YouAreHere", screen, {130, 130}, kWhite, "pin");
    pin.raycastTarget = false;
    Place(pin.gameObject(), {0.5f, 0.5f}, {0, 120}, {130, 130});
    pin.gameObject().SetActive(false);
    map.YouAreHere = &pin.gameObject();
    tu::RectTransform& marker = ui::CreateRect(scene, "YouAreHereTemplate", templates, {130, 130});
    marker.SetAnchoredPosition({0, 125});
    map.YouAreHereTemplate = &marker.gameObject();

    // The path's shape: one sway across the screen every eight levels.
    map.MapItemDistributionCurves = {
        MapState::Curve{{{0.0f, 0.5f}, {0.25f, 0.76f}, {0.5f, 0.5f}, {0.75f, 0.24f}, {1.0f, 0.5f}}}};
    // The view opens with the level two below the one just passed above the continue button, which
    // puts the level to play mid-screen (icons are a tenth of the view apart).
    map.ContentYOffset = 380.0f;
    map.StartLevelDifference = 2;

    // Title chip and the way on.
    tu::Image& chip = Panel(scene, "MapTitle", screen, {560, 130}, kHudChipSolid);
    chip.sprite = "pill";
    chip.raycastTarget = false;
    Place(chip.gameObject(), {0.5f, 1.0f}, {0, -120}, {560, 130});
    tu::Text& title =
        Label(scene, "MapTitleText", chip.gameObject(), Phrase("map_title", "LEVEL MAP"), kHeading, kWhite);
    Place(title.gameObject(), {0.5f, 0.5f}, {0, 0}, {540, 110});
    tu::Button& next = ActionButton(scene, "MapContinueButton", screen, {620, 170},
                                    Phrase("map_continue", "CONTINUE"), kGreen);
    Place(next.gameObject(), {0.5f, 0.0f}, {0, 200}, {620, 170});
    next.onClick.AddListener([&map] { map.NextState(); });
}
