#include "scene/ChestBarScreen.h"

#include "economy/ChestSliderController.h"
#include "game/ComboManager.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "scene/Bob.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

namespace {
constexpr glm::vec2 kBarSize{36, 600};
constexpr float kInset = 6.0f;

tu::Image& Picture(Scene& scene, const char* name, GameObject& parent, glm::vec2 size, glm::vec4 color,
                   const char* sprite) {
    tu::Image& image = ui::CreateImage(scene, name, parent, size, color, sprite);
    image.raycastTarget = false;
    return image;
}
}  // namespace

GameObject& BuildChestBar(Scene& scene, GameObject& parent, GameObject& templates,
                          ChestSliderController*& slider, ComboManager*& combo) {
    using namespace look;
    // The whole screen, so the caption can sit in the middle; only the bar and the caption draw.
    GameObject& root = StretchedRect(scene, "ChestBar", parent);

    // The bar itself, along the right edge between the top bar and the banner strip.
    tu::Image& trough =
        Picture(scene, "Trough", root, kBarSize + glm::vec2(2 * kInset), kHudChipSolid, "bar");
    // Far enough in that the key's disc (wider than the bar) stays whole on screen.
    Place(trough.gameObject(), {1.0f, 0.5f}, {-74, 60}, kBarSize + glm::vec2(2 * kInset));
    GameObject& bar = ui::CreateRect(scene, "Bar", trough.gameObject(), kBarSize).gameObject();
    Place(bar, {0.5f, 0.5f}, {0, 0}, kBarSize);
    tu::Image& well = Picture(scene, "Well", bar, kBarSize, Ui(0xffffff, 0.16f), "bar");
    Rect(well.gameObject()).Stretch();
    tu::Image& fill = Picture(scene, "Fill", bar, kBarSize, kGold, "bar_fill");
    Rect(fill.gameObject()).Stretch();
    fill.type = tu::Image::Type::Filled;
    fill.fillMethod = tu::Image::FillMethod::Vertical;
    fill.fillOrigin = tu::Image::Bottom;
    fill.SetFillAmount(0.0f);
    // Sparkle over the bar while points come in.
    tu::Image& fillGlow =
        Picture(scene, "FillParticle", bar, {130, kBarSize.y + 80}, Ui(0xffe08a, 0.5f), "glow");
    Place(fillGlow.gameObject(), {0.5f, 0.5f}, {0, 0}, {130, kBarSize.y + 80});
    fillGlow.gameObject().SetActive(false);

    // One tick per point, from the bottom up.
    GameObject& ticks = ui::CreateRect(scene, "Ticks", bar, kBarSize).gameObject();
    Rect(ticks).Stretch();
    tu::Image& tick = Picture(scene, "Tick", templates, {kBarSize.x - 12, 3}, Ui(0x1d2440, 0.22f), "");
    Place(tick.gameObject(), {0.5f, 0.5f}, {0, 0}, {kBarSize.x - 12, 3});

    // The marker riding the top of the fill.
    tu::Image& marker = Picture(scene, "Target", bar, {60, 60}, kWhite, "circle");
    Place(marker.gameObject(), {0.5f, 0.5f}, {0, -kBarSize.y / 2}, {60, 60});
    tu::Image& markerDot = Picture(scene, "Dot", marker.gameObject(), {38, 38}, kGoldDeep, "circle");
    Place(markerDot.gameObject(), {0.5f, 0.5f}, {0, 0}, {38, 38});

    // The key the bar leads to, glowing once the bar is full.
    tu::Image& glow = Picture(scene, "Particle", trough.gameObject(), {260, 260}, Ui(0xffd166, 0.9f), "glow");
    Place(glow.gameObject(), {0.5f, 1.0f}, {0, 62}, {260, 260});
    glow.gameObject().SetActive(false);
    tu::Image& keyDisc = Picture(scene, "KeyDisc", trough.gameObject(), {116, 116}, kHudChipSolid, "circle");
    Place(keyDisc.gameObject(), {0.5f, 1.0f}, {0, 62}, {116, 116});
    tu::Image& key = Picture(scene, "Key", keyDisc.gameObject(), {84, 84}, Ui(0xffffff, 0.55f), "key");
    Place(key.gameObject(), {0.5f, 0.5f}, {0, 0}, {84, 84});

    ChestSliderController& s = root.AddComponent<ChestSliderController>();
    s.slider = &fill;
    s.line = &tick.gameObject();
    s.lineContent = &ticks;
    s.particle = &glow.gameObject();
    s.fillParticle = &fillGlow.gameObject();
    s.key = &key.gameObject();
    s.defaultKeyColor = Ui(0xffffff, 0.55f);
    s.shineKeyColor = kWhite;
    s.target = &marker.gameObject();
    slider = &s;

    // The combo caption under the top bar: a gold word on a shadow of its own (it must read over every
    // sky), and the step on a red badge.
    tu::Text& shadow = Label(scene, "ComboText", root, "COMBO", kTitle, Ui(0x1d2440, 0.55f));
    Place(shadow.gameObject(), {0.5f, 1.0f}, {-110, -488}, {560, 150});
    tu::Text& face = Label(scene, "ComboFace", shadow.gameObject(), "COMBO", kTitle, kGold);
    Place(face.gameObject(), {0.5f, 0.5f}, {0, 7}, {560, 150});
    tu::Image& badge = Picture(scene, "ComboBadge", shadow.gameObject(), {150, 150}, kRed, "circle");
    Place(badge.gameObject(), {0.5f, 0.5f}, {320, 8}, {150, 150});
    tu::Text& step = Label(scene, "ComboMultiplierText", badge.gameObject(), "x2", kHeading, kWhite);
    Place(step.gameObject(), {0.5f, 0.5f}, {0, 0}, {150, 120});
    shadow.gameObject().SetActive(false);

    ComboManager& c = root.AddComponent<ComboManager>();
    c.ComboText = &shadow;
    c.ComboMultiplierText = &step;
    c.SliderFill = &fill;
    c.ReducingColor = Ui(0x9aa3c7);
    c.ComboColors = {kGold, Ui(0xffa62b), Ui(0xff7a3d), Ui(0xff4d6d), Ui(0xd94cff), Ui(0x7b6cff)};
    combo = &c;
    return root;
}
