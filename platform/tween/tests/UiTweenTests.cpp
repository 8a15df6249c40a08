/*
 * Checks the tweens for UI widgets: bar fill, color, fade and anchored position. Widgets are made
 * under one canvas, tweened through the Tweens functions and read back after frames have run, with
 * the time scale changed midway to tell real time from game time.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/tween/UiTweens.h"
#include "platform/tween/tests/TweenFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"

using namespace tu;

namespace {

class UiTweenTest : public tu::testing::TweenFixture {
protected:
    // The base fixture is built first, so scene already exists when the canvas is created in it.
    UiTweenTest() : canvas(ui::CreateCanvas(scene)) {}
    Canvas& canvas;
};

TEST_F(UiTweenTest, BarsFadesAndSlidesLandOnTheirValues) {
    Image& bar = ui::CreateImage(scene, "Fill", canvas.gameObject(), {600, 40});
    bar.type = Image::Type::Filled;
    bar.SetFillAmount(0.2f);
    Image& key = ui::CreateImage(scene, "Key", canvas.gameObject());
    Image& halo =
        ui::CreateImage(scene, "Halo", canvas.gameObject(), {100, 100}, glm::vec4(0.2f, 0.4f, 0.6f, 1));
    CanvasGroup& group = canvas.gameObject().AddComponent<CanvasGroup>();
    RectTransform& grid = ui::CreateRect(scene, "Grid", canvas.gameObject(), {1000, 400});

    Tweens::Fill(bar, 0.8f, 1.0).SetUpdate(true).SetEase(Ease::Linear);
    Tweens::Color(key, glm::vec4(1, 0.8f, 0, 1), 1.0);
    Tweens::Fade(halo, 0.5f, 1.0);
    Tweens::Fade(group, 0.0f, 1.0);
    Tweens::AnchorPos(grid, {-1080, 0}, 1.0);
    clock.SetTimeScale(0);
    // Only the bar moves: 0.2 plus half of the remaining 0.6 is 0.5.
    Run(0.5);
    EXPECT_NEAR(bar.fillAmount(), 0.5f, 1e-4f);  // real time runs on
    EXPECT_EQ(group.alpha, 1.0f);                // game time does not
    clock.SetTimeScale(1);
    // The game time tweens get their full second here, while the bar passes its end and must stay
    // there.
    Run(1.0);
    EXPECT_EQ(bar.fillAmount(), 0.8f);
    EXPECT_EQ(key.color, glm::vec4(1, 0.8f, 0, 1));
    // Fading changes only alpha; the other three channels keep the values the image was made with.
    EXPECT_EQ(halo.color, glm::vec4(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(group.alpha, 0.0f);
    EXPECT_EQ(grid.anchoredPosition(), glm::vec2(-1080, 0));
}

TEST_F(UiTweenTest, AWidgetTweenDiesWithItsWidget) {
    Image& ring = ui::CreateImage(scene, "Ring", canvas.gameObject());
    Tween fill = Tweens::Fill(ring, 0.0f, 10.0);
    Run(0.5);
    EXPECT_EQ(Tweens::Kill(ring), 1);
    EXPECT_FALSE(fill.IsActive());
    Tween again = Tweens::Fill(ring, 0.0f, 10.0);
    // The widget goes with its object, so ring must not be used after the next frame; only the
    // handle is asked.
    scene.Destroy(ring.gameObject());
    Run(0.5);
    EXPECT_FALSE(again.IsActive());
}

}  // namespace
