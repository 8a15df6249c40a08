/*
 * Fills a caller's scene with objects for the renderer to draw. BuildLevel steps a physics level
 * first, then mirrors it as rods, ropes, collars and a camera; BuildCompletePanel lays out a
 * canvas of images, texts and buttons through two small placing helpers. Both return views of
 * plain pointers into the scene, so a view's pointers are good only while the scene keeps those
 * objects. The rope renderers in turn hold a plain pointer to the solver that LevelView owns, so
 * the view has to be kept while the scene is drawn.
 */
#include "platform/render/testing/TestScenes.h"

#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/graphics/EnvironmentLook.h"
#include "platform/graphics/Renderers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"

namespace tu::render::testing {

namespace pt = physics::testing;

// The second modulo brings negative indices into range, since C++ keeps the sign of the dividend:
// -1 % 9 is -1, plus 9 is 8, the last colour. Index 9 wraps to the first.
glm::vec4 RopeColor(int index) {
    static const uint32_t kHex[9] = {0xe8383d, 0xff8a1f, 0xf5d31f, 0x7ed321, 0x1fb35a,
                                     0x1fc8d8, 0x2f6ff0, 0x9b4be8, 0xf04fb4};
    glm::vec4 c = Material::FromHex(kHex[((index % 9) + 9) % 9]);
    return c;
}

LevelView BuildLevel(Scene& scene, int settleSteps) {
    LevelView v;
    v.solver = std::make_unique<physics::Solver>();
    v.level = pt::BuildLevelScene(*v.solver, 9);
    pt::Run(*v.solver, settleSteps);

    GameObject& env = scene.CreateObject("Environment");
    env.AddComponent<EnvironmentLook>();

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            GameObject& rod = scene.CreateObject("Rod");
            rod.layer = pt::kRodLayer;
            rod.transform().localPosition = pt::RodPosition(x, y) - glm::vec3(0, pt::kRodBase, 0);
            // The rod mesh is one unit across and runs from y 0 to 1, so the scale is directly the
            // diameter and the height, growing upward from the position above.
            rod.transform().localScale = {2 * pt::kRodRadius, pt::kRodTop, 2 * pt::kRodRadius};
            auto& mr = rod.AddComponent<MeshRenderer>();
            mr.mesh = MeshKind::Rod;
            mr.material.color = Material::FromHex(0xf4f1ea);
            mr.material.SetFloat("_Outline", 5.0f);
            mr.material.SetColor("_OutlineColor", Material::FromHex(0x3a3f55));
        }
    for (size_t r = 0; r < v.level.ropes.size(); ++r) {
        GameObject& o = scene.CreateObject("Rope");
        auto& rr = o.AddComponent<RopeRenderer>();
        // The renderer borrows the solver. Returning the view moves the unique_ptr but not the
        // solver itself, so this address stays good.
        rr.solver = v.solver.get();
        rr.actor = v.level.ropes[r];
        rr.thickness = 2 * pt::kThickness;
        rr.material.shading = Material::Shading::Rope;
        rr.material.color = RopeColor(int(r));
        rr.material.SetColor("_EmissionColor", RopeColor(int(r)) * 0.5f);
        // Kept while the loop goes on creating objects, so components must not move in memory as
        // the scene grows.
        v.ropes.push_back(&rr);
        for (const glm::vec3& h : v.level.handles[r]) {
            GameObject& c = scene.CreateObject("Handle");
            c.transform().localPosition = h - glm::vec3(0, 0.012f, 0);
            // The collar mesh is 1 across and 0.22 high, so this gives a disc 0.115 wide and 0.06
            // × 0.22 = 0.0132 high.
            c.transform().localScale = glm::vec3(0.115f, 0.06f, 0.115f);
            auto& mr = c.AddComponent<MeshRenderer>();
            mr.mesh = MeshKind::Collar;
            mr.material.color = RopeColor(int(r)) * 0.8f;
            // The darkening above scales all four channels, so alpha is put back to opaque.
            mr.material.color.a = 1.0f;
        }
    }
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.transform().localPosition = {0.0f, 2.2f, -1.19f};  // 2.5 from the origin, 62° down
    cam.transform().LookAt({0.0f, 0.0f, 0.08f});
    v.camera = &cam.AddComponent<Camera>();
    // 45° across a 9:16 image is about 72.7° from top to bottom: tan(22.5°) × 16/9 = 0.736, whose
    // angle is 36.4°, doubled.
    v.camera->fieldOfView = Camera::VerticalFromHorizontal(45.0f, 9.0f / 16.0f);
    return v;
}

namespace {

Image& Img(Scene& s, const char* name, GameObject& parent, glm::vec2 pos, glm::vec2 size, glm::vec4 color,
           const char* sprite) {
    Image& i = ui::CreateImage(s, name, parent, size, color, sprite);
    i.rectTransform()->SetAnchoredPosition(pos);
    return i;
}

// CreateText takes the font size before the box size, the reverse of the order here; both
// arguments must stay in their places.
Text& Label(Scene& s, const char* name, GameObject& parent, const char* text, glm::vec2 pos, glm::vec2 size,
            float fontSize, glm::vec4 color, bool bold) {
    Text& t = ui::CreateText(s, name, parent, text, fontSize, size);
    t.rectTransform()->SetAnchoredPosition(pos);
    t.color = color;
    t.fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
    return t;
}

}  // namespace

PanelView BuildCompletePanel(Scene& s) {
    PanelView v;
    Canvas& canvas = ui::CreateCanvas(s, "Canvas");
    v.root = &canvas.gameObject();
    GameObject& root = canvas.gameObject();
    const glm::vec4 ink(0.16f, 0.18f, 0.27f, 1.0f);

    // Made before its siblings so that it lies behind them in the back-to-front walk. The size is
    // only a start value, as Stretch then fits the image to its parent.
    Image& dim = ui::CreateImage(s, "Dim", root, {100, 100}, glm::vec4(0.05f, 0.06f, 0.12f, 0.45f));
    dim.rectTransform()->Stretch();

    // Level label and coin counter on top, as the HUD shows them.
    Img(s, "CoinPill", root, {330, 860}, {300, 96}, glm::vec4(0.1f, 0.12f, 0.2f, 0.55f), "pill");
    Img(s, "CoinIcon", root, {225, 860}, {84, 84}, glm::vec4(1), "coin");
    Label(s, "Coins", root, "1,250", {350, 860}, {200, 90}, 54, glm::vec4(1), true);
    Label(s, "Level", root, "LEVEL 12", {-300, 860}, {400, 100}, 64, glm::vec4(1), true);

    v.panel = &Img(s, "Panel", root, {0, -40}, {900, 1080}, glm::vec4(1.0f, 0.99f, 0.97f, 1.0f), "panel");
    GameObject& p = v.panel->gameObject();
    Img(s, "Ribbon", p, {0, 470}, {760, 150}, glm::vec4(0.99f, 0.55f, 0.18f, 1.0f), "button_flat");
    Label(s, "Title", p, "LEVEL COMPLETE!", {0, 474}, {740, 130}, 76, glm::vec4(1), true);
    // The stars stand at x -200, 0 and 200; the middle one is 30 higher and 190 wide instead of
    // 150.
    for (int i = 0; i < 3; ++i)
        Img(s, "Star", p, {float(i - 1) * 200.0f, 290.0f + (i == 1 ? 30.0f : 0.0f)},
            glm::vec2(i == 1 ? 190.0f : 150.0f), glm::vec4(1), "star");
    Img(s, "RewardIcon", p, {-110, 110}, {110, 110}, glm::vec4(1), "coin");
    Label(s, "Reward", p, "+250", {60, 110}, {260, 120}, 96, ink, true);

    Img(s, "BarBack", p, {0, -40}, {720, 56}, glm::vec4(0.86f, 0.85f, 0.88f, 1), "bar");
    v.barFill = &Img(s, "BarFill", p, {0, -40}, {720, 56}, glm::vec4(0.33f, 0.80f, 0.36f, 1), "bar_fill");
    v.barFill->type = Image::Type::Filled;
    v.barFill->fillMethod = Image::FillMethod::Horizontal;
    // Shows 0.65 × 720 = 468 units of the bar. The caption below is a fixed string, so change both
    // together.
    v.barFill->SetFillAmount(0.65f);
    Img(s, "Gift", p, {390, -40}, {120, 120}, glm::vec4(1), "gift");
    Label(s, "Progress", p, "Gift box 65%", {0, -120}, {700, 70}, 44, glm::vec4(ink.r, ink.g, ink.b, 0.7f),
          false);

    v.ring = &Img(s, "Ring", p, {-300, -230}, {150, 150}, glm::vec4(0.98f, 0.34f, 0.36f, 1), "ring");
    v.ring->type = Image::Type::Filled;
    v.ring->fillMethod = Image::FillMethod::Radial360;
    v.ring->fillOrigin = Image::Radial360Top;
    v.ring->SetFillAmount(0.7f);
    // A child of the ring, so the number stays centred on it wherever the ring is placed.
    Label(s, "RingCount", v.ring->gameObject(), "5", {0, 0}, {150, 150}, 70, ink, true);
    Label(s, "Rtl", p, "مستوى مكتمل", {90, -230}, {460, 90}, 52, ink, false);

    v.claim = &ui::CreateButton(s, "Claim", p, {560, 150}, "CLAIM");
    // The factory puts the Image on the button's own object and the label on a child named Text,
    // so the look is changed through those two.
    v.claim->gameObject().GetComponent<RectTransform>()->SetAnchoredPosition({0, -390});
    v.claim->gameObject().GetComponent<Image>()->sprite = "button";
    v.claim->gameObject().GetComponent<Image>()->color = glm::vec4(0.30f, 0.78f, 0.33f, 1);
    if (auto* t = v.claim->gameObject().Find("Text")->GetComponent<Text>()) {
        t->fontSize = 70;
        t->fontStyle = FontStyle::Bold;
        t->color = glm::vec4(1);
    }
    // Hangs from the canvas, not the card, so its position is not relative to the panel like the
    // claim button's.
    v.triple = &ui::CreateButton(s, "Triple", root, {420, 120}, "x3 COINS");
    v.triple->gameObject().GetComponent<RectTransform>()->SetAnchoredPosition({0, -770});
    v.triple->gameObject().GetComponent<Image>()->sprite = "button";
    v.triple->gameObject().GetComponent<Image>()->color = glm::vec4(0.2f, 0.55f, 0.98f, 1);
    v.triple->interactable = false;
    if (auto* t = v.triple->gameObject().Find("Text")->GetComponent<Text>()) {
        t->fontSize = 52;
        t->fontStyle = FontStyle::Bold;
        t->color = glm::vec4(1);
    }
    return v;
}

}  // namespace tu::render::testing
