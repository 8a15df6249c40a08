/*
 * Checks that the camera's screen, world and matrix conversions agree with one another over
 * several poses and screen sizes, then covers field of view conversion, the choice of main camera
 * and the fallback for bad lens settings. The screen size is set through the static Screen::Set
 * before points are converted, because pixel results and the default aspect depend on it. Cameras
 * come from the fixture's MakeCamera and belong to its scene; the loops destroy theirs at the end
 * of a pass, so enabled cameras do not pile up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/ui/Screen.h"

using namespace tu;

namespace {

struct Pose {
    const char* name;
    glm::vec3 position;
    glm::vec3 lookAt;  // equal to position: keep the identity rotation
};

const Pose kPoses[] = {
    {"identity", {0, 0, 0}, {0, 0, 0}},
    {"game rig", {0, 1.6f, -2.5f}, {0, 0, 0}},
    {"from the side and above", {3, 4, 1}, {-1, 0.5f, 2}},
};

struct ScreenSize {
    int width, height;
};
// The first two share the aspect 0.5625 and differ only in pixel count; the third is narrower for
// its height, about 0.46.
const ScreenSize kScreens[] = {{1080, 1920}, {540, 960}, {1080, 2340}};

class CameraTest : public ::testing::Test {
protected:
    // The size set by a test outlives its fixture, so it is put back here or the next test would
    // start with it.
    void TearDown() override { Screen::Set(1080, 1920, Screen::kDefaultDpi); }
    // AddComponent runs the enable hook inside the call, so the camera is already enabled when the
    // field of view is set and the reference returned. The scene owns it.
    Camera& MakeCamera(const Pose& p, float fov = 60.0f) {
        GameObject& o = scene.CreateObject(p.name);
        o.transform().localPosition = p.position;
        if (p.lookAt != p.position) o.transform().LookAt(p.lookAt);
        Camera& c = o.AddComponent<Camera>();
        c.fieldOfView = fov;
        return c;
    }
    Scene scene;
};

void ExpectNear(glm::vec3 a, glm::vec3 b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTripForEveryPoseAndScreen) {
    const glm::vec3 screenPoints[] = {{0, 0, 1}, {100, 1700, 5}, {540, 960, 0.5f}, {1079, 1, 40}};
    for (const ScreenSize& s : kScreens) {
        Screen::Set(s.width, s.height, 320);
        for (const Pose& pose : kPoses) {
            Camera& cam = MakeCamera(pose, 72.7f);
            for (glm::vec3 sp : screenPoints) {
                // The sample points are written for 1080x1920 and scaled to the current screen:
                // (100, 1700) becomes (50, 850) on 540x960.
                sp.x *= float(s.width) / 1080.0f;
                sp.y *= float(s.height) / 1920.0f;
                std::string what = std::string(pose.name) + " on " + std::to_string(s.width) + "x" +
                                   std::to_string(s.height);
                glm::vec3 world = cam.ScreenToWorldPoint(sp);
                ExpectNear(cam.WorldToScreenPoint(world), sp, 1e-2f, what + " screen->world->screen");
                // The point lies on the ray through the same pixel, at the asked depth along forward.
                Ray r = cam.ScreenPointToRay(glm::vec2(sp));
                glm::vec3 fromOrigin = world - r.origin;
                // The direction has unit length, so the length of the cross product is the point's
                // distance from the ray's line.
                EXPECT_NEAR(glm::length(glm::cross(fromOrigin, r.direction)), 0.0f, 1e-3f) << what;
                // Depth is measured from the camera's position, not from the ray's origin, which
                // lies on the near plane.
                EXPECT_NEAR(glm::dot(world - cam.transform().position(), cam.transform().forward()), sp.z,
                            1e-3f)
                    << what;
            }
            scene.Destroy(cam.gameObject());
        }
    }
}

TEST_F(CameraTest, CentreRayIsForwardFromTheNearPlane) {
    for (const ScreenSize& s : kScreens) {
        Screen::Set(s.width, s.height, 160);
        for (const Pose& pose : kPoses) {
            Camera& cam = MakeCamera(pose);
            cam.nearClipPlane = 0.25f;
            Ray r = cam.ScreenPointToRay({s.width * 0.5f, s.height * 0.5f});
            ExpectNear(r.direction, cam.transform().forward(), 1e-5f, pose.name);
            ExpectNear(r.origin, cam.transform().position() + cam.transform().forward() * 0.25f, 1e-5f,
                       pose.name);
            scene.Destroy(cam.gameObject());
        }
    }
}

TEST_F(CameraTest, ScreenOriginIsTopLeftAndEdgesSpanTheFieldOfView) {
    Screen::Set(1080, 1920, 160);
    Camera& cam = MakeCamera(kPoses[1], 60.0f);
    const Transform& t = cam.transform();
    float d = 10.0f;
    glm::vec3 ahead = t.position() + t.forward() * d;
    // At distance 10 half of 60 degrees spans 10 * tan(30°), about 5.77 up, and 5.77 * 0.5625,
    // about 3.25, sideways.
    float halfHeight = d * std::tan(glm::radians(30.0f));
    float halfWidth = halfHeight * 1080.0f / 1920.0f;

    struct Case {
        const char* what;
        glm::vec3 world;
        glm::vec2 screen;
    } cases[] = {
        {"top edge", ahead + t.up() * halfHeight, {540, 0}},
        {"bottom edge", ahead - t.up() * halfHeight, {540, 1920}},
        {"right edge", ahead + t.right() * halfWidth, {1080, 960}},
        {"top-left corner", ahead + t.up() * halfHeight - t.right() * halfWidth, {0, 0}},
    };
    for (auto& c : cases) {
        glm::vec3 sp = cam.WorldToScreenPoint(c.world);
        EXPECT_NEAR(sp.x, c.screen.x, 0.05f) << c.what;
        EXPECT_NEAR(sp.y, c.screen.y, 0.05f) << c.what;
        EXPECT_NEAR(sp.z, d, 1e-4f) << c.what;
    }
    EXPECT_LT(cam.WorldToScreenPoint(t.position() - t.forward()).z, 0.0f) << "behind the camera";
}

TEST_F(CameraTest, MatricesProjectLikeWorldToScreen) {
    for (const ScreenSize& s : kScreens) {
        Screen::Set(s.width, s.height, 160);
        Camera& cam = MakeCamera(kPoses[2], 50.0f);
        const glm::vec3 points[] = {{0, 0, 0}, {-1, 0.5f, 2}, {0.3f, 2, 1}};
        for (glm::vec3 w : points) {
            glm::vec4 clip = cam.viewProjectionMatrix() * glm::vec4(w, 1.0f);
            glm::vec3 ndc = glm::vec3(clip) / clip.w;
            // Maps −1..1 to pixels. Y is flipped because +1 is the top in clip space while pixel
            // rows count down from 0 at the top.
            glm::vec2 fromMatrix((ndc.x + 1) * 0.5f * s.width, (1 - ndc.y) * 0.5f * s.height);
            glm::vec3 sp = cam.WorldToScreenPoint(w);
            EXPECT_NEAR(fromMatrix.x, sp.x, 0.05f);
            EXPECT_NEAR(fromMatrix.y, sp.y, 0.05f);
            EXPECT_NEAR(clip.w, sp.z, 1e-4f) << "eye depth is the distance along forward";
            // Depth strictly inside −1..1 means the point lies between the near and far planes.
            EXPECT_GT(ndc.z, -1.0f);
            EXPECT_LT(ndc.z, 1.0f);
        }
        scene.Destroy(cam.gameObject());
    }
}

TEST_F(CameraTest, KeepingTheHorizontalFieldOfViewGivesTallerScreensMoreHeight) {
    struct Case {
        int width, height;
        float horizontal, vertical;
    } cases[] = {
        {1080, 1920, 45.0f, 72.7f},
        {1080, 2340, 45.0f, 83.8f},
        {1920, 1080, 45.0f, 26.23f},
    };
    for (auto& c : cases) {
        Screen::Set(c.width, c.height, 160);
        Camera& cam = MakeCamera(kPoses[0]);
        // Half angles convert through their tangents: tan(22.5°) / 0.5625 is about 0.736, whose
        // arctangent is 36.4°, giving 72.7 vertical.
        cam.fieldOfView = Camera::VerticalFromHorizontal(c.horizontal, cam.aspect());
        EXPECT_NEAR(cam.fieldOfView, c.vertical, 0.05f) << c.width << "x" << c.height;
        EXPECT_NEAR(cam.horizontalFieldOfView(), c.horizontal, 1e-3f);
        // The kept width is exactly the screen's width: a point at the horizontal edge lands on it.
        glm::vec3 edge(10.0f * std::tan(glm::radians(c.horizontal * 0.5f)), 0, 10);
        // The camera has the identity pose, so world x and z serve directly as the sideways offset
        // and the depth.
        EXPECT_NEAR(cam.WorldToScreenPoint(edge).x, float(c.width), 0.1f);
        scene.Destroy(cam.gameObject());
    }
}

TEST_F(CameraTest, MainIsTheFirstEnabledMainCamera) {
    Camera& a = MakeCamera(kPoses[0]);
    Camera& b = MakeCamera(kPoses[1]);
    Camera& overlay = MakeCamera(kPoses[2]);
    // The overlay is already enabled at this point, so Main and AllCameras have to work from the
    // current field values.
    overlay.isMainCamera = false;
    overlay.depth = -1;
    EXPECT_EQ(Camera::Main(), &a);
    // Deactivating the object and disabling the component are two routes to OnDisable; both must
    // take the camera out of the choice.
    a.gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), &b);
    b.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr) << "a camera not marked main never becomes main";
    a.gameObject().SetActive(true);
    EXPECT_EQ(Camera::Main(), &a);
    b.SetEnabled(true);
    auto all = Camera::AllCameras();
    // Must be fatal on failure, because the next check indexes the list.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], &overlay) << "lowest depth first";
}

TEST_F(CameraTest, UnusableLensIsLoggedOnceAndStillProjects) {
    LogCapture log;
    Camera& cam = MakeCamera(kPoses[1]);
    cam.fieldOfView = 0.0f;
    cam.nearClipPlane = -1.0f;
    cam.farClipPlane = -5.0f;
    Ray r = cam.ScreenPointToRay({10, 10});
    glm::mat4 p = cam.projectionMatrix();
    EXPECT_TRUE(std::isfinite(r.direction.x) && std::isfinite(r.origin.y));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j]));
    // Both the ray and the projection used the bad lens, yet only one message may appear.
    EXPECT_EQ(log.Count("unusable lens"), 1u);
    cam.SetAspect(-2.0f);
    EXPECT_TRUE(log.Contains("aspect -2 ignored"));
    // The rejected value must leave no override behind, so the aspect is still the screen's.
    EXPECT_FLOAT_EQ(cam.aspect(), Screen::Main().aspect());
}

}  // namespace
