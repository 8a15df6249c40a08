/*
 * Checks where anchors, pivots, sizes and transforms put a widget on screen, and how the canvas
 * scale follows the window. Widgets hang under the fixture's root, and their screen boxes are
 * compared with pixel values worked out by hand. Canvas units have y up from the parent's anchors,
 * while screen pixels have y down from the top-left corner, so the sign of y flips between input
 * and expectation. Later tests write transforms directly or re-parent widgets and check that the
 * anchored position follows or is kept.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/tests/UiTestScene.h"

using namespace tu;
using tu::testing::ExpectRect;

namespace {

class LayoutTest : public tu::testing::UiTest {};

struct Placement {
    const char* name;
    // Anchors are fractions of the parent, position runs from the anchor to the pivot, and the
    // size is the anchor span plus sizeDelta. A negative sizeDelta on a stretched axis is
    // therefore an inset.
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    UiRect onSmallWindow;  // 540 × 960: the reference canvas at half scale
    UiRect onTallPhone;    // 1080 × 2340: scale 1, the canvas grows taller
};

// Worked through for "middle band raised" on the tall phone: the width is 1080 - 100 = 980, so x
// runs from 50 to 1030. The middle is 1170 - 200 = 970, and a height of 80 gives y from 930 to
// 1010.
const Placement kPlacements[] = {
    {"centred point",
     {.5f, .5f},
     {.5f, .5f},
     {.5f, .5f},
     {0, 0},
     {200, 100},
     {{220, 455}, {320, 505}},
     {{440, 1120}, {640, 1220}}},
    {"top-left corner",
     {0, 1},
     {0, 1},
     {0, 1},
     {20, -30},
     {200, 100},
     {{10, 15}, {110, 65}},
     {{20, 30}, {220, 130}}},
    {"top-right corner",
     {1, 1},
     {1, 1},
     {1, 1},
     {-10, -10},
     {100, 100},
     {{485, 5}, {535, 55}},
     {{970, 10}, {1070, 110}}},
    {"full stretch with inset",
     {0, 0},
     {1, 1},
     {.5f, .5f},
     {0, 0},
     {-40, -40},
     {{10, 10}, {530, 950}},
     {{20, 20}, {1060, 2320}}},
    {"bottom strip",
     {0, 0},
     {1, 0},
     {.5f, 0},
     {0, 0},
     {0, 150},
     {{0, 885}, {540, 960}},
     {{0, 2190}, {1080, 2340}}},
    {"middle band raised",
     {0, .5f},
     {1, .5f},
     {.5f, .5f},
     {0, 200},
     {-100, 80},
     {{25, 360}, {515, 400}},
     {{50, 930}, {1030, 1010}}},
    {"off-centre pivot",
     {.5f, .5f},
     {.5f, .5f},
     {1, 0},
     {0, 0},
     {200, 100},
     {{170, 430}, {270, 480}},
     {{340, 1070}, {540, 1170}}},
};

TEST_F(LayoutTest, AnchorsAndPivotsPlaceWidgetsOnBothWindowSizes) {
    std::vector<Image*> images;
    for (const Placement& p : kPlacements) {
        Image& img = ui::CreateImage(scene, p.name, root);
        Place(*img.rectTransform(), p.anchorMin, p.anchorMax, p.pivot, p.position, p.sizeDelta);
        images.push_back(&img);
    }
    struct Window {
        int width, height;
        // A pointer to member picks the column of expected boxes that belongs to the window, so
        // both sizes share one loop.
        UiRect Placement::*expected;
    } windows[] = {{540, 960, &Placement::onSmallWindow}, {1080, 2340, &Placement::onTallPhone}};

    for (const Window& w : windows) {
        // The same widgets are laid out again for the second window without being rebuilt, so
        // leftovers from the first layout would show up as wrong boxes.
        Screen::Set(w.width, w.height, 160);
        std::vector<UiDrawItem> drawn;
        canvas.BuildDrawList(drawn);
        // Asserted because the loop below indexes drawn by image. The two lists pair up since
        // siblings are drawn in the order they were created.
        ASSERT_EQ(drawn.size(), images.size());
        for (size_t i = 0; i < images.size(); ++i) {
            const Placement& p = kPlacements[i];
            std::string what =
                std::string(p.name) + " at " + std::to_string(w.width) + "x" + std::to_string(w.height);
            ExpectRect(images[i]->rectTransform()->ScreenRect(), p.*(w.expected), what);
            // The renderer's walk and the on-demand query must agree.
            UiRect box{drawn[i].corners[0], drawn[i].corners[2]};
            // Corners 0 and 2 are opposite each other, but which one is smaller depends on the
            // direction of y, so the box is sorted on both axes.
            box = {glm::min(box.min, box.max), glm::max(box.min, box.max)};
            ExpectRect(box, p.*(w.expected), what + " (draw list)");
            // Laying out for another window must not rewrite the widget's own numbers, or repeated
            // resizing would make it drift.
            EXPECT_FLOAT_EQ(images[i]->rectTransform()->anchoredPosition().x, p.position.x) << what;
            EXPECT_FLOAT_EQ(images[i]->rectTransform()->anchoredPosition().y, p.position.y) << what;
        }
    }
}

TEST_F(LayoutTest, NestedWidgetsFollowTheirParentRectangle) {
    RectTransform& panel =
        Place(ui::CreateRect(scene, "Panel", root), {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100});
    RectTransform& badge = Place(ui::CreateRect(scene, "Badge", panel.gameObject()), {1, 0}, {1, 0},
                                 {.5f, .5f}, {0, 0}, {50, 50});
    RectTransform& fill =
        Place(ui::CreateRect(scene, "Fill", panel.gameObject()), {0, 0}, {.5f, 1}, {0, .5f}, {0, 0}, {0, 0});
    // The panel covers (10, 15) to (110, 65) in pixels. The badge is centred on its corner (110,
    // 65) and is 25 pixels wide, which gives 97.5 to 122.5.
    ExpectRect(badge.ScreenRect(), {{97.5f, 52.5f}, {122.5f, 77.5f}},
               "badge on the panel's bottom-right corner");
    ExpectRect(fill.ScreenRect(), {{10, 15}, {60, 65}}, "left half of the panel");
    EXPECT_EQ(fill.size(), glm::vec2(100, 100));

    // Growing the panel moves the badge and widens the fill; their own numbers stay.
    panel.sizeDelta = {400, 100};
    // The panel's pivot is its top-left corner, so the growth goes to the right: the right edge
    // moves from 110 to 210 and the left stays at 10. No layout call comes in between, so
    // ScreenRect has to notice the new size by itself.
    ExpectRect(badge.ScreenRect(), {{197.5f, 52.5f}, {222.5f, 77.5f}}, "badge after the panel grew");
    ExpectRect(fill.ScreenRect(), {{10, 15}, {110, 65}}, "fill after the panel grew");
    EXPECT_EQ(badge.anchoredPosition(), glm::vec2(0, 0));
}

TEST_F(LayoutTest, RotationAndScaleOfTheTransformApplyAroundThePivot) {
    RectTransform& rt =
        Place(ui::CreateRect(scene, "Key", root), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100});
    rt.transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    // Unturned, the key is 100 × 50 pixels about (270, 480). After the turn it spans 25 pixels to
    // either side and 50 up and down.
    ExpectRect(rt.ScreenRect(), {{245, 430}, {295, 530}}, "quarter turn swaps width and height");
    // The identity rotation, with w first. It clears the turn so that the scale is checked on its
    // own.
    rt.transform().localRotation = glm::quat(1, 0, 0, 0);
    rt.transform().localScale = {2, 2, 1};
    ExpectRect(rt.ScreenRect(), {{170, 430}, {370, 530}}, "double size about the centre");
    // x = 175 is inside only because of the doubled scale, as the unscaled key starts at 220. x =
    // 165 is just beyond the new left edge at 170.
    EXPECT_TRUE(rt.ContainsScreenPoint({175, 435}));
    EXPECT_FALSE(rt.ContainsScreenPoint({165, 435}));
}

TEST_F(LayoutTest, PivotGoesToAScreenPointUnderATurnedScaledParent) {
    RectTransform& panel =
        Place(ui::CreateRect(scene, "Panel", root), {0, 1}, {0, 1}, {0, 1}, {100, -200}, {400, 400});
    panel.transform().localRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
    panel.transform().localScale = {1.5f, 1.5f, 1};
    RectTransform& hand = Place(ui::CreateRect(scene, "Hand", panel.gameObject()), {1, 0}, {1, 0}, {.5f, .5f},
                                {0, 0}, {80, 80});
    // Finding the right position means undoing the parent's turn and its 1.5 scale as well as the
    // canvas scale. The odd angle would expose a wrong order of these steps.
    hand.SetPivotScreenPosition({300, 700});
    glm::vec2 at = hand.PivotScreenPosition();
    EXPECT_NEAR(at.x, 300, 1e-3f);
    EXPECT_NEAR(at.y, 700, 1e-3f);
    // The box centre matches the pivot because the hand's pivot is its middle. With another pivot
    // the two would differ.
    EXPECT_NEAR(hand.ScreenRect().center().x, 300, 1e-3f);
    // The anchored position took the move, so a later layout pass keeps the hand there.
    canvas.UpdateLayout();
    EXPECT_NEAR(hand.PivotScreenPosition().y, 700, 1e-3f);
    EXPECT_NE(hand.anchoredPosition(), glm::vec2(0, 0));
}

TEST_F(LayoutTest, DirectTransformMovesBecomeAnchoredPositions) {
    RectTransform& panel =
        Place(ui::CreateRect(scene, "Panel", root), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    RectTransform& item = Place(ui::CreateRect(scene, "Item", panel.gameObject()), {0, 1}, {0, 1}, {0, 1},
                                {10, -10}, {100, 100});
    // A tween or a world-position move writes the transform, not the anchored position.
    item.transform().localPosition.x += 50;
    // Anchors and pivot did not change, so a shift of the local position by 50 is the same shift
    // of the anchored position: 10 + 50 = 60.
    EXPECT_EQ(item.anchoredPosition(), glm::vec2(60, -10));

    // Re-parenting that keeps the world position keeps the widget where it was on screen.
    UiRect before = item.ScreenRect();
    // Anchored to the opposite corner from the item's own anchors and with another size, so
    // keeping the screen position cannot succeed by simply keeping the old numbers.
    RectTransform& other =
        Place(ui::CreateRect(scene, "Other", root), {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {300, 300});
    item.gameObject().SetParent(&other.gameObject(), true);
    ExpectRect(item.ScreenRect(), before, "re-parented in place");
    // Without keeping it, the anchored position is kept and applies to the new parent.
    item.gameObject().SetParent(&panel.gameObject(), false);
    // Read after the item is back under the panel, because the in-place move before may have
    // rewritten the anchored position.
    glm::vec2 kept = item.anchoredPosition();
    item.gameObject().SetParent(&other.gameObject(), false);
    EXPECT_EQ(item.anchoredPosition(), kept);
}

// Fit takes the smaller of the width and height ratios and Fill the larger. The 1536 × 2048 tablet
// has ratios of about 1.42 and 1.07 against 1080 × 1920, so Fit gives 1.07 and Fill 1.42.
TEST_F(LayoutTest, ScalerFitsTheReferenceCanvasToTheScreen) {
    struct Case {
        const char* what;
        int width, height;
        float dpi;
        Canvas::ScaleMode mode;
        Canvas::ScreenMatch match;
        float matchWidthOrHeight, scaleFactor;
        // The halfway match expects a geometric mean: the ratios 1 and 1.21875 give about 1.104,
        // where a plain average would give 1.109. At 320 dpi a physical scale of 2 means 160 units
        // to the inch.
        float expected;
    } cases[] = {
        {"fit, half-size window", 540, 960, 160, Canvas::ScaleMode::ScaleWithScreenSize,
         Canvas::ScreenMatch::Fit, 0, 1, 0.5f},
        {"fit, tall phone keeps width", 1080, 2340, 480, Canvas::ScaleMode::ScaleWithScreenSize,
         Canvas::ScreenMatch::Fit, 0, 1, 1.0f},
        {"fit, tablet keeps height", 1536, 2048, 320, Canvas::ScaleMode::ScaleWithScreenSize,
         Canvas::ScreenMatch::Fit, 0, 1, 2048.0f / 1920.0f},
        {"fill, tablet keeps width", 1536, 2048, 320, Canvas::ScaleMode::ScaleWithScreenSize,
         Canvas::ScreenMatch::Fill, 0, 1, 1536.0f / 1080.0f},
        {"match halfway", 1080, 2340, 480, Canvas::ScaleMode::ScaleWithScreenSize,
         Canvas::ScreenMatch::MatchWidthOrHeight, 0.5f, 1, std::sqrt(2340.0f / 1920.0f)},
        {"constant pixels", 1080, 1920, 160, Canvas::ScaleMode::ConstantPixelSize, Canvas::ScreenMatch::Fit,
         0, 2, 2.0f},
        {"constant physical size", 1080, 1920, 320, Canvas::ScaleMode::ConstantPhysicalSize,
         Canvas::ScreenMatch::Fit, 0, 1, 2.0f},
    };
    for (auto& c : cases) {
        Screen::Set(c.width, c.height, c.dpi);
        // One canvas serves all the cases, so the fields that vary are written every time and
        // nothing carries over from the case before.
        canvas.scaler.mode = c.mode;
        canvas.scaler.match = c.match;
        canvas.scaler.matchWidthOrHeight = c.matchWidthOrHeight;
        canvas.scaler.scaleFactor = c.scaleFactor;
        EXPECT_NEAR(canvas.scaleFactor(), c.expected, 1e-4f) << c.what;
        EXPECT_NEAR(canvas.size().x * canvas.scaleFactor(), float(c.width), 1e-2f) << c.what;
        // The canvas origin is its middle with y up, so its top-left corner is minus half the
        // width and plus half the height. That must map to pixel (0, 0) at any scale.
        glm::vec2 corner = canvas.CanvasToScreen(0.5f * canvas.size() * glm::vec2(-1, 1));
        EXPECT_NEAR(glm::length(corner), 0.0f, 1e-2f) << c.what << ": canvas top-left is the screen's";
    }
}

TEST_F(LayoutTest, BadScreenAndScalerValuesFallBackSafely) {
    // Has to exist before the bad values are set, so that it can catch their messages.
    LogCapture log;
    Screen::Set(0, -5, 0);
    EXPECT_EQ(Screen::Main().width, 540) << "a bad size keeps the previous one";
    EXPECT_EQ(Screen::Main().height, 960);
    EXPECT_FLOAT_EQ(Screen::Main().dpi, Screen::kDefaultDpi);
    EXPECT_TRUE(log.Contains("ignoring size 0 x -5"));

    canvas.scaler.referenceResolution = {0, 1920};
    // A reference width of 0 gives no usable ratio, so the scale falls back to 1. It is asked for
    // twice on purpose: the second call is what the count of one message below relies on.
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
    EXPECT_EQ(log.Count("no usable scale"), 1u) << "said once, not every frame";
}

}  // namespace
