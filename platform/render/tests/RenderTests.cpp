// Screenshots of synthetic scenes through the real window and renderer (offscreen SDL on Mesa's
// software GL in CI), each checked for what a player must see. The PNGs stay under the build folder.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Renderers.h"
#include "platform/graphics/SkinPattern.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/testing/TestScenes.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePixels.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "platform/window/Window.h"

namespace {

using namespace tu;
using namespace tu::render;
namespace scenes = tu::render::testing;
namespace fs = std::filesystem;

struct Rgb {
    float r, g, b;
};

// Rows are stored one after another with four bytes per pixel, and alpha is dropped. In a 540 wide
// picture, pixel (10, 2) starts at byte (2 * 540 + 10) * 4 = 4360. There is no bounds check, so
// callers must keep x and y inside the picture.
Rgb At(const Picture& img, int x, int y) {
    const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

// Hue in degrees and saturation of a display colour.
void HueSat(Rgb c, float& hue, float& sat) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
    sat = mx > 0 ? d / mx : 0;
    // Greys have no hue, and dividing by d would fail, so they report hue 0. That is also pure
    // red, so callers must look at the saturation before they believe the hue.
    if (d <= 1e-5f) {
        hue = 0;
        return;
    }
    // Adding 6 before the modulo keeps reds that lean to blue positive: (1, 0, 0.5) gives -0.5 + 6
    // = 5.5, so 330 degrees instead of -30.
    if (mx == c.r)
        hue = 60.0f * std::fmod((c.g - c.b) / d + 6.0f, 6.0f);
    else if (mx == c.g)
        hue = 60.0f * ((c.b - c.r) / d + 2.0f);
    else
        hue = 60.0f * ((c.r - c.g) / d + 4.0f);
}

// Pixels of a strongly saturated colour within `tolerance` degrees of `hue`.
int CountHue(const Picture& img, float hue, float tolerance = 9.0f) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float h, s;
            HueSat(At(img, x, y), h, s);
            float dh = std::abs(h - hue);
            // Hue is a circle, so the shorter way round counts: 355 against 5 differs by 350 one
            // way and 10 the other, and 10 is used.
            dh = std::min(dh, 360.0f - dh);
            if (s > 0.55f && dh <= tolerance) ++n;
        }
    return n;
}

// Material colours are linear while the pixels read back are display values, and the sRGB curve
// shifts hue. Linear (1, 0.214, 0) encodes to about (1, 0.5, 0), hue 30, where the raw values
// would give about 13. Without the encoding, CountHue would search for the wrong colour.
float HueOf(glm::vec4 linear) {
    auto enc = [](float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f; };
    float h, s;
    HueSat({enc(linear.r), enc(linear.g), enc(linear.b)}, h, s);
    return h;
}

// Mean absolute channel difference of two images over a box.
float MeanDiff(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    // The box excludes x1 and y1 and must lie inside both pictures. The result runs from 0 for
    // equal to 1 for black against white, and an empty box gives 0.
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            Rgb p = At(a, x, y);
            Rgb q = At(b, x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return n ? float(sum / (3.0 * n)) : 0.0f;
}

// The weights add up to 1, so white gives 1. They are applied to display values, not linear ones,
// so the thresholds in the tests are display brightness too.
float Luma(Rgb c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// The window and renderer are opened once and shared by the suite, while the engine is a plain
// member, so each test starts with an empty scene. That engine is gone before the suite's teardown
// deletes the renderer.
class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The last argument 0 keeps a driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        sWindow = new Window;
        ASSERT_TRUE(sWindow->Open({540, 960, "render tests", false}));
        sRenderer = new Renderer;
        ASSERT_TRUE(sRenderer->Init());
        fs::create_directories(ARTIFACT_DIR);
    }
    // Layout pixels match the window from the start, so widget rectangles read before the first
    // shot are the ones drawn.
    void SetUp() override { Screen::Set(540, 960, Screen::kDefaultDpi); }

    static void TearDownTestSuite() {
        // Teardown reverses the setup: the renderer goes before the window it was initialised
        // under, and SDL shuts down after both.
        delete sRenderer;
        delete sWindow;
        sRenderer = nullptr;
        sWindow = nullptr;
        SDL_Quit();
    }

    // Renders the engine's scene at the window's size (or `drawable`) and keeps the PNG.
    Picture Shot(const char* name, float stepAlpha = 1.0f, glm::ivec2 drawable = {0, 0}) {
        if (drawable.x == 0) drawable = sWindow->drawableSize();
        Letterbox box = sRenderer->LetterboxFor(drawable);
        // Widgets are laid out in the letterbox, not in the whole drawable. The size stays set
        // after the shot, so rectangles read later match the picture just taken.
        Screen::Set(box.size.x, box.size.y, Screen::kDefaultDpi);
        sRenderer->Render(engine.scene(), drawable, stepAlpha);
        Picture img = ReadFramebuffer(drawable.x, drawable.y);
        // Shots that only serve as a comparison pass null and leave no PNG. A failed write is
        // reported but still returns the picture, so the caller's checks run.
        if (name) {
            EXPECT_TRUE(WritePng(fs::path(ARTIFACT_DIR) / (std::string(name) + ".png"), img));
        }
        return img;
    }

    static Window* sWindow;
    static Renderer* sRenderer;
    Engine engine;
};

Window* RenderTest::sWindow = nullptr;
Renderer* RenderTest::sRenderer = nullptr;

TEST_F(RenderTest, LevelInPlayShowsEveryRopeColourOverTheBackground) {
    scenes::LevelView level = scenes::BuildLevel(engine.scene());
    Picture withRopes = Shot("level-in-play");
    ASSERT_FALSE(withRopes.IsFlat());
    // The second shot differs only by the missing ropes. Subtracting its count removes background
    // pixels that happen to share a rope's hue.
    for (RopeRenderer* r : level.ropes) r->SetEnabled(false);
    Picture bare = Shot("level-without-ropes");
    for (int i = 0; i < int(level.ropes.size()); ++i) {
        // Colours are looked up by index, so rope i has to be the one built with RopeColor(i).
        float hue = HueOf(scenes::RopeColor(i));
        int gained = CountHue(withRopes, hue) - CountHue(bare, hue);
        EXPECT_GT(gained, 250) << "rope " << i << " (hue " << hue << ") hardly shows";
    }
}

TEST_F(RenderTest, ChainSkinAndLockedCollarsDrawLinks) {
    scenes::LevelView level = scenes::BuildLevel(engine.scene());
    // Every rope is hidden for the baseline and only rope 7 comes back, so the gained pixels of
    // its hue come from the chain. The level must have at least eight ropes.
    for (RopeRenderer* r : level.ropes) r->SetEnabled(false);
    Picture bare = Shot(nullptr);
    RopeRenderer* rope = level.ropes[7];
    rope->SetEnabled(true);
    rope->style = RopeRenderer::Style::Chain;
    rope->material.shading = Material::Shading::Chain;
    GameObject& lock = engine.scene().CreateObject("Lock");
    lock.transform().localPosition = level.level.handles[7][0];
    lock.transform().localScale = glm::vec3(0.16f);
    auto& mr = lock.AddComponent<MeshRenderer>();
    mr.mesh = MeshKind::ChainCollar;
    mr.material.color = Material::FromHex(0xb8bcc8);
    mr.material.shading = Material::Shading::Chain;
    Picture chained = Shot("chain-rope");
    EXPECT_GT(CountHue(chained, HueOf(scenes::RopeColor(7))) - CountHue(bare, HueOf(scenes::RopeColor(7))),
              250);
    // Laid end to end, 4.6 / 0.06 is about 76 links, so 40 leaves room for another spacing but
    // still fails if only a few are drawn. The stats are read before any further render.
    EXPECT_GT(sRenderer->sceneStats().chainLinks, 40) << "a 4.6 long chain of 0.06 links";
}

// Pixels darker than `luma` (display values).
int CountDark(const Picture& img, float luma) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) n += Luma(At(img, x, y)) < luma;
    return n;
}

// The colour-blind aid's dark marks stay dark on a rope that gives off its own light, and show on
// the rope's collars too.
TEST_F(RenderTest, AidMarksKeepTheirInkOnLitRopesAndCollars) {
    scenes::LevelView level = scenes::BuildLevel(engine.scene());
    auto mark = [](Material& m) {
        m.SetFloat(skin::kAidMark, 5.0f);  // dashes
        m.SetColor(skin::kAidInk, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    };
    Picture plain = Shot(nullptr);
    for (RopeRenderer* r : level.ropes) mark(r->material);
    Picture ropes = Shot("aid-marked-ropes");
    EXPECT_GT(CountDark(ropes, 0.12f) - CountDark(plain, 0.12f), 400) << "the ink is washed out";
    // The collars alone, the ropes out of the way, at the size play draws them.
    for (RopeRenderer* r : level.ropes) r->SetEnabled(false);
    std::vector<MeshRenderer*> collars;
    for (MeshRenderer* m : engine.scene().FindComponents<MeshRenderer>())
        if (m->mesh == MeshKind::Collar) {
            m->transform().localScale = glm::vec3(0.17f);
            collars.push_back(m);
        }
    ASSERT_FALSE(collars.empty());
    Picture plainCollars = Shot(nullptr);
    for (MeshRenderer* m : collars) mark(m->material);
    Picture markedCollars = Shot("aid-marked-collars");
    EXPECT_GT(CountDark(markedCollars, 0.12f) - CountDark(plainCollars, 0.12f), 60)
        << "the collars carry no mark";
}

TEST_F(RenderTest, RopesBlendBetweenPhysicsSteps) {
    scenes::LevelView level = scenes::BuildLevel(engine.scene(), 2);  // still falling: it moves per step
    // The solver is stepped directly and the engine never advances, so the three shots differ only
    // in their blend between the step's start (0) and end (1).
    level.solver->Step(0.04f);
    Picture start = Shot(nullptr, 0.0f);
    Picture end = Shot(nullptr, 1.0f);
    Picture mid = Shot(nullptr, 0.5f);
    float whole = MeanDiff(start, end, 0, 0, start.width, start.height);
    EXPECT_GT(whole, 0.0005f) << "the ropes must move within the step";
    // The half-way picture must be at least a fifth of the whole change away from both ends. A
    // renderer that snapped to either end at 0.5 would make one of these two differences zero.
    EXPECT_GT(MeanDiff(start, mid, 0, 0, start.width, start.height), 0.2f * whole);
    EXPECT_GT(MeanDiff(mid, end, 0, 0, start.width, start.height), 0.2f * whole);
}

TEST_F(RenderTest, CompletePanelStandsOutAndButtonsShowTheirState) {
    scenes::LevelView level =
        scenes::BuildLevel(engine.scene());  // the solver lives as long as the ropes drawn from it
    scenes::PanelView panel = scenes::BuildCompletePanel(engine.scene());
    engine.Advance(1.0 / 60);  // one frame of hooks, so every widget has started
    // The panel is hidden only after its widgets have started, to photograph the scene behind it,
    // then shown again for the real shot.
    panel.root->SetActive(false);
    Picture behind = Shot(nullptr);
    panel.root->SetActive(true);
    Picture shot = Shot("level-complete-panel");
    ASSERT_FALSE(shot.IsFlat());

    UiRect r = panel.panel->rectTransform()->ScreenRect();
    // The 30 pixel inset keeps the panel's edges out of the average.
    int x0 = int(r.min.x) + 30, x1 = int(r.max.x) - 30, y0 = int(r.min.y) + 30, y1 = int(r.max.y) - 30;
    EXPECT_GT(MeanDiff(shot, behind, x0, y0, x1, y1), 0.15f) << "the panel must cover the scene behind it";

    // The disabled button is drawn at 40% over a dimmed scene: clearly paler than the claim button.
    UiRect claim = panel.claim->gameObject().GetComponent<RectTransform>()->ScreenRect();
    UiRect triple = panel.triple->gameObject().GetComponent<RectTransform>()->ScreenRect();
    // Averages the saturation of every second pixel in both directions, inside margins that leave
    // out the button's edges. A box too small for the margins gives 0.
    auto saturation = [&](const UiRect& b) {
        double sum = 0;
        int n = 0;
        for (int y = int(b.min.y) + 10; y < int(b.max.y) - 20; y += 2)
            for (int x = int(b.min.x) + 20; x < int(b.max.x) - 20; x += 2, ++n) {
                float h, s;
                HueSat(At(shot, x, y), h, s);
                sum += s;
            }
        return n ? sum / n : 0.0;
    };
    EXPECT_GT(saturation(claim), saturation(triple) + 0.15);

    // Text: the title row holds both the white letters and the ribbon's orange.
    UiRect title = panel.panel->gameObject().Find("Title")->GetComponent<RectTransform>()->ScreenRect();
    // Only near-white passes 0.95. An orange such as (1, 0.6, 0.1) has a luma of about 0.65, so
    // the ribbon is not counted as letters.
    int white = 0;
    for (int y = int(title.min.y); y < int(title.max.y); ++y)
        for (int x = int(title.min.x); x < int(title.max.x); ++x) white += Luma(At(shot, x, y)) > 0.95f;
    EXPECT_GT(white, 800) << "title letters";
    EXPECT_GT(sRenderer->uiStats().textLines, 8);
}

TEST_F(RenderTest, FillAmountsShowOnlyTheirShare) {
    scenes::PanelView panel = scenes::BuildCompletePanel(engine.scene());
    engine.Advance(1.0 / 60);
    // Brightness right of the bar's 65% mark (the fill is green, the back grey), and in the ring's
    // missing sector at the upper left (clockwise from the top, 70% leaves 252°..360°).
    UiRect bar = panel.barFill->rectTransform()->ScreenRect();
    UiRect ring = panel.ring->rectTransform()->ScreenRect();
    // u is a fraction of the bar's full width, sampled at mid height: 0.3 lies inside the 65% fill
    // and 0.85 beyond it.
    auto greenAt = [&](const Picture& img, float u) {
        int x = int(bar.min.x + u * bar.width()), y = int(bar.center().y);
        float h, s;
        HueSat(At(img, x, y), h, s);
        return s > 0.4f && h > 90 && h < 150;
    };
    auto redAt = [&](const Picture& img, glm::vec2 dir) {
        // Samples the ring's band close to its outer edge. For a ring 100 wide the radius is 46,
        // and direction (0.7, -0.7) lands 32.2 right of and 32.2 above the centre, since y grows
        // downwards.
        float rad = 0.5f * ring.width() * (1.0f - 0.08f);
        glm::vec2 p = ring.center() + dir * rad;
        float h, s;
        HueSat(At(img, int(p.x), int(p.y)), h, s);
        // Red sits at the seam of the hue circle, so both ends of the range are accepted.
        return s > 0.4f && (h < 15 || h > 345);
    };
    Picture img = Shot("fills");
    EXPECT_TRUE(greenAt(img, 0.3f));
    EXPECT_FALSE(greenAt(img, 0.85f));
    EXPECT_TRUE(redAt(img, {0.7f, -0.7f}));    // upper right: swept first
    EXPECT_FALSE(redAt(img, {-0.7f, -0.7f}));  // upper left: not yet
    // The same points must turn green and red once both are full. This shows that the misses above
    // came from the fill amount and not from sampling beside the widgets.
    panel.barFill->SetFillAmount(1.0f);
    panel.ring->SetFillAmount(1.0f);
    Picture full = Shot(nullptr);
    EXPECT_TRUE(greenAt(full, 0.85f));
    EXPECT_TRUE(redAt(full, {-0.7f, -0.7f}));
}

// An image's own pixels show in its rectangle, the right way up, and go to the GPU only when their
// version moves on (a video's picture is uploaded once, however many frames show it).
TEST_F(RenderTest, ImagePixelsShowUprightAndUploadOnlyWhenChanged) {
    Canvas& canvas = ui::CreateCanvas(engine.scene(), "Canvas");
    Image& image = ui::CreateImage(engine.scene(), "Picture", canvas.gameObject(), {600, 600});
    auto pixels = std::make_shared<ImagePixels>();
    auto paint = [&](glm::u8vec3 top, glm::u8vec3 bottom) {
        pixels->width = pixels->height = 8;
        pixels->rgba.assign(8 * 8 * 4, 255);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (int k = 0; k < 3; ++k)
                    pixels->rgba[size_t((y * 8 + x) * 4 + k)] = (y < 4 ? top : bottom)[k];
        ++pixels->version;
    };
    paint({230, 30, 30}, {30, 30, 230});
    image.pixels = pixels;
    engine.Advance(1.0 / 60);
    UiRect r = image.rectTransform()->ScreenRect();
    auto hueAt = [&](const Picture& img, float v) {
        float h, sat;
        HueSat(At(img, int(r.center().x), int(r.min.y + v * r.height())), h, sat);
        return sat > 0.5f ? h : -1.0f;
    };
    Picture first = Shot("image_pixels");
    EXPECT_EQ(sRenderer->uiStats().pictureUploads, 1);
    EXPECT_NEAR(hueAt(first, 0.25f), 0.0f, 10.0f) << "the top row is at the top";
    EXPECT_NEAR(hueAt(first, 0.75f), 240.0f, 10.0f);
    Shot(nullptr);
    EXPECT_EQ(sRenderer->uiStats().pictureUploads, 0) << "unchanged pixels are not sent again";
    paint({30, 230, 30}, {30, 230, 30});
    Picture changed = Shot(nullptr);
    EXPECT_EQ(sRenderer->uiStats().pictureUploads, 1);
    EXPECT_NEAR(hueAt(changed, 0.25f), 120.0f, 10.0f);
}

TEST_F(RenderTest, EffectsAreDeterministicAndColourful) {
    scenes::LevelView level =
        scenes::BuildLevel(engine.scene());  // the solver lives as long as the ropes drawn from it
    GameObject& fx = engine.scene().CreateObject("Confetti");
    fx.transform().localPosition = {0.0f, 0.3f, 0.0f};
    fx.transform().localScale = glm::vec3(0.5f);
    auto& confetti = fx.AddComponent<ParticleEffect>();
    confetti.kind = ParticleEffect::Kind::Confetti;
    confetti.duration = 2.5f;
    // A fixed seed keeps the burst the same from run to run.
    confetti.seed = 7;
    Picture before = Shot(nullptr);
    confetti.Play();
    engine.Advance(0.5);
    Picture a = Shot("confetti");
    // No frame runs between these two shots, so any difference would mean that drawing itself
    // changes the particles.
    Picture b = Shot(nullptr);
    EXPECT_EQ(a.rgba, b.rgba) << "the same moment draws the same picture";
    // The mean covers the whole picture, most of which the confetti leaves alone, hence the small
    // threshold.
    EXPECT_GT(MeanDiff(a, before, 0, 0, a.width, a.height), 0.0015f);

    GameObject& lock = engine.scene().CreateObject("Explosion");
    lock.transform().localPosition = {0.7f, 0.1f, -0.7f};
    lock.transform().localScale = glm::vec3(0.4f);
    auto& boom = lock.AddComponent<ParticleEffect>();
    boom.kind = ParticleEffect::Kind::LockExplosion;
    boom.startColor = Material::FromHex(0xffcc33);
    GameObject& puffObj = engine.scene().CreateObject("Puff");
    puffObj.transform().localPosition = {-0.7f, 0.15f, 0.0f};
    puffObj.transform().localScale = glm::vec3(0.5f);
    auto& puff = puffObj.AddComponent<ParticleEffect>();
    puff.kind = ParticleEffect::Kind::Puff;
    puff.startColor = Material::FromHex(0x2f6ff0);
    boom.Play();
    puff.Play();
    // Nine frames of 1/60 s bring both bursts to 0.15 s. The billboard count below is for the
    // whole scene, where the confetti is only 0.65 s into its 2.5 s.
    engine.Advance(0.15);
    Shot("effects");
    EXPECT_GT(sRenderer->sceneStats().billboards, 80);
}

TEST_F(RenderTest, LetterboxKeepsThePortraitLayoutInWideAndTallWindows) {
    scenes::LevelView level =
        scenes::BuildLevel(engine.scene());  // the solver lives as long as the ropes drawn from it
    scenes::BuildCompletePanel(engine.scene());
    engine.Advance(1.0 / 60);
    struct Case {
        const char* name;
        glm::ivec2 size;
    };
    // 540 by 500 is a ratio of 1.08, wider than the layout allows, so bars appear left and right.
    // 300 by 960 is 0.3125, too narrow, so they appear above and below. Both sizes fit inside the
    // 540 by 960 window.
    for (Case c : {Case{"letterbox-wide", {540, 500}}, Case{"letterbox-tall", {300, 960}}}) {
        SCOPED_TRACE(c.name);
        Picture img = Shot(c.name, 1.0f, c.size);
        Letterbox box = sRenderer->LetterboxFor(c.size);
        const bool wideCase = c.size.x > c.size.y;
        EXPECT_NEAR(float(box.size.x) / float(box.size.y),
                    wideCase ? Letterbox::kWidest : Letterbox::kTallest, 0.01f);
        // Outside the box: the bar colour; inside: the picture.
        bool wide = box.origin.x > 0;
        // One pixel in from the edge, half way along it, is inside a bar in either case.
        Rgb bar = wide ? At(img, 1, c.size.y / 2) : At(img, c.size.x / 2, 1);
        EXPECT_LT(Luma(bar), 0.06f);
        Rgb inside = At(img, box.origin.x + box.size.x / 2, box.origin.y + 8);
        EXPECT_GT(Luma(inside), 0.2f);
    }
}

}  // namespace

namespace {

// Japanese and Chinese have no spaces: a sentence wider than its box breaks between characters and
// stays inside the box (a closing mark stays with the character before it).
TEST_F(RenderTest, TextWithoutSpacesWrapsInsideItsBox) {
    Canvas& canvas = ui::CreateCanvas(engine.scene(), "Canvas");
    ui::CreateImage(engine.scene(), "Back", canvas.gameObject(), {1080, 1920}, glm::vec4(1.0f));
    Text& t = ui::CreateText(engine.scene(), "Sentence", canvas.gameObject(),
                             "次の画面で「許可」をタップすると、好きなものの広告が表示されるよ。", 60.0f,
                             {500, 600});
    t.color = glm::vec4(0, 0, 0, 1);
    engine.Advance(1.0 / 60);
    Picture shot = Shot("text-without-spaces");
    EXPECT_GE(sRenderer->uiStats().textLines, 3);
    UiRect box = t.rectTransform()->ScreenRect();
    // A closing mark may hang one character past the edge, as typesetters allow.
    const int glyph = int(60.0f * box.width() / 500.0f) + 1;
    int inside = 0, outside = 0;
    for (int y = int(box.min.y); y < int(box.max.y); ++y)
        for (int x = 0; x < shot.width; ++x)
            if (Luma(At(shot, x, y)) < 0.5f)
                (x >= int(box.min.x) - glyph && x <= int(box.max.x) + glyph ? inside : outside)++;
    EXPECT_GT(inside, 500) << "the sentence is drawn";
    EXPECT_EQ(outside, 0) << "no line runs past the box";
}

// A phrase longer than its box (a translation that wraps, one long word, a big number) is set smaller
// so that it stays on its chip instead of spilling white letters over the floor around it, and a word
// is not cut in two while a smaller size would hold it whole.
TEST_F(RenderTest, LongPhrasesShrinkIntoTheirBox) {
    struct Case {
        const char* name;
        const char* text;
        glm::vec2 box;
        float fontSize;
        bool wrap;
        int lines;
    };
    const Case cases[] = {
        {"wraps-past-its-chip", "НАЖМИ, ЧТОБЫ НАЧАТЬ", {600, 110}, 76, true, 2},
        {"one-word-wider-than-its-box", "HERAUSFORDERUNGEN", {560, 110}, 76, true, 1},
        {"one-word-in-a-tall-box", "HERAUSFORDERUNGEN", {560, 300}, 76, true, 1},
        {"counter-without-wrapping", "1,234,567,890", {300, 100}, 64, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine local;
        Canvas& canvas = ui::CreateCanvas(local.scene(), "Canvas");
        Image& back =
            ui::CreateImage(local.scene(), "Back", canvas.gameObject(), {100, 100}, glm::vec4(0, 0, 0, 1));
        back.rectTransform()->Stretch();
        Image& chip = ui::CreateImage(local.scene(), "Chip", canvas.gameObject(), c.box + glm::vec2(20),
                                      glm::vec4(0.2f, 0.2f, 0.3f, 1));
        Text& text = ui::CreateText(local.scene(), "Caption", chip.gameObject(), c.text, c.fontSize, c.box);
        text.color = glm::vec4(1);
        text.fontStyle = FontStyle::Bold;
        text.wrap = c.wrap;
        local.Advance(1.0 / 60);
        Picture shot = [&] {
            const glm::ivec2 drawable = sWindow->drawableSize();
            Letterbox box = sRenderer->LetterboxFor(drawable);
            Screen::Set(box.size.x, box.size.y, Screen::kDefaultDpi);
            sRenderer->Render(local.scene(), drawable, 1.0f);
            Picture img = ReadFramebuffer(drawable.x, drawable.y);
            EXPECT_TRUE(WritePng(fs::path(ARTIFACT_DIR) / (std::string("text-fit-") + c.name + ".png"), img));
            return img;
        }();
        UiRect r = chip.rectTransform()->ScreenRect();
        int inside = 0, outside = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                if (Luma(At(shot, x, y)) < 0.6f) continue;
                bool in = x >= int(r.min.x) - 1 && x <= int(r.max.x) + 1 && y >= int(r.min.y) - 1 &&
                          y <= int(r.max.y) + 1;
                ++(in ? inside : outside);
            }
        EXPECT_GT(inside, 300) << "the letters show";
        EXPECT_EQ(outside, 0) << "letters outside the chip";
        EXPECT_LE(sRenderer->uiStats().textLines, c.lines) << "a word cut between lines";
    }
}

}  // namespace
