// The loader's screens through the real renderer (offscreen SDL, software GL): the backdrop is a
// blue-violet gradient, panels read as light cards, the call to action is green. The PNGs stay under
// the build folder for a look by eye.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analytics/loader/ConsentContent.h"
#include "analytics/loader/ConsentScreen.h"
#include "analytics/loader/ForceUpdateScreen.h"
#include "analytics/loader/LoaderController.h"
#include "analytics/loader/LoaderScene.h"
#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/window/Window.h"

namespace pangolin::loader::testing {
namespace {

namespace fs = std::filesystem;

// Draws the loader's screens and judges them by sampled pixels with wide margins, not against
// stored reference pictures. One window and one renderer serve the whole suite, while each test
// gets its own engine and loader scene. A test switches screens by hand, takes a Shot, then reads
// colours from it through At, Face and Luma.
struct Rgb {
    float r, g, b;
};

// Clamps the point to the picture, then indexes rows stored top first with four bytes per pixel;
// alpha is ignored. In a picture 540 wide, point (4, 4) starts at byte (4 * 540 + 4) * 4 = 8656.
Rgb At(const tu::Picture& img, glm::vec2 p) {
    int x = std::clamp(int(p.x), 0, img.width - 1), y = std::clamp(int(p.y), 0, img.height - 1);
    const uint8_t* q = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    return {q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f};
}
// Weighted brightness in which green counts most. The weights add up to 1, so white gives 1 and
// black 0.
float Luma(Rgb c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// A point inside the button, left of its caption.
glm::vec2 Face(tu::Button& b) {
    // The rectangle is used directly as picture coordinates, which relies on SetUp matching
    // tu::Screen to the window. A button 400 wide starting at x = 70 is sampled at 70 + 48 = 118.
    tu::UiRect r = b.gameObject().GetComponent<tu::RectTransform>()->ScreenRect();
    return {r.min.x + 0.12f * r.width(), r.center().y};
}

class LoaderRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Has to come before the window opens. The final 0 keeps a driver already set in the
        // environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        sWindow = new tu::Window;
        ASSERT_TRUE(sWindow->Open({540, 960, "loader render tests", false}));
        sRenderer = new tu::render::Renderer;
        ASSERT_TRUE(sRenderer->Init());
        fs::create_directories(ARTIFACT_DIR);
    }
    static void TearDownTestSuite() {
        // Taken down in reverse order of creation: the renderer before the window it draws into,
        // and SDL itself last.
        delete sRenderer;
        delete sWindow;
        sRenderer = nullptr;
        sWindow = nullptr;
        SDL_Quit();
    }
    void SetUp() override {
        glm::ivec2 d = sWindow->drawableSize();
        tu::render::Letterbox box = sRenderer->LetterboxFor(d);
        // The screen size is set before the scene is built, so its canvas is laid out for this
        // window.
        tu::Screen::Set(box.size.x, box.size.y, tu::Screen::kDefaultDpi);
        // No frame runs, so the loader never starts: the screens are shown by hand.
        refs = BuildLoaderScene(engine.scene(), {});
    }
    void TearDown() override { tu::Screen::Set(1080, 1920, tu::Screen::kDefaultDpi); }

    tu::Picture Shot(const char* name) {
        glm::ivec2 d = sWindow->drawableSize();
        sRenderer->Render(engine.scene(), d, 1.0f);
        tu::Picture img = tu::ReadFramebuffer(d.x, d.y);
        // The PNG is written before the flatness check, and both checks let the test go on, so a
        // bad picture is still there to look at.
        EXPECT_TRUE(tu::WritePng(fs::path(ARTIFACT_DIR) / (std::string(name) + ".png"), img));
        EXPECT_FALSE(img.IsFlat());
        return img;
    }
    void ExpectGreen(const tu::Picture& img, tu::Button& b) {
        // The margins are on a 0 to 1 scale: 0.2 is 51 steps of 255. They leave room for a change
        // of shade but not of hue.
        Rgb c = At(img, Face(b));
        EXPECT_GT(c.g, c.r + 0.2f) << b.gameObject().Path();
        EXPECT_GT(c.g, c.b + 0.1f) << b.gameObject().Path();
    }
    void ExpectBackdrop(const tu::Picture& img) {
        // Samples near the left edge, clear of the centred panels. In a picture 960 high the lower
        // sample is row 955.
        Rgb top = At(img, {4, 4}), bottom = At(img, {4, float(img.height - 5)});
        for (Rgb c : {top, bottom}) {
            EXPECT_GT(c.b, c.g + 0.1f) << "blue-violet";
            EXPECT_GT(c.r, c.g) << "violet, not plain blue";
        }
        EXPECT_GT(Luma(top), Luma(bottom) + 0.05f) << "lighter at the top";
    }

    static tu::Window* sWindow;
    static tu::render::Renderer* sRenderer;
    tu::Engine engine;
    LoaderSceneRefs refs;
};

tu::Window* LoaderRenderTest::sWindow = nullptr;
tu::render::Renderer* LoaderRenderTest::sRenderer = nullptr;

TEST_F(LoaderRenderTest, LoaderScreen) {
    tu::Picture img = Shot("loader");
    ExpectBackdrop(img);
    // The logo: white letters across the upper part of the screen.
    int bright = 0;
    // At a height of 960 this scans rows 211 to 325, and each near-white pixel adds one. 500 is
    // under one percent of the 62,100 pixels scanned at a width of 540.
    for (int y = int(img.height * 0.22f); y < int(img.height * 0.34f); ++y)
        for (int x = 0; x < img.width; ++x) bright += Luma(At(img, {float(x), float(y)})) > 0.9f;
    EXPECT_GT(bright, 500);
}

TEST_F(LoaderRenderTest, ConsentPages) {
    OpenResponse a;
    a.consent_required = true;
    a.gdpr_body_text = "TwistUp 3D uses your data to improve the game and show relevant ads.";
    a.gdpr_option_1 = "Personalised ads";
    a.gdpr_option_2 = "Analytics";
    a.gdpr_option_3 = "Privacy policy";
    a.gdpr_option_1_data = {
        {"link", "https://example.com/ads"},
        {"text", "Ads in TwistUp 3D can match what you like. You can change this any time."}};
    // Option 2 is left without data on purpose of layout alone: its row needs just the label, and
    // its page is not opened here.
    a.gdpr_option_3_data = {{"link", "https://example.com/privacy"}};
    // The controller has not started, so nothing else hides the loader screen; left active, it
    // would be drawn together with the consent screen.
    refs.controller->loaderScreen->SetActive(false);
    refs.consent->Show(ConsentContent::From(a));
    tu::Picture first = Shot("loader_consent");
    ExpectBackdrop(first);
    ExpectGreen(first, *refs.consent->PlayButton());
    // Below the option rows, above Play: bare panel.
    EXPECT_GT(Luma(At(first, {float(first.width) * 0.5f, float(first.height) * 0.7f})), 0.85f)
        << "a light panel";
    // Page 1 belongs to the first option, which has both link and text, so LinkButton(1) exists
    // below.
    refs.consent->ShowPage(1);
    tu::Picture detail = Shot("loader_consent_option");
    ExpectGreen(detail, *refs.consent->PlayButton());
    Rgb link = At(detail, Face(*refs.consent->LinkButton(1)));
    EXPECT_GT(link.b, link.r + 0.2f) << "the link button is blue";
}

TEST_F(LoaderRenderTest, ForceUpdate) {
    refs.controller->loaderScreen->SetActive(false);
    refs.forceUpdate->Show("Update needed", "Please update your application");
    tu::Picture img = Shot("loader_force_update");
    ExpectBackdrop(img);
    ExpectGreen(img, *refs.forceUpdate->UpdateButton());
}

}  // namespace
}  // namespace pangolin::loader::testing
