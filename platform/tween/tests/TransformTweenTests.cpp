/*
 * Checks the tweens that act on a Transform: moves, scales, turns, look-at and punches. Each test
 * places objects in the fixture's scene, starts tweens through the Tweens functions, steps frames
 * for their duration and compares the transform with the target. The fixture installs its own
 * manager as the main one, so its activeCount can show whether finished tweens were released.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/tests/TweenFixture.h"

using namespace tu;

namespace {

class TransformTweenTest : public tu::testing::TweenFixture {
protected:
    GameObject& Make(const char* name, GameObject* parent = nullptr) {
        return scene.CreateObject(name, parent);
    }
};

float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // For unit quaternions the dot is the cosine of half the angle: identity against a 90 degree
    // turn gives 0.7071, so acos is 45 and the result 90. The abs is needed because q and -q are
    // the same rotation, and the min because rounding above 1 would make acos return NaN.
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

TEST_F(TransformTweenTest, MovesScalesAndTurnsLandOnTheirTargets) {
    GameObject& parent = Make("parent");
    // An offset, turned and scaled parent makes world and local values differ, so a tween writing
    // in the wrong space would miss its target.
    parent.transform().localPosition = {10, 0, 0};
    parent.transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    parent.transform().localScale = glm::vec3(2);
    GameObject& go = Make("child", &parent);
    Transform& t = go.transform();
    const glm::quat world = glm::angleAxis(glm::radians(-30.0f), glm::vec3(1, 0, 0));
    const glm::quat local = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));

    Tweens::Move(t, {1, 2, 3}, 0.5);
    Run(0.5);
    EXPECT_LT(glm::distance(t.position(), glm::vec3(1, 2, 3)), 1e-4f);
    Tweens::LocalMove(t, {0, 1, 0}, 0.5);
    Tweens::Scale(t, 3.0f, 0.5);
    Tweens::Rotate(t, world, 0.5);
    Run(0.5);
    // Local targets must be stored exactly; the world rotation passes through the parent's, so it
    // is compared by angle.
    EXPECT_EQ(t.localPosition, glm::vec3(0, 1, 0));
    EXPECT_EQ(t.localScale, glm::vec3(3));
    EXPECT_LT(AngleBetween(t.rotation(), world), 0.05f);
    Tweens::LocalRotate(t, local, 0.5);
    Run(0.5);
    EXPECT_EQ(t.localRotation, local);
}

TEST_F(TransformTweenTest, EulerTurnsGoAllTheWayRound) {
    Transform& ring = Make("ring").transform();
    Tweens::LocalRotateEuler(ring, {0, 0, -360}, 10.0).SetEase(Ease::Linear);
    Run(5.0);
    // Halfway through a full turn: upside down, which a shortest-way rotation would never pass.
    EXPECT_NEAR((ring.localRotation * glm::vec3(0, 1, 0)).y, -1.0f, 1e-3f);
    Run(2.5);
    EXPECT_NEAR((ring.localRotation * glm::vec3(0, 1, 0)).x, -1.0f, 1e-3f);  // -270: up points to -x
    Run(2.5);
    // The end at -360 may be held as the negated identity, which AngleBetween treats as the same
    // orientation.
    EXPECT_LT(AngleBetween(ring.localRotation, glm::quat(1, 0, 0, 0)), 0.05f);
}

TEST_F(TransformTweenTest, LookAtEndsFacingThePoint) {
    Transform& t = Make("item").transform();
    t.localPosition = {0, 1, 0};
    // Seen from the item the camera lies at (3, 0, -4), so forward should end at (0.6, 0, -0.8).
    const glm::vec3 camera(3, 1, -4);
    Tweens::LookAt(t, camera, 0.7);
    Run(0.7);
    EXPECT_LT(glm::distance(t.forward(), glm::normalize(camera - t.position())), 1e-4f);
}

TEST_F(TransformTweenTest, PunchesSwingAndEndExactlyWhereTheyBegan) {
    struct Case {
        const char* name;
        glm::vec3 punch;
        double duration;
        int vibrato;
        float elasticity;
        bool position;
    };
    const Case cases[] = {
        {"move counter", glm::vec3(0.2f), 0.2, 10, 1.0f, false},
        {"chest key, one vibration", glm::vec3(0.2f), 0.4, 1, 0.0f, false},
        {"combo caption", glm::vec3(1.2f), 0.8, 1, 0.0f, false},
        {"long wobble", glm::vec3(0.5f, -0.25f, 0), 1.0, 10, 1.0f, false},
        {"position, half elastic", glm::vec3(0, 0.3f, 0), 0.6, 8, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& t = Make(c.name).transform();
        const glm::vec3 start(0.7f, 1.3f, 0.9f);
        (c.position ? t.localPosition : t.localScale) = start;
        if (c.position)
            Tweens::PunchPosition(t, c.punch, c.duration, c.vibrato, c.elasticity);
        else
            Tweens::PunchScale(t, c.punch, c.duration, c.vibrato, c.elasticity);
        // Project the offset on the punch: how far out it went, and how far to the other side.
        float out = 0, back = 0;
        const glm::vec3 dir = glm::normalize(c.punch);
        // Steps of 1/120 s sample the swing finely enough to catch its peak, and the extra 0.05 s
        // lets the punch finish.
        for (double s = 0; s < c.duration + 0.05; s += 1.0 / 120) {
            Frame(1.0 / 120);
            const float along = glm::dot((c.position ? t.localPosition : t.localScale) - start, dir);
            out = std::max(out, along);
            back = std::min(back, along);
        }
        EXPECT_EQ(c.position ? t.localPosition : t.localScale, start);
        EXPECT_NEAR(out, glm::length(c.punch), 0.02f * glm::length(c.punch));
        // Without elasticity the value may not cross to the far side, apart from rounding. With
        // it, the back swing is checked only when vibrato times duration reaches 3: the position
        // case has 4.8 and must pass -0.03, while the move counter has 2 and is skipped.
        if (c.elasticity == 0) {
            EXPECT_GE(back, -1e-6f);
        } else if (c.vibrato * c.duration >= 3) {
            EXPECT_LT(back, -0.2f * c.elasticity * glm::length(c.punch));
        }
    }
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TransformTweenTest, TransformTweensTargetTheirObject) {
    GameObject& key = Make("key");
    GameObject& other = Make("other");
    Tweens::PunchScale(key.transform(), glm::vec3(0.2f), 0.4, 1, 0);
    Tweens::LocalMove(key.transform(), {1, 0, 0}, 1.0);
    Tweens::LocalMove(other.transform(), {1, 0, 0}, 1.0);
    Run(0.1);
    // Both tweens were started from the transform, yet they are found by its GameObject; the punch
    // still has 0.3 s to run, so two are counted.
    EXPECT_EQ(Tweens::Kill(key), 2);
    EXPECT_FALSE(Tweens::IsTweening(key));
    EXPECT_TRUE(Tweens::IsTweening(other));
}

}  // namespace
