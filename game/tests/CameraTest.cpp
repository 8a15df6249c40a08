/*
 * Checks how the camera's view follows the screen's shape and how CameraManager moves its rig
 * between two marker points. The first test needs just the static field of view function. The
 * others use a small scene in which the manager and the camera share one object, so moving the
 * manager's transform moves the view. Engine::Advance supplies the frames in which the field of
 * view is refreshed and glides progress.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "game/CameraManager.h"
#include "game/CameraOptions.h"
#include "platform/camera/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Screen.h"

namespace {

// The expected angles keep the width's angle at 45°: for 1080x1920, tan(22.5°) * 1920 / 1080 is
// 0.736, whose arctangent doubled is 72.7°. A square screen gives back 45°, and 540x960 shows that
// the ratio counts, not the size.
TEST(CameraFit, TallerScreensGetATallerViewAtTheSameWidth) {
    struct Case {
        float w, h, vertical;
    } cases[] = {{1080, 1920, 72.7f}, {1080, 2340, 83.8f}, {1080, 1080, 45.0f}, {540, 960, 72.7f}};
    for (const auto& c : cases)
        EXPECT_NEAR(CameraManager::VerticalFieldOfView(45, c.w, c.h), c.vertical, 0.05f) << c.h;
}

struct CameraScene : ::testing::Test {
    tu::Engine engine;
    CameraManager* manager = nullptr;
    tu::Camera* camera = nullptr;
    tu::GameObject* gameplay = nullptr;
    tu::GameObject* menu = nullptr;

    void SetUp() override {
        tu::Scene& s = engine.scene();
        gameplay = &s.CreateObject("NormalPoint");
        gameplay->transform().SetPosition({0, 2, -2});
        menu = &s.CreateObject("TapToStartPoint");
        menu->transform().SetPosition({0, 4, -1});
        menu->transform().SetRotation(glm::angleAxis(glm::radians(60.0f), glm::vec3(1, 0, 0)));
        tu::GameObject& rig = s.CreateObject("Camera");
        camera = &rig.AddComponent<tu::Camera>();
        manager = &rig.AddComponent<CameraManager>();
        manager->NormalPoint = gameplay;
        manager->TapToStartPoint = menu;
        manager->AnimationSpeed = 0.5f;
        manager->Initialize(std::make_shared<CameraOptions>());
    }
    // The screen size is static and outlives the engine, so it is put back for the tests that run
    // next.
    void TearDown() override { tu::Screen::Set(1080, 1920, tu::Screen::kDefaultDpi); }
};

TEST_F(CameraScene, TheCameraFollowsTheScreenShapeEveryFrame) {
    tu::Screen::Set(1080, 2340, tu::Screen::kDefaultDpi);
    engine.Advance(1.0 / 60);
    EXPECT_NEAR(camera->fieldOfView, 83.8f, 0.05f);
    tu::Screen::Set(1080, 1920, tu::Screen::kDefaultDpi);
    engine.Advance(1.0 / 60);
    EXPECT_NEAR(camera->fieldOfView, 72.7f, 0.05f);
}

// The glide must still be between the points after 0.25 s and finished about 0.6 s after the
// second call. The points lie about 2.24 apart, so the 0.2 limit allows one frame of travel but no
// large jump.
TEST_F(CameraScene, AnInstantChangeLandsAtOnceAndAGlideTakesItsTime) {
    manager->SetCameraState(CameraStates::TapToStart, true);
    EXPECT_EQ(manager->transform().position(), menu->transform().position());
    manager->SetCameraState(CameraStates::Gameplay, false);
    engine.Advance(0.25);
    glm::vec3 half = manager->transform().position();
    EXPECT_GT(glm::distance(half, gameplay->transform().position()), 0.01f);
    EXPECT_GT(glm::distance(half, menu->transform().position()), 0.01f);
    // A second call during the glide starts from where the camera is.
    manager->SetCameraState(CameraStates::TapToStart, false);
    engine.Advance(1.0 / 60);
    EXPECT_LT(glm::distance(manager->transform().position(), half), 0.2f);
    engine.Advance(0.6);
    EXPECT_LT(glm::distance(manager->transform().position(), menu->transform().position()), 1e-4f);
    EXPECT_FALSE(manager->IsGliding());
}

// The options act at once, with no frame in between. The gameplay point (0, 2, -2) lies 45° above
// the ground, so at length 5 the height is 5 * sqrt(0.5), about 3.54; a quarter turn keeps that
// height and carries the horizontal part from z to x.
TEST_F(CameraScene, OptionsMoveTheRigAroundTheOrigin) {
    manager->SetCameraState(CameraStates::Gameplay, true);
    manager->CameraOptions->SetOffsetLength(5.0f);
    EXPECT_NEAR(glm::length(manager->transform().position()), 5.0f, 1e-4f);
    manager->CameraOptions->SetAngle(90.0f);
    glm::vec3 p = manager->transform().position();
    EXPECT_NEAR(glm::length(p), 5.0f, 1e-4f);
    EXPECT_NEAR(p.y, 5.0f * std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(std::abs(p.x), 5.0f * std::sqrt(0.5f), 1e-3f);
    glm::vec3 toOrigin = glm::normalize(-p);
    EXPECT_GT(glm::dot(manager->transform().forward(), toOrigin), 0.999f);
}

}  // namespace
