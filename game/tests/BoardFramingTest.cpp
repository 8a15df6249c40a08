/*
 * Checks the camera pose that SolveFraming returns by measuring it with a real engine camera. Rod
 * positions are read from the level files on disk and reduced to distinct layouts, and each layout
 * is solved for each screen shape. The camera is then moved to the solved pose, and Look projects
 * the rods through it into viewport extents and a lean angle, which the assertions compare with
 * the goal. The camera's aspect, field of view and transform must be set before Look is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <set>
#include <string>

#include "game/BoardFraming.h"
#include "game/CameraManager.h"
#include "game/LevelAssets.h"
#include "game/LoadedLevel.h"
#include "platform/camera/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Screen.h"

namespace {

struct Screen {
    const char* name;
    int width, height;
};
constexpr Screen kScreens[] = {{"9:16", 1080, 1920}, {"9:19.5", 1080, 2340}, {"3:4", 1536, 2048}};

// The rods' extent and lean as the engine's own camera projects them, not as the solver models it.
struct Seen {
    // The extents start inside out, so min and max replace them as soon as points inside the 0 to
    // 1 viewport come in. Top is the smaller value because viewport y grows downwards here.
    float left = 1, right = 0, top = 1, bottom = 0, lean = 0;
};

// Projects 16 points round the rim of each rod, at the foot and at the cap, so the extents include
// the rod's thickness and not just its axis.
Seen Look(tu::Camera& camera, const std::vector<glm::vec3>& bases, const RodShape& shape, float aspect) {
    Seen s;
    for (const glm::vec3& b : bases) {
        for (float y : {0.0f, shape.top})
            for (int k = 0; k < 16; ++k) {
                float a = 6.2831853f * float(k) / 16.0f;
                glm::vec3 v = camera.WorldToViewportPoint(
                    {b.x + shape.radius * std::cos(a), y, b.z + shape.radius * std::sin(a)});
                s.left = std::min(s.left, v.x), s.right = std::max(s.right, v.x);
                s.top = std::min(s.top, v.y), s.bottom = std::max(s.bottom, v.y);
            }
        glm::vec3 foot = camera.WorldToViewportPoint(b),
                  cap = camera.WorldToViewportPoint({b.x, shape.top, b.z});
        // Viewport x and y are fractions of different sides, so dx is scaled by the aspect before
        // an angle is taken. With aspect 0.5625, dx 0.1 and dy 0.3 the lean is about 10.6°;
        // unscaled it would read 18.4°.
        float dx = (cap.x - foot.x) * aspect, dy = foot.y - cap.y;
        s.lean = std::max(s.lean, glm::degrees(std::atan2(std::abs(dx), dy)));
    }
    return s;
}

// Every rod layout the shipped levels use, framed on every screen shape we design for: the rods fill
// 80-92 % of the width, or of the free band's height where that is the tighter, stay inside the band,
// and no rod leans more than 12° on screen.
TEST(BoardFraming, EveryShippedLayoutFillsTheScreenWithUprightRods) {
    std::set<std::vector<std::pair<float, float>>> seen;
    std::vector<std::vector<glm::vec3>> layouts;
    // Sorting the key makes the same positions listed in another order count as one layout. Levels
    // without rods are dropped.
    auto add = [&](std::vector<glm::vec3> bases) {
        std::vector<std::pair<float, float>> key;
        for (const glm::vec3& b : bases) key.emplace_back(b.x, b.z);
        std::sort(key.begin(), key.end());
        if (!bases.empty() && seen.insert(key).second) layouts.push_back(std::move(bases));
    };
    LevelAssets::Catalogue shipped = LevelAssets::ReadFolder(TWISTUP_ASSETS_DIR "/levels");
    for (const LoadedLevel& level : shipped.loadedLevels) {
        std::vector<glm::vec3> bases;
        for (const RodData& r : level.Rods) bases.push_back(r.RodPosition);
        add(bases);
    }
    for (const Level& level : shipped.levels) {
        std::vector<glm::vec3> bases;
        for (const StickData& s : level.StickDatas) bases.push_back(s.Position());
        add(bases);
    }
    ASSERT_GE(layouts.size(), 5u) << "the shipped levels use at least one, two and three rows";

    tu::Engine engine;
    tu::Camera& camera = engine.scene().CreateObject("Camera").AddComponent<tu::Camera>();
    const FramingGoal goal{30.0f, 0.86f, 0.2f, 0.91f};
    const RodShape shape;
    for (const Screen& screen : kScreens) {
        const float aspect = float(screen.width) / float(screen.height);
        camera.SetAspect(aspect);
        // The 45° here and the 45° given to SolveFraming must stay equal, or the camera would not
        // show the view that was solved for.
        camera.fieldOfView =
            CameraManager::VerticalFieldOfView(45.0f, float(screen.width), float(screen.height));
        for (const auto& bases : layouts) {
            FramingPose pose = SolveFraming(bases, aspect, 45.0f, goal, shape);
            camera.transform().SetPosition(pose.position);
            camera.transform().LookAt(pose.target);
            Seen s = Look(camera, bases, shape, aspect);
            const float width = s.right - s.left, height = s.bottom - s.top;
            const float band = goal.bandBottom - goal.bandTop;
            // The larger share is the tighter fit: a width of 0.6 with a height of 0.86 of the
            // band gives a fill of 0.86.
            const float fill = std::max(width, height / band);
            SCOPED_TRACE(std::string(screen.name) + ", " + std::to_string(bases.size()) + " rods");
            EXPECT_GE(fill, 0.80f);
            EXPECT_LE(fill, 0.92f);
            EXPECT_LE(width, 0.92f);
            EXPECT_NEAR(0.5f * (s.left + s.right), 0.5f, 0.01f) << "centred across";
            EXPECT_GE(s.top, goal.bandTop - 0.005f) << "clear of the top bar";
            EXPECT_LE(s.bottom, goal.bandBottom + 0.005f) << "clear of the bottom strip";
            EXPECT_LE(s.lean, 12.0f);
        }
    }
}

TEST(BoardFraming, NoRodsLeavesThePoseAlone) {
    FramingPose pose = SolveFraming({}, 0.5625f, 45.0f, {});
    EXPECT_EQ(pose.position, glm::vec3(0.0f));
}

}  // namespace
