#pragma once
// Frames the level on screen. The camera keeps its 45° across the width; what changes per level and
// per screen shape is where the gameplay and tap-to-start viewpoints stand, so that the rods fill the
// width (or the height left between the top bar and the bottom strip, where that is tighter) and stay
// upright. Looking down too steeply makes the outer rods lean outwards on screen (vertical lines meet
// below the picture), so the pitch is a fixed, shallow angle and only distance and aim are solved.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class CameraManager;
class LevelManager;
namespace tu {
class Canvas;
}

struct FramingGoal {
    float pitchDegrees = 30.0f;  // below the horizon
    float fill = 0.86f;          // of the width, or of the free band's height where that is tighter
    float bandTop = 0.2f;        // the free band, as fractions of the screen height from the top
    float bandBottom = 0.9f;
    float sideClear = 0.0f;  // a strip kept clear along each side (a bar on one), of the width
};

// What a rod occupies on screen: a column of this radius from the floor to its top.
struct RodShape {
    float radius = 0.085f;  // the collars around it (the widest part)
    float top = 0.433f;     // its cap
};

struct FramingPose {
    glm::vec3 position{0.0f};
    glm::vec3 target{0.0f};  // a point straight ahead, for LookAt
};

// Where the rods of a level land on screen from a pose: their extent in viewport fractions (0..1
// across, 0 at the top) and the largest on-screen lean of a rod from vertical, in degrees.
struct FramingFigures {
    float left = 0, right = 0, top = 0, bottom = 0;
    float leanDegrees = 0;
    float width() const { return right - left; }
    float height() const { return bottom - top; }
};

// The viewpoint that frames rods standing at `rodBases` (world positions of their feet) on a screen
// of `aspect` (width / height) with `horizontalFoV` degrees across. `keepInView` are points that must
// stay on screen as well (the ropes as the level lays them out, a loop hanging far beside the rods):
// the view draws back until they are inside the screen's width and the free band.
FramingPose SolveFraming(const std::vector<glm::vec3>& rodBases, float aspect, float horizontalFoV,
                         const FramingGoal& goal, const RodShape& shape = {},
                         const std::vector<glm::vec3>& keepInView = {});
FramingFigures MeasureFraming(const std::vector<glm::vec3>& rodBases, const FramingPose& pose, float aspect,
                              float horizontalFoV, const RodShape& shape = {});

// On the camera rig: after a level is laid out or the screen changes shape, moves the gameplay and
// tap-to-start viewpoints to frame it, and takes the camera along when it stands on one of them.
class BoardFraming : public tu::Component {
    TU_COMPONENT(BoardFraming)
public:
    tu::Ref<LevelManager> Levels;
    tu::Ref<CameraManager> Camera;
    tu::Ref<tu::Canvas> Canvas;  // the interface the free bands are measured on
    // Canvas units kept clear at the top (the top bar) and bottom (the banner strip) in play, and
    // around the title, the level progress strip under it and the prompt on the tap-to-start menu.
    float HudTop = 400.0f, BottomStrip = 170.0f;
    float MenuTop = 770.0f, MenuBottom = 560.0f;
    // Canvas units kept clear along each side in play when the chest bar stands at the right edge (the
    // board stays centred, so both sides give way).
    float ChestBarSide = 0.0f;
    FramingGoal Gameplay;
    FramingGoal TapToStart{30.0f, 0.72f, 0.0f, 1.0f};
    RodShape Shape;
    // How far beside a rod's body, rings or slot column a tap still picks it: pixels on a 540 × 960
    // screen, scaled with the screen.
    float TapReach = 28.0f;

    // Frames the level on screen now (also run on its own whenever the rods or the screen change).
    void Refresh();

protected:
    void LateUpdate() override;

private:
    void SizeTapTargets(float screenScale);
    std::vector<glm::vec3> mBases;
    std::vector<glm::vec3> mRopePoints;  // the ropes where the level laid them out
    int mWidth = 0, mHeight = 0;
};
