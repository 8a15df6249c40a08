// Every screen of a level's life drawn by the real window and renderer (SDL's offscreen driver, Mesa's
// software GL), saved as PNG artifacts and checked for what a player must see: a picture, the ropes in
// their colours where the solver has them, panels that stand out from the scene behind, the level
// framed below the interface, and buttons a finger can hit. The game is driven as a player drives it:
// taps on rods through the camera and on buttons where they are drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/common.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "app/DesktopFrontEnd.h"
#include "app/GameApp.h"
#include "economy/DailyRewardManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "platform/anim/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/EnvironmentLook.h"
#include "platform/graphics/Renderers.h"
#include "platform/input/Pointer.h"
#include "platform/net/ServerTime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Screenshot.h"
#include "platform/render/TextAtlas.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/Rod.h"
#include "puzzle/RodGeometry.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeActor.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/SelectionHighlight.h"
#include "scene/SceneLayout.h"
#include "scene/SceneLook.h"
#include "scene/testing/TestLevels.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Frames are drawn in software, so time moves in coarse frames; physics still steps at 0.04 s.
constexpr double kFrame = 1.0 / 20;

// ---------------------------------------------------------------------------------------------
// Levels

using scenetest::RodSpec;
using scenetest::SnapshotLevelJson;

// Two rods, one rope: rod 0's end onto rod 1 passes it.
json OneRopeLevel(int id) {
    return SnapshotLevelJson(id, 0, 0, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}});
}

// The full 3 × 3 grid with four ropes and a move limit. Rope 0 (rods 0 and 1) finishes with one move
// while the others stay, so the level goes on.
json GridLevel(int id) {
    const float c = 0.7f;
    return SnapshotLevelJson(id, 1, 9,
                             {{-c, -c, {0}},
                              {0, -c, {0}},
                              {c, -c, {1}},  //
                              {-c, 0, {3}},
                              {0, 0, {2}},
                              {c, 0, {1}},  //
                              {-c, c, {3}},
                              {0, c, {}},
                              {c, c, {2}}});
}

// ---------------------------------------------------------------------------------------------
// Pictures

struct Hsv {
    float h = 0, s = 0, v = 0;  // degrees, 0..1, 0..1
};

Hsv ToHsv(float r, float g, float b) {
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    Hsv o;
    o.v = mx;
    o.s = mx > 0 ? d / mx : 0;
    if (d <= 0) return o;
    if (mx == r)
        o.h = 60.0f * std::fmod((g - b) / d + 6.0f, 6.0f);
    else if (mx == g)
        o.h = 60.0f * ((b - r) / d + 2.0f);
    else
        o.h = 60.0f * ((r - g) / d + 4.0f);
    return o;
}

Hsv PixelHsv(const tu::Picture& p, int x, int y) {
    const uint8_t* c = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
    return ToHsv(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
}

float HueDistance(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 360.0f - d);
}

// A linear material colour as it lands on screen, before lighting.
Hsv ScreenHsv(glm::vec4 linear) {
    auto s = [](float c) { return std::pow(std::clamp(c, 0.0f, 1.0f), 1.0f / 2.2f); };
    return ToHsv(s(linear.r), s(linear.g), s(linear.b));
}

// Share of the pixels that are not the picture's most common colour.
double ShareAwayFromCommonest(const tu::Picture& p) {
    std::map<uint32_t, size_t> counts;
    for (int y = 0; y < p.height; y += 2)
        for (int x = 0; x < p.width; x += 2) ++counts[p.Pixel(x, y)];
    size_t most = 0, total = 0;
    for (auto& [c, n] : counts) most = std::max(most, n), total += n;
    return total ? 1.0 - double(most) / double(total) : 0.0;
}

// Share of the pixels inside `box` where the two pictures differ clearly in some channel.
double ShareChanged(const tu::Picture& a, const tu::Picture& b, tu::UiRect box) {
    const int x0 = std::max(0, int(box.min.x)), y0 = std::max(0, int(box.min.y));
    const int x1 = std::min(a.width, int(box.max.x)), y1 = std::min(a.height, int(box.max.y));
    size_t changed = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &a.rgba[(size_t(y) * size_t(a.width) + size_t(x)) * 4];
            const uint8_t* q = &b.rgba[(size_t(y) * size_t(b.width) + size_t(x)) * 4];
            int d = 0;
            for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(p[k]) - int(q[k])));
            changed += d > 48;
            ++total;
        }
    return total ? double(changed) / double(total) : 0.0;
}

// Share of the pixels inside `box` of a strong colour near `hue`.
double ShareOfHue(const tu::Picture& p, tu::UiRect box, float hue) {
    const int x0 = std::max(0, int(box.min.x)), y0 = std::max(0, int(box.min.y));
    const int x1 = std::min(p.width, int(std::ceil(box.max.x))),
              y1 = std::min(p.height, int(std::ceil(box.max.y)));
    size_t hits = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Hsv h = PixelHsv(p, x, y);
            hits += h.s > 0.5f && HueDistance(h.h, hue) < 12.0f;
            ++total;
        }
    return total ? double(hits) / double(total) : 0.0;
}

// ---------------------------------------------------------------------------------------------
// The game in a window

struct ScreenSize {
    int width, height;
};
void PrintTo(const ScreenSize& s, std::ostream* os) {
    *os << s.width << " × " << s.height;
}

// The game in a window of a given size. Screens drawn at both sizes are value-parameterised tests
// (Screens); the rest run at the window's first size (FirstSize).
class ScreensBase : public ::testing::Test {
protected:
    virtual ScreenSize Size() const = 0;

    static void SetUpTestSuite() {
        // Always the offscreen driver: the test must run the same on a desktop and in CI.
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->name());
        std::replace(name.begin(), name.end(), '/', '-');
        root = fs::temp_directory_path() / ("twistup-screens-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "levels");
        fs::create_directories(root / "config");
        fs::create_directories(ARTIFACT_DIR);
    }

    void TearDown() override {
        window.reset();
        app.reset();
        fs::remove_all(root);
    }

    // A fresh profile and level folder for another run of the app within one test.
    void Restart() {
        TearDown();
        SetUp();
    }

    void WriteLevel(const std::string& name, const json& level) {
        std::ofstream(root / "assets" / "levels" / (name + ".json")) << level.dump(1);
    }

    // Boots the app with a remote configuration (the keys every test relies on are always written, so
    // no value carries over from an earlier test in the same process) and runs until play begins.
    void Boot(const std::string& claimLayout, int lastLevel = 0,
              const std::function<void(tu::PreferenceStore&)>& save = {},
              const std::vector<std::pair<std::string, std::string>>& remote = {}) {
        const ScreenSize size = Size();
        // The calendar on, so the store shows its page (no time host here: it never opens).
        json keys = {"claimx3_type", "challenge_mode", "is_daily_reward_active"},
             values = {claimLayout, "true", "true"};
        for (const auto& [k, v] : remote) keys.push_back(k), values.push_back(v);
        json config = {{"tag", "screens"}, {"data", {{"keys", keys}, {"values", values}}}};
        std::ofstream(root / "remote.json") << config.dump();
        GameAppOptions o;
        o.profileDir = root / "profile";
        o.assetsDir = root / "assets";
        o.configDir = root / "config";
        o.remoteConfigPath = root / "remote.json";
        o.screenWidth = size.width;
        o.screenHeight = size.height;
        app = std::make_unique<GameApp>(o);
        if (lastLevel > 0) app->prefs().SetInt("LastLevel", lastLevel);
        if (save) save(app->prefs());
        window = std::make_unique<DesktopFrontEnd>();
        DesktopFrontEnd::Settings ws;
        ws.width = size.width;
        ws.height = size.height;
        ws.vsync = false;
        ASSERT_TRUE(window->Open(*app, ws)) << "no offscreen window with GLES 3.0";
        Run(0.5);
        ASSERT_TRUE(app->gameLoaded());
    }

    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-6; t += kFrame) {
            window->PumpEvents();
            app->engine().Frame(kFrame);
            window->Present();
        }
    }

    tu::Scene& scene() { return app->engine().scene(); }

    std::string StateName() {
        tu::GameObject* current = app->game().stateMachine->currentState();
        if (!current) return "";
        for (auto& c : current->components())
            if (dynamic_cast<tu::State*>(c.get())) return c->TypeName();
        return "";
    }

    Rod* FindRod(int name) {
        for (const auto& r : app->game().levelManager->Rods)
            if (r && r->RodName == name && r->gameObject().activeInHierarchy()) return r.get();
        return nullptr;
    }

    // A finger's quick tap just below the rod's top, where it is widest on screen.
    void TapRod(int name) {
        Rod* rod = FindRod(name);
        ASSERT_NE(rod, nullptr) << "rod " << name;
        glm::vec3 s =
            app->game().camera->WorldToScreenPoint(rod->transform().TransformPoint(RodGeometry::kTapPoint));
        ASSERT_GT(s.z, 0.0f);
        Tap({s.x, s.y});
    }

    void Tap(glm::vec2 p) {
        tu::Pointer::Main().Queue(tu::Pointer::Phase::Move, p);
        tu::Pointer::Main().Queue(tu::Pointer::Phase::Down, p);
        tu::Pointer::Main().Queue(tu::Pointer::Phase::Up, p);
        Run(0.15);
    }

    // The active object whose path ends with `path` ("Card" under a named screen, say).
    tu::GameObject* Find(const std::string& path) {
        tu::GameObject* found = nullptr;
        auto walk = [&](auto& self, tu::GameObject& o) -> void {
            if (found || !o.activeInHierarchy()) return;
            const std::string p = o.Path();
            if (p.size() >= path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0 &&
                (p.size() == path.size() || p[p.size() - path.size() - 1] == '/')) {
                found = &o;
                return;
            }
            for (size_t i = 0; i < o.childCount(); ++i) self(self, o.GetChild(i));
        };
        for (size_t i = 0; i < scene().rootCount() && !found; ++i) walk(walk, scene().root(i));
        return found;
    }

    // The screen box of a showing widget; empty (and a failure) when it is not showing.
    tu::UiRect ScreenBox(const std::string& path) {
        tu::GameObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path << " is not showing";
        return o ? o->GetComponent<tu::RectTransform>()->ScreenRect() : tu::UiRect{};
    }

    // Taps a button where it is drawn, as a finger would.
    void TapButton(const std::string& name) {
        tu::GameObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name << " is not showing";
        Tap(o->GetComponent<tu::RectTransform>()->ScreenRect().center());
    }

    std::string ShotName(const std::string& name) const {
        const ScreenSize s = Size();
        return name + "-" + std::to_string(s.width) + "x" + std::to_string(s.height) + ".png";
    }

    // Draws the current frame again, keeps it as an artifact and reads it back.
    tu::Picture Shot(const std::string& name) {
        const fs::path path = fs::path(ARTIFACT_DIR) / ShotName(name);
        tu::Picture p;
        EXPECT_TRUE(window->SaveScreenshot(path)) << path;
        EXPECT_TRUE(tu::ReadPng(path, p)) << path;
        EXPECT_EQ(p.width, Size().width);
        EXPECT_EQ(p.height, Size().height);
        EXPECT_GT(ShareAwayFromCommonest(p), 0.05) << name << " is (nearly) one flat colour";
        return p;
    }

    // The same frame with one widget tree drawn at zero size: the scene behind it. (Hiding it would
    // run its hooks and restart its appearance.)
    tu::Picture Behind(tu::GameObject& overlay) {
        const fs::path path = root / "behind.png";
        tu::Picture p;
        const glm::vec3 scale = overlay.transform().localScale;
        overlay.transform().localScale = glm::vec3(0.0f);
        EXPECT_TRUE(window->SaveScreenshot(path));
        overlay.transform().localScale = scale;
        EXPECT_TRUE(tu::ReadPng(path, p));
        return p;
    }

    // The panel covers what is behind it over most of its box.
    void ExpectStandsOut(const std::string& path, const tu::Picture& front, double minShare) {
        tu::GameObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        const tu::Picture back = Behind(*o);
        const tu::UiRect box = o->GetComponent<tu::RectTransform>()->ScreenRect();
        const double share = ShareChanged(front, back, box);
        EXPECT_GE(share, minShare) << path << " hardly differs from the scene behind it";
        std::printf("%s: %.0f%% of its box differs from the scene behind\n", path.c_str(), share * 100);
    }

    // Every unfinished rope shows its own colour along most of its particles.
    void ExpectRopesInTheirColours(const tu::Picture& p) {
        tu::Camera& camera = *app->game().camera;
        const int radius = std::max(3, p.width / 120);
        int ropes = 0;
        for (const auto& rope : app->game().levelManager->Ropes) {
            if (!rope || rope->IsFinished() || !rope->Actor || !rope->mExtrudedRenderer) continue;
            ++ropes;
            const Hsv want = ScreenHsv(rope->mExtrudedRenderer->material.color);
            int visible = 0, hits = 0;
            for (const glm::vec3& w : rope->Actor->GetSolverValues().Positions) {
                const glm::vec3 s = camera.WorldToScreenPoint(w);
                const int cx = int(s.x), cy = int(s.y);
                if (s.z <= 0 || cx < radius || cy < radius || cx >= p.width - radius ||
                    cy >= p.height - radius)
                    continue;
                ++visible;
                bool hit = false;
                for (int y = cy - radius; y <= cy + radius && !hit; ++y)
                    for (int x = cx - radius; x <= cx + radius && !hit; ++x) {
                        const Hsv h = PixelHsv(p, x, y);
                        hit = h.s > 0.3f && h.v > 0.2f && HueDistance(h.h, want.h) < 22.0f;
                    }
                hits += hit;
            }
            EXPECT_GT(visible, 10) << "rope " << rope->RopeIndex << " is off screen";
            EXPECT_GE(hits, visible * 6 / 10)
                << "rope " << rope->RopeIndex << " (hue " << want.h << ") shows its colour at " << hits
                << " of " << visible << " particles";
        }
        EXPECT_GT(ropes, 0);
    }

    // Everything a finger must hit is at least the minimum tap size on this screen.
    void ExpectBigTapTargets() {
        const float scale = app->game().canvas->scaleFactor();
        for (tu::Button* b : scene().FindComponents<tu::Button>()) {
            if (!b->gameObject().activeInHierarchy() || !b->IsInteractable()) continue;
            const glm::vec2 size = b->gameObject().GetComponent<tu::RectTransform>()->ScreenRect().size();
            EXPECT_GE(std::min(size.x, size.y), look::kMinTap * scale - 1.0f)
                << b->gameObject().Path() << " is " << size.x << " × " << size.y << " px";
        }
    }

    fs::path root;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<DesktopFrontEnd> window;
};

class Screens : public ScreensBase, public ::testing::WithParamInterface<ScreenSize> {
protected:
    ScreenSize Size() const override { return GetParam(); }
};

class FirstSize : public ScreensBase {
protected:
    ScreenSize Size() const override { return {540, 960}; }
};

// A level in play, an end lifted over its rod, and a finished rope shrinking away; the grid sits below
// the interface and fills the width.
TEST_P(Screens, PlayLiftAndFinish) {
    WriteLevel("Level1", GridLevel(0));
    Boot("coinx3");
    ASSERT_EQ(StateName(), "SelectState");
    Run(0.5);

    tu::Picture play = Shot("play");
    ExpectRopesInTheirColours(play);
    ExpectBigTapTargets();
    {
        // The level's environment is showing: its sky colour at the very top of the screen.
        const tu::EnvironmentLook* env = scene().FindComponent<tu::EnvironmentLook>();
        ASSERT_NE(env, nullptr) << "no environment is active";
        auto srgb = [](float c) { return 255.0f * std::pow(std::clamp(c, 0.0f, 1.0f), 1.0f / 2.2f); };
        const uint8_t* top = &play.rgba[size_t(play.width / 2) * 4];
        EXPECT_NEAR(top[0], srgb(env->skyTop.r), 20.0f);
        EXPECT_NEAR(top[1], srgb(env->skyTop.g), 20.0f);
        EXPECT_NEAR(top[2], srgb(env->skyTop.b), 20.0f);
    }
    {
        // Framing: every rod inside the screen, its top below the lowest piece of the interface, and the
        // rods with their rings spanning 80-92 % of the width.
        float hudBottom = 0;
        for (const char* w : {"Hud/LevelChip", "Hud/Coins", "Hud/RestartButton", "Hud/MoveCountPanel/MoveUI"})
            hudBottom = std::max(hudBottom, ScreenBox(w).max.y);
        if (tu::GameObject* store = Find("Hud/StoreButton"))  // not on the first level
            hudBottom = std::max(hudBottom, store->GetComponent<tu::RectTransform>()->ScreenRect().max.y);
        tu::Camera& camera = *app->game().camera;
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (const auto& rod : app->game().levelManager->Rods) {
            if (!rod || !rod->gameObject().activeInHierarchy()) continue;
            for (float h : {-layout::kRodBaseHeight, layout::kRodLength + layout::kRodRadius})
                for (float side : {-1.0f, 1.0f}) {
                    // The rings reach 0.085 from the axis, across the view.
                    const glm::vec3 axis = rod->transform().TransformPoint({0, 0, h});
                    const glm::vec3 s =
                        camera.WorldToScreenPoint(axis + camera.transform().right() * (0.085f * side));
                    left = std::min(left, s.x), right = std::max(right, s.x);
                    top = std::min(top, s.y), bottom = std::max(bottom, s.y);
                }
        }
        const float w = float(play.width), h = float(play.height);
        EXPECT_GT(top, hudBottom) << "the interface covers the back row of rods";
        EXPECT_GT(left, 0.03f * w);
        EXPECT_LT(right, 0.97f * w);
        EXPECT_GE(right - left, 0.80f * w) << "the rods are small on screen";
        EXPECT_LE(right - left, 0.92f * w) << "the rods crowd the edges";
        EXPECT_LT(bottom, 0.92f * h) << "the front row reaches into the banner strip";
        std::printf("rods span %.1f%% of the width, from %.0f to %.0f px down\n", 100 * (right - left) / w,
                    top, bottom);
    }

    TapRod(0);
    Run(0.4);
    ASSERT_EQ(StateName(), "TargetingState") << "the end should be up, waiting for a rod to go to";
    tu::Picture lifted = Shot("lift");
    ExpectRopesInTheirColours(lifted);
    {
        // The lifted end is marked, and so are the rods it may go to: the same frame drawn with the
        // highlight switched off differs around the end and around a rod with room.
        auto* highlight = scene().FindComponent<SelectionHighlight>();
        ASSERT_NE(highlight, nullptr);
        ASSERT_NE(highlight->litEnd(), nullptr) << "nothing is lit while an end is in the air";
        tu::Camera& camera = *app->game().camera;
        const float px = float(lifted.width) / 540.0f;
        auto around = [&](glm::vec3 world, float half) {
            const glm::vec3 c = camera.WorldToScreenPoint(world);
            return tu::UiRect{{c.x - half * px, c.y - half * px}, {c.x + half * px, c.y + half * px}};
        };
        const tu::UiRect endBox = around(highlight->litEnd()->transform().position(), 22);
        Rod* roomy = FindRod(5);
        ASSERT_NE(roomy, nullptr);
        const tu::UiRect rodBox = around(roomy->transform().TransformPoint(RodGeometry::kTapPoint), 16);
        highlight->SetEnabled(false);
        const fs::path plainPath = root / "unlit.png";
        tu::Picture plain;
        ASSERT_TRUE(window->SaveScreenshot(plainPath));
        ASSERT_TRUE(tu::ReadPng(plainPath, plain));
        highlight->SetEnabled(true);
        Run(kFrame);
        EXPECT_GE(ShareChanged(lifted, plain, endBox), 0.15) << "the lifted end has no selected look";
        EXPECT_GE(ShareChanged(lifted, plain, rodBox), 0.05) << "a rod it may go to is not highlighted";
    }
    EXPECT_GT(ShareChanged(play, lifted, {{0, 0}, {float(play.width), float(play.height)}}), 0.002)
        << "lifting an end changed nothing on screen";

    TapRod(1);
    Rope* first = app->game().levelManager->Ropes[0].get();
    ASSERT_NE(first, nullptr);
    for (double t = 0; t < 2.0 && !first->IsFinished(); t += kFrame) Run(kFrame);
    ASSERT_TRUE(first->IsFinished()) << "rope 0 should be finished with both ends on rod 1";
    const float restAtFinish = first->Actor->RestLength();
    Run(0.2);
    ASSERT_LT(first->Actor->RestLength(), restAtFinish) << "a finished rope shrinks away";
    tu::Picture shrinking = Shot("finish");
    ExpectRopesInTheirColours(shrinking);
}

// The level-complete panel in each claim layout: the layout's own content shows, the card stands out,
// and its claim button is where a tap reaches it.
struct LayoutCase {
    const char* layout;
    const char* content;  // the layout's widget tree inside the card
    const char* button;   // what the player taps to move on
};

TEST_P(Screens, LevelCompletePanelInEveryClaimLayout) {
    const LayoutCase cases[] = {
        {"coinx3", "RewardContent", "CoinButton"},
        {"no_claimx3", "ABRewardContent", "TapToContinue"},
        {"getx3", "AB2RewardContent", "TapToContinue"},
    };
    // One run of the app per layout; only the first size draws all three to keep software GL quick.
    const int count = Size().width == 540 ? 3 : 1;
    for (int i = 0; i < count; ++i) {
        const LayoutCase& c = cases[i];
        SCOPED_TRACE(c.layout);
        if (i > 0) Restart();
        WriteLevel("Level1", OneRopeLevel(0));
        WriteLevel("Level2", OneRopeLevel(1));
        Boot(c.layout);
        // Rated already: the star prompt after the first level would cover the panel this test looks at.
        app->prefs().SetInt("RATE_US", 1);
        TapRod(0);
        Run(0.5);
        TapRod(1);
        Run(4.0);  // finish, confetti, the panel opens with its claim laid out and pops in
        ASSERT_EQ(StateName(), "GameOverState");
        const std::string panel = "LevelCompletedPanel/Card";
        ASSERT_NE(Find(panel), nullptr) << "the level-complete panel is not showing";
        for (const LayoutCase& other : cases)
            EXPECT_EQ(Find(panel + "/" + other.content) != nullptr, &other == &c) << other.content;
        tu::Picture shot = Shot(std::string("complete-") + c.layout);
        ExpectStandsOut(panel, shot, 0.8);
        ExpectBigTapTargets();
        // The card has finished growing in to its full width.
        const float scale = app->game().canvas->scaleFactor();
        EXPECT_NEAR(ScreenBox(panel).width(), 900.0f * scale, 900.0f * scale * 0.02f);
        // The filled part of the progress bar shows in the reward colour, not white on white.
        if (tu::GameObject* fillObject = Find(panel + "/Progress/ProgressOutline/ProgressFill")) {
            const float amount = fillObject->GetComponent<tu::Image>()->fillAmount();
            const tu::UiRect bar = fillObject->GetComponent<tu::RectTransform>()->ScreenRect();
            ASSERT_GT(amount, 0.0f);
            EXPECT_GT(ShareOfHue(shot, {bar.min, {bar.min.x + amount * bar.width(), bar.max.y}},
                                 ToHsv(look::kGold.r, look::kGold.g, look::kGold.b).h),
                      0.3)
                << "the progress fill is not drawn in gold";
        }

        TapButton(c.button);
        Run(1.8);  // the coins are paid after a second, the panel closes 0.6 s later
        EXPECT_NE(StateName(), "GameOverState") << "tapping " << c.button << " did not move on";
    }
}

// Out of moves: the second chance with its ring, then "No thanks" to the level-failed screen.
TEST_F(FirstSize, SecondChanceThenLevelFailed) {
    WriteLevel("Level1",
               SnapshotLevelJson(0, 1, 1, {{-0.7f, 0.0f, {0}}, {0.0f, 0.0f, {}}, {0.7f, 0.0f, {0}}}));
    Boot("coinx3");
    TapRod(0);
    Run(0.5);
    TapRod(1);  // the end goes to the empty middle rod: the only move is spent
    Run(3.5);   // the end settles, the offer comes, and "No thanks" appears after two seconds
    ASSERT_EQ(StateName(), "SecondChancePanel");
    const std::string card = "SecondChanceScreen/Card";
    tu::Picture chance = Shot("second-chance");
    ExpectStandsOut(card, chance, 0.8);
    ExpectBigTapTargets();
    {
        // The ring is drawn in the reward colour.
        const tu::UiRect ring = ScreenBox(card + "/CircleRectangle/CircleImage");
        EXPECT_GT(ShareOfHue(chance, ring, ToHsv(look::kGold.r, look::kGold.g, look::kGold.b).h), 0.08)
            << "the ring is not drawn";
    }

    TapButton("NoThanksButton");
    Run(0.5);
    ASSERT_EQ(StateName(), "RemoteFailState");
    tu::Picture failed = Shot("level-failed");
    ExpectStandsOut("LevelFailedScreen/Card", failed, 0.8);
    ExpectBigTapTargets();
    TapButton("RetryButton");
    Run(0.5);
    EXPECT_EQ(StateName(), "SelectState") << "retry did not start the level again";
}

// Between levels (a player who has passed one): the menu over the next level, built behind it.
TEST_F(FirstSize, TapToStart) {
    WriteLevel("Level1", OneRopeLevel(0));
    WriteLevel("Level2", GridLevel(1));
    Boot("coinx3", 1);
    Run(1.0);  // the camera eases to the menu viewpoint
    ASSERT_EQ(StateName(), "TapToStartState");
    tu::Picture menu = Shot("tap-to-start");
    ExpectRopesInTheirColours(menu);
    ExpectStandsOut("TapToStartScreen/PromptGroup/Prompt", menu, 0.6);
    ExpectBigTapTargets();
    Tap({menu.width * 0.5f, menu.height * 0.95f});  // below the level, on nothing but the menu
    // The menu plays its way out over the starting level, and is gone once that has played.
    tu::GameObject* leaving = Find("TapToStartScreen");
    ASSERT_NE(leaving, nullptr) << "the menu vanished at once instead of playing out";
    auto* animator = leaving->GetComponent<tu::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->IsInState("Main_OUT"));
    EXPECT_EQ(Find("TapToStartScreen/PromptGroup"), nullptr) << "the prompt is hidden at the tap";
    Run(0.5);
    EXPECT_EQ(StateName(), "SelectState") << "a tap on the menu did not start the level";
    EXPECT_EQ(Find("TapToStartScreen"), nullptr) << "the menu stays after playing out";
}

// The daily calendar as it opens by itself over the menu with day 1 waiting, then with day 1 claimed
// and day 2 counting down; and the menu's calendar button above the challenges once it has closed.
TEST_P(Screens, DailyCalendar) {
    WriteLevel("Level1", OneRopeLevel(0));
    WriteLevel("Level2", OneRopeLevel(1));
    for (const char* shared : {"catalogue", "rewards"})
        fs::copy(fs::path(TWISTUP_ASSETS_DIR) / shared, root / "assets" / shared);
    Boot("coinx3", 1, {}, {{"is_daily_reward_menu_button", "true"}});
    Run(1.0);
    ASSERT_EQ(StateName(), "TapToStartState");
    // No time host here: the date comes as the time service would answer it.
    tu::net::ServerTimeResult date;
    date.unixSeconds = 1803891600;  // Mon, 01 Mar 2027 09:00:00 GMT
    app->game().dailyRewards->OnTimeAnswer(date);
    Run(0.8);  // the card pops in
    ASSERT_NE(Find("DailyRewardPanel/Card"), nullptr) << "the calendar did not open with a prize waiting";
    tu::Picture calendar = Shot("daily-calendar");
    ExpectStandsOut("DailyRewardPanel/Card/Grid/Days/Day1", calendar, 0.3);
    ExpectBigTapTargets();
    tu::GameObject* caption = Find("DailyRewardPanel/Card/Grid/Days/Day1/DayText");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetComponent<tu::Text>()->text, "DAY 1") << "no phrase tables here: English";
    for (int day = 1; day <= 9; ++day) {
        const std::string cell = "DailyRewardPanel/Card/Grid/Days/Day" + std::to_string(day);
        const tu::UiRect box = ScreenBox(cell);
        const tu::UiRect card = ScreenBox("DailyRewardPanel/Card");
        EXPECT_EQ(box.Intersect(card), box) << cell << " sticks out of the card";
    }
    TapButton("DailyRewardPanel/Card/Grid/Days/Day1/ClaimButton");
    Run(0.5);
    Shot("daily-calendar-claimed");
    EXPECT_NE(Find("DailyRewardPanel/Card/Grid/Days/Day2/TimeContent/TimeChip/TimeText"), nullptr)
        << "day 2 shows no countdown";
    Run(1.5);
    EXPECT_EQ(Find("DailyRewardPanel/Card"), nullptr) << "the calendar stays after the claim";
    tu::Picture menu = Shot("tap-to-start-calendar-button");
    ExpectStandsOut("TapToStartScreen/ButtonRow/DailyRewardButton", menu, 0.3);
    const tu::UiRect button = ScreenBox("TapToStartScreen/ButtonRow/DailyRewardButton");
    const tu::UiRect trophy = ScreenBox("TapToStartScreen/ButtonRow/ChallengesButton");
    EXPECT_TRUE(button.Intersect(trophy).empty()) << "the calendar's button covers the challenges";
    EXPECT_GE(button.min.x, 0.0f);
}

// The store over the menu, one page per tab: the sheet covers the lower part of the screen and the
// level stays in view above it.
TEST_F(FirstSize, StorePages) {
    WriteLevel("Level1", OneRopeLevel(0));
    WriteLevel("Level2", GridLevel(1));
    fs::copy(fs::path(TWISTUP_ASSETS_DIR) / "catalogue", root / "assets" / "catalogue");
    Boot("coinx3", 1, [](tu::PreferenceStore& p) {
        p.SetFloat("COIN", 2400);
        p.SetString("ROPE_LIST", R"({"ropeList":[0,2,8]})");
    });
    Run(1.0);
    ASSERT_EQ(StateName(), "TapToStartState");
    TapButton("StoreButtonTapToStart");
    Run(1.5);
    ASSERT_NE(Find("Store/Sheet"), nullptr) << "the store did not open; state " << StateName();
    const char* pages[] = {"ropes", "environments", "sticks", "daily-rewards"};
    for (int i = 0; i < 4; ++i) {
        TapButton("Tab" + std::to_string(i));
        Run(1.5);  // the camera glides to the page's viewpoint
        Shot(std::string("store-") + pages[i]);
        ExpectBigTapTargets();
    }
    TapButton("CloseButton");
    Run(0.5);
    EXPECT_EQ(Find("Store/Sheet"), nullptr);
}

// Rope skins on a level: a striped tube, a braid and a chain, each in the rope's own colour.
TEST_F(FirstSize, RopeSkinsInALevel) {
    WriteLevel("Level1", OneRopeLevel(0));
    WriteLevel("Level2", GridLevel(1));
    fs::copy(fs::path(TWISTUP_ASSETS_DIR) / "catalogue", root / "assets" / "catalogue");
    const std::pair<int, const char*> skins[] = {{2, "candy-cane"}, {4, "braided"}, {8, "steel-chain"}};
    for (const auto& [skin, name] : skins) {
        const int id = skin;
        Boot("coinx3", 1, [id](tu::PreferenceStore& p) {
            p.SetString("ROPE_LIST", "{\"ropeList\":[0," + std::to_string(id) + "]}");
            p.SetInt("ROPES", id);
        });
        Run(1.0);
        TapButton("TapToStartButton");
        Run(1.5);
        ASSERT_EQ(StateName(), "SelectState");
        tu::Picture level = Shot(std::string("rope-skin-") + name);
        const Rope& rope = *app->game().levelManager->Ropes.at(0);
        EXPECT_EQ(rope.mChainRenderer->enabled(), id == 8) << name;
        if (id != 8) ExpectRopesInTheirColours(level);
        window.reset();
        app.reset();
    }
}

// The top bar in languages with long words and with a big balance: the level word stays on its chip
// and the coin count stays clear of the coin, so no white letters land on the sky or on the coin.
TEST_F(FirstSize, TopBarWordsAndCountsStayOnTheirChips) {
    struct Case {
        const char* language;
        float coins;
    };
    for (const Case& c :
         {Case{"ru", 0}, Case{"it", 0}, Case{"fr", 99999}, Case{"en", 123456}, Case{"ar", 0}}) {
        SCOPED_TRACE(c.language);
        Restart();
        WriteLevel("Level1", OneRopeLevel(0));
        WriteLevel("Level2", GridLevel(1));
        fs::copy(fs::path(TWISTUP_ASSETS_DIR) / "locale", root / "assets" / "locale");
        Boot("coinx3", 1, [&c](tu::PreferenceStore& p) {
            p.SetString("LANGUAGE", c.language);
            p.SetFloat("COIN", c.coins);
        });
        Run(1.0);
        const tu::Picture bar = Shot(std::string("top-bar-") + c.language);
        const tu::UiRect chip = ScreenBox("Hud/LevelChip"), coins = ScreenBox("Hud/Coins"),
                         coin = ScreenBox("Hud/Coins/CoinIcon"), gear = ScreenBox("Hud/SettingsButton");
        auto white = [&](int x, int y) {
            const uint8_t* px = &bar.rgba[(size_t(y) * size_t(bar.width) + size_t(x)) * 4];
            return std::min({px[0], px[1], px[2]}) > 225;
        };
        auto inside = [](const tu::UiRect& r, int x, int y) {
            return x >= int(r.min.x) - 1 && x <= int(r.max.x) + 1 && y >= int(r.min.y) - 1 &&
                   y <= int(r.max.y) + 1;
        };
        int spilled = 0, onCoin = 0, word = 0;
        for (int y = int(chip.min.y); y < int(chip.max.y); ++y)
            for (int x = int(gear.max.x) + 2; x < int(coins.max.x); ++x) {
                if (!white(x, y)) continue;
                if (inside(coin, x, y)) ++onCoin;
                if (inside(chip, x, y))
                    ++word;
                else if (!inside(coins, x, y))
                    ++spilled;
            }
        EXPECT_GT(word, 200) << "the level label shows";
        EXPECT_EQ(spilled, 0) << "letters off the level chip";
        EXPECT_EQ(onCoin, 0) << "digits over the coin";
    }
}

// Every phrase of every shipped language draws whole in the face its script is set in: a sign the
// face lacks (the Arabic face has no "+") shows as an empty box in the middle of a caption.
TEST_F(FirstSize, EveryPhraseDrawsInItsFace) {
    WriteLevel("Level1", OneRopeLevel(0));
    Boot("coinx3");  // a window, so the atlas has its GL context
    tu::render::TextAtlas atlas;
    ASSERT_TRUE(atlas.Init("/usr/share/fonts/truetype/noto"));
    int phrases = 0;
    for (const auto& file : fs::directory_iterator(fs::path(TWISTUP_ASSETS_DIR) / "locale")) {
        std::ifstream in(file.path());
        const json table = json::parse(in, nullptr, false);
        ASSERT_TRUE(table.is_object() && table.contains("phrases")) << file.path();
        for (const auto& [key, phrase] : table["phrases"].items()) {
            if (!phrase.is_string()) continue;
            ++phrases;
            // A placeholder ("{n}") is drawn as the number put in its place.
            const std::string shown =
                std::regex_replace(phrase.get<std::string>(), std::regex("\\{[a-z_]+\\}"), "12");
            for (bool bold : {false, true}) {
                const std::string missing = atlas.MissingCharacters(shown, {40, bold, false});
                EXPECT_TRUE(missing.empty())
                    << file.path().filename().string() << " " << key << " \"" << phrase.get<std::string>()
                    << "\": no glyph for \"" << missing << "\"" << (bold ? " (bold)" : "");
            }
        }
    }
    EXPECT_GT(phrases, 500);
}

// Four ropes, each between two neighbouring rods of a row: each finishes with one move.
json PairsLevel(int id) {
    std::vector<RodSpec> rods;
    for (float z : {-0.35f, 0.35f})
        for (int i = 0; i < 4; ++i) rods.push_back({-1.05f + 0.7f * float(i), z, {int(rods.size()) / 2}});
    return SnapshotLevelJson(id, 0, 0, rods);
}

// Chest mode: the level bar on the menu, the chest bar filling with a combo as ropes finish in quick
// succession, the chest room it opens with a chest opened, and the one-time coin claim.
TEST_F(FirstSize, ChestBarComboAndRoom) {
    WriteLevel("Level1", OneRopeLevel(0));
    WriteLevel("Level2", OneRopeLevel(1));
    WriteLevel("Level3", PairsLevel(2));
    WriteLevel("Challenge1", OneRopeLevel(100));
    WriteLevel("Challenge2", OneRopeLevel(101));
    fs::copy(fs::path(TWISTUP_ASSETS_DIR) / "catalogue", root / "assets" / "catalogue");
    Boot("coinx3", 2, [](tu::PreferenceStore& p) { p.SetInt("CHEST_EXPERIENCE", 20); },
         {{"chest_mode", "true"}, {"bar_size", "30"}});
    Run(1.0);
    ASSERT_EQ(StateName(), "TapToStartState");
    ExpectStandsOut("TapToStartScreen/LevelProgression", Shot("tap-to-start-level-bar"), 0.3);
    TapButton("TapToStartButton");
    Run(1.5);
    ASSERT_EQ(StateName(), "SelectState");
    ASSERT_NE(Find("ChestBar/Trough"), nullptr) << "no chest bar in play";
    Shot("chest-bar");
    // Two ropes in quick succession: the second is a combo.
    // Two ropes in quick succession, the second move tapped while the first end still flies: a combo.
    for (int rod : {0, 1, 2, 3}) {
        TapRod(rod);
        Run(0.2);
    }
    for (int i = 0; i < 40 && app->prefs().GetInt("CHEST_EXPERIENCE", 0) < 29; ++i) Run(kFrame);
    EXPECT_NE(Find("ChestBar/ComboText"), nullptr)
        << "no combo caption; chest experience " << app->prefs().GetInt("CHEST_EXPERIENCE", -1);
    Shot("chest-combo");
    for (auto [from, to] : {std::pair{4, 5}, std::pair{6, 7}}) {
        TapRod(from);
        Run(0.4);
        TapRod(to);
        Run(0.6);
    }
    // The room comes 3.75 s after the pass.
    for (int i = 0; i < 120 && StateName() != "ChestState"; ++i) Run(kFrame);
    Run(1.2);  // the key flies in
    ASSERT_EQ(StateName(), "ChestState");
    Shot("chest-room");
    ExpectBigTapTargets();
    TapButton("Chest1");
    Run(1.0);
    Shot("chest-room-opened");
    ExpectBigTapTargets();
    TapButton("NoThanksButton");
    Run(0.5);
    EXPECT_EQ(StateName(), "GameOverState");

    Restart();
    WriteLevel("Level1", OneRopeLevel(0));
    Boot("coinx3", 60);
    Run(1.0);
    ASSERT_NE(Find("ClaimCoinPanel/Card"), nullptr) << "no coin claim past level 50";
    Shot("claim-coin");
    ExpectBigTapTargets();
}

INSTANTIATE_TEST_SUITE_P(Sizes, Screens, ::testing::Values(ScreenSize{540, 960}, ScreenSize{1080, 1920}),
                         [](const ::testing::TestParamInfo<ScreenSize>& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
