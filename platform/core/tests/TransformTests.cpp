/*
 * Checks Transform with hand-worked poses: parent composition, the Euler round trip, aiming,
 * orbiting and reparenting. Real Scene objects are used wherever an owner is needed, since a
 * Transform finds its parent through its GameObject. Comparisons allow a small error because the
 * trigonometry and matrix inverse are inexact.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/Scene.h"

using namespace tu;

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, WorldValuesComposeThroughParents) {
    Scene scene;
    GameObject& p = scene.CreateObject("p");
    GameObject& c = scene.CreateObject("c", &p);
    p.transform().localPosition = {1, 2, 3};
    p.transform().SetLocalEulerAngles({0, 90, 0});
    p.transform().localScale = glm::vec3(2.0f);
    c.transform().localPosition = {0, 0, 1};
    // +Z turned 90 degrees about Y points along +X; scaled by 2.
    ExpectNear(c.transform().position(), {3, 2, 3});
    // Undone step by step: subtracting (1,2,3) leaves (0,0,2), turning back 90 degrees gives
    // (-2,0,0), and halving gives (-1,0,0).
    c.transform().SetPosition({1, 2, 5});
    ExpectNear(c.transform().localPosition, {-1, 0, 0});
    ExpectNear(p.transform().InverseTransformPoint(p.transform().TransformPoint({0.3f, -2, 7})),
               {0.3f, -2, 7});
}

TEST(Transform, EulerAnglesRoundTrip) {
    const glm::vec3 cases[] = {{0, 0, 0},    {30, 0, 0},     {0, 45, 0},  {0, 0, 60},
                               {10, 20, 30}, {80, 200, 350}, {300, 10, 5}};
    for (const glm::vec3& e : cases) {
        glm::quat q = Transform::EulerToQuat(e);
        glm::quat back = Transform::EulerToQuat(Transform::QuatToEuler(q));
        // q and -q are the same rotation, so the sign of the dot product is ignored.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // Comparing the angles themselves works while pitch is within 90 degrees either way; other
    // inputs may come back as an equivalent triple.
    ExpectNear(Transform::QuatToEuler(Transform::EulerToQuat({10, 20, 30})), {10, 20, 30}, 1e-3f);
}

TEST(Transform, LookAtAndRotateAround) {
    Scene scene;
    GameObject& cam = scene.CreateObject("cam");
    cam.transform().localPosition = {0, 5, -5};
    cam.transform().LookAt({0, 0, 0});
    ExpectNear(cam.transform().forward(), glm::normalize(glm::vec3(0, -5, 5)));
    // Rules out an upside-down camera, which would pass the forward check.
    EXPECT_GT(cam.transform().up().y, 0.0f);

    GameObject& o = scene.CreateObject("o");
    o.transform().localPosition = {1, 0, 0};
    o.transform().RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectNear(o.transform().position(), {0, 0, -1});
    ExpectNear(o.transform().forward(), {1, 0, 0});
}

TEST(Transform, ReparentKeepsWorldPose) {
    Scene scene;
    GameObject& p = scene.CreateObject("p");
    p.transform().localPosition = {5, 0, 0};
    p.transform().SetLocalEulerAngles({0, 30, 0});
    GameObject& o = scene.CreateObject("o");
    o.transform().localPosition = {1, 1, 1};
    o.SetParent(&p, true);
    ExpectNear(o.transform().position(), {1, 1, 1});
    // Expected to keep the local values instead: about -3.96 in x, now read as world.
    o.SetParent(nullptr, false);
    EXPECT_NE(o.transform().position().x, 1.0f);
}

}  // namespace
