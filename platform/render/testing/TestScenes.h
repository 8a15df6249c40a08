#pragma once
// Small scenes for the render tests and benchmarks: the level-sized rope scene on nine rods, seen by a
// camera the way the game frames it, and an end-of-level panel over it.
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "platform/physics/Solver.h"
#include "platform/physics/testing/LevelScene.h"

namespace tu {
class Scene;
class GameObject;
class RopeRenderer;
class Camera;
class Image;
class Button;
}  // namespace tu

namespace tu::render::testing {

// Nine clearly different rope colours (linear), by rope index.
glm::vec4 RopeColor(int index);

struct LevelView {
    std::unique_ptr<physics::Solver> solver;
    physics::testing::LevelScene level;
    std::vector<RopeRenderer*> ropes;
    Camera* camera = nullptr;
};

// Rods with collars at every rope end, the ropes settled for `settleSteps` physics steps, an
// environment look and a camera keeping 45° across at distance 2.5, as in play.
LevelView BuildLevel(Scene& scene, int settleSteps = 40);

struct PanelView {
    GameObject* root = nullptr;  // the canvas object
    Image* panel = nullptr;
    Image* barFill = nullptr;
    Image* ring = nullptr;
    Button* claim = nullptr;
    Button* triple = nullptr;  // disabled: no video ready
};

// A level-complete card: dimmed backdrop, title, three stars, coin reward, progress bar, a ring
// countdown, a claim button and a disabled triple-coins button, and a right-to-left caption.
PanelView BuildCompletePanel(Scene& scene);

}  // namespace tu::render::testing
