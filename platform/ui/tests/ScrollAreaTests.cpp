/*
 * Drives a scroll area the way a frame loop would and checks where its content ends up. Each test
 * builds a List, moves it with a drag or by setting a position, and reads the content's anchored
 * position back. A drag runs BeginDrag, Drag, EndDrag, while Step advances time by one sixtieth of
 * a second, so springing, clamping and coasting are exact to the frame and need no real clock.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/tests/UiTestScene.h"

using namespace tu;

namespace {

// On a 1080 × 1920 screen one canvas unit is one pixel. The area is 600 × 800 in the middle of the
// screen; the content is a 600-wide list anchored to the area's top, so its anchored y is how far the
// list has been scrolled up: 0 at the top, 1200 at the bottom of a 2000-tall list.
class ScrollTest : public tu::testing::UiTest {
protected:
    void SetUp() override { Screen::Set(1080, 1920, 160); }

    // Has its own scene and canvas beside the fixture's, so a new List starts with fresh content
    // and no leftover speed. The members initialise in order: the canvas needs the scene, and the
    // area needs the canvas.
    struct List {
        List(float contentHeight, ScrollArea::MovementType type) {
            area.movementType = type;
            // Without inertia a released list does not coast, so where it settles depends on the
            // movement type alone. The fling test turns it back on.
            area.inertia = false;
            area.content->sizeDelta = {600, contentHeight};
        }
        Scene scene;
        Canvas& canvas = ui::CreateCanvas(scene);
        ScrollArea& area = ui::CreateScrollArea(scene, "List", canvas.gameObject(), {600, 800}, {600, 2000});
        float y() { return area.content->anchoredPosition().y; }
        // Drag the finger up by `pixels` (negative: down) from the area's centre.
        void DragUp(float pixels) {
            // The centre of the 1080 × 1920 screen. Pointer y grows downwards, so a finger moving
            // up has its y reduced, while the content's anchored y increases.
            glm::vec2 c{540, 960};
            area.BeginDrag(c);
            area.Drag(c - glm::vec2(0, pixels));
        }
        void Settle(float seconds = 2.0f) {
            for (float t = 0; t < seconds; t += 1.0f / 60) area.Step(1.0f / 60);
        }
    };
};

TEST_F(ScrollTest, ContentStaysInsideTheViewportByMovementType) {
    using T = ScrollArea::MovementType;
    struct Case {
        const char* what;
        T type;
        float contentHeight, dragUp;
        // Clamped and in-range cases give an exact position. Elastic overshoot gives a range:
        // dragging 1700 is 500 past the end at 1200, so the list must show more than 1200 but less
        // than the finger's 1700.
        float minWhileHeld, maxWhileHeld;  // range the position must be in before release
        float settled;
    } cases[] = {
        {"clamped, within range", T::Clamped, 2000, 500, 500, 500, 500},
        {"clamped past the bottom", T::Clamped, 2000, 5000, 1200, 1200, 1200},
        {"clamped past the top", T::Clamped, 2000, -300, 0, 0, 0},
        {"elastic past the bottom gives, then springs back", T::Elastic, 2000, 1700, 1200.5f, 1699, 1200},
        {"elastic past the top", T::Elastic, 2000, -400, -399, -0.5f, 0},
        {"elastic within range stays", T::Elastic, 2000, 300, 300, 300, 300},
        {"unrestricted goes anywhere", T::Unrestricted, 2000, 5000, 5000, 5000, 5000},
        {"short content rests at the top", T::Clamped, 300, 250, 0, 0, 0},
        {"short content rests at the top, elastic", T::Elastic, 300, 250, 1, 249, 0},
    };
    for (auto& c : cases) {
        // A 300-tall list in the 800-tall area has nothing to scroll, so both of its ends are at 0
        // and a 250 drag has to come back there.
        auto list = std::make_unique<List>(c.contentHeight, c.type);
        list->DragUp(c.dragUp);
        // Read before EndDrag, because an elastic list springs back once it is let go.
        EXPECT_GE(list->y(), c.minWhileHeld - 1e-3f) << c.what;
        EXPECT_LE(list->y(), c.maxWhileHeld + 1e-3f) << c.what;
        list->area.EndDrag();
        list->Settle();
        EXPECT_NEAR(list->y(), c.settled, 1e-3f) << c.what;
        EXPECT_EQ(list->area.content->anchoredPosition().x, 0.0f) << c.what;
    }
}

TEST_F(ScrollTest, ElasticResistanceGrowsWithTheOvershoot) {
    List list(2000, ScrollArea::MovementType::Elastic);
    float previous = 1200;
    // Larger than any real ratio, so the first overshoot passes the comparison and sets the mark
    // for the next.
    float previousGain = 1e9f;
    for (float over : {100.0f, 400.0f, 1600.0f, 6400.0f}) {
        // Back to the top, so the drag of 1200 + over passes the end by exactly `over`: finger
        // travel of 1300, 1600, 2800 and 7600.
        list.area.content->SetAnchoredPosition({0, 0});
        list.DragUp(1200 + over);
        float shown = list.y() - 1200;
        EXPECT_GT(list.y(), previous) << over;
        EXPECT_LT(shown, 800.0f) << "never beyond the viewport's size";
        // The shown overshoot still grows with the drag, but its share of the finger's travel must
        // shrink each time.
        EXPECT_LT(shown / over, previousGain) << "ever stiffer";
        previousGain = shown / over;
        previous = list.y();
        list.area.EndDrag();
    }
}

TEST_F(ScrollTest, CodeThatMovesTheContentOutOfRangeIsBroughtBack) {
    List list(2000, ScrollArea::MovementType::Clamped);
    list.area.content->SetAnchoredPosition({0, 5000});
    // The offset is the signed move that brings the content back in range: 1200 - 5000 = -3800.
    // Setting the position does not clamp by itself; the next Step does.
    EXPECT_NEAR(list.area.OverflowOffset().y, -3800.0f, 1e-3f);
    list.area.Step(1.0f / 60);
    EXPECT_NEAR(list.y(), 1200.0f, 1e-3f) << "clamped at the next frame";
    EXPECT_EQ(list.area.OverflowOffset(), glm::vec2(0.0f));
}

TEST_F(ScrollTest, NormalizedPositionRunsFromBottomToTop) {
    List list(2000, ScrollArea::MovementType::Clamped);
    std::vector<float> reported;
    list.area.onValueChanged.AddListener([&](glm::vec2 p) { reported.push_back(p.y); });
    EXPECT_NEAR(list.area.normalizedPosition().y, 1.0f, 1e-5f) << "a fresh list shows its top";
    list.area.SetNormalizedPosition({0, 0});
    EXPECT_NEAR(list.y(), 1200.0f, 1e-3f);
    // 1 is the top and 0 the bottom, so 0.25 leaves three quarters of the 1200 range scrolled
    // away: 900.
    list.area.SetNormalizedPosition({0, 0.25f});
    EXPECT_NEAR(list.y(), 900.0f, 1e-3f);
    EXPECT_EQ(list.area.normalizedPosition().x, 0.0f) << "nothing to scroll across";
    list.area.Step(1.0f / 60);  // no movement: no report
    // One report for each of the two sets and none from the step. It is an ASSERT because the
    // lines below index the vector.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NEAR(reported[0], 0.0f, 1e-5f);
    EXPECT_NEAR(reported[1], 0.25f, 1e-5f);
}

TEST_F(ScrollTest, AVerticalListIgnoresSidewaysDrags) {
    List list(2000, ScrollArea::MovementType::Unrestricted);
    list.area.horizontal = false;
    // Wider than the 600 viewport, so there is room to move sideways and only the `horizontal`
    // flag can hold x at 0.
    list.area.content->sizeDelta = {2000, 2000};
    list.area.BeginDrag({540, 960});
    // The finger goes 300 right and 200 up; only the 200 may show.
    list.area.Drag({840, 760});
    EXPECT_EQ(list.area.content->anchoredPosition(), glm::vec2(0, 200));
}

TEST_F(ScrollTest, AFlingCoastsToAStopWithoutLeavingTheContent) {
    List list(2000, ScrollArea::MovementType::Clamped);
    list.area.inertia = true;
    glm::vec2 c{540, 960};
    list.area.BeginDrag(c);
    for (int i = 1; i <= 5; ++i) {
        // Drag comes before Step in each frame, so the step sees 40 pixels of movement to take a
        // speed from.
        list.area.Drag(c - glm::vec2(0, 40.0f * i));
        list.area.Step(1.0f / 60);
    }
    list.area.EndDrag();
    EXPECT_GT(list.area.velocity().y, 1000.0f) << "40 pixels a frame is 2400 a second";
    float released = list.y();
    list.area.Step(1.0f / 60);
    EXPECT_GT(list.y(), released) << "it keeps going after the finger lifts";
    list.Settle(10.0f);
    // Exactly zero: the coasting has to end, not just become very slow.
    EXPECT_EQ(list.area.velocity(), glm::vec2(0.0f));
    EXPECT_LE(list.y(), 1200.0f + 1e-3f);

    // A touch catches a coasting list.
    list.area.SetNormalizedPosition({0, 1});
    list.area.BeginDrag(c);
    for (int i = 1; i <= 3; ++i) list.area.Drag(c - glm::vec2(0, 30.0f * i)), list.area.Step(1.0f / 60);
    list.area.EndDrag();
    // The list must really be coasting here, or the touch below would prove nothing.
    ASSERT_NE(list.area.velocity(), glm::vec2(0.0f));
    EventSystem& events = ui::CreateEventSystem(list.scene);
    events.Process({c, true, true, false});
    EXPECT_EQ(list.area.velocity(), glm::vec2(0.0f));
}

}  // namespace
