#include "game/BoardFraming.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeActor.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/SolverCollider.h"

namespace {

// The camera's frame for a pose that looks straight ahead along +Z, pitched down: right is +X, and a
// point's viewport position follows from its depth along the view, as the engine's camera does it.
struct View {
    glm::vec3 eye, forward, right, up;
    float tanX, tanY;  // tangents of the half fields of view across and up

    View(const FramingPose& pose, float aspect, float horizontalFoV) : eye(pose.position) {
        forward = glm::normalize(pose.target - pose.position);
        right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), forward));
        up = glm::cross(forward, right);
        tanX = std::tan(glm::radians(horizontalFoV) * 0.5f);
        tanY = tanX / aspect;
    }
    // Viewport fractions: x 0..1 left to right, y 0..1 top to bottom.
    glm::vec2 Project(glm::vec3 p) const {
        glm::vec3 d = p - eye;
        float z = std::max(1e-4f, glm::dot(d, forward));
        return {0.5f + 0.5f * glm::dot(d, right) / (z * tanX), 0.5f - 0.5f * glm::dot(d, up) / (z * tanY)};
    }
};

}  // namespace

FramingFigures MeasureFraming(const std::vector<glm::vec3>& rodBases, const FramingPose& pose, float aspect,
                              float horizontalFoV, const RodShape& shape) {
    FramingFigures f;
    if (rodBases.empty()) return f;
    const View view(pose, aspect, horizontalFoV);
    f.left = f.top = 1e9f;
    f.right = f.bottom = -1e9f;
    for (const glm::vec3& base : rodBases) {
        // The column's silhouette: the ends of its footprint circle at the floor and at the cap.
        for (float y : {0.0f, shape.top})
            for (float a = 0.0f; a < 6.283f; a += 0.7854f) {
                glm::vec3 p{base.x + shape.radius * std::cos(a), y, base.z + shape.radius * std::sin(a)};
                glm::vec2 s = view.Project(p);
                f.left = std::min(f.left, s.x), f.right = std::max(f.right, s.x);
                f.top = std::min(f.top, s.y), f.bottom = std::max(f.bottom, s.y);
            }
        // Lean: the angle of the rod's axis on screen, measured in pixels (a viewport unit across is
        // `aspect` times a unit down).
        glm::vec2 foot = view.Project({base.x, base.y, base.z});
        glm::vec2 cap = view.Project({base.x, shape.top, base.z});
        float dx = (cap.x - foot.x) * aspect, dy = foot.y - cap.y;
        f.leanDegrees = std::max(f.leanDegrees, glm::degrees(std::atan2(std::abs(dx), std::abs(dy))));
    }
    return f;
}

FramingPose SolveFraming(const std::vector<glm::vec3>& rodBases, float aspect, float horizontalFoV,
                         const FramingGoal& goal, const RodShape& shape,
                         const std::vector<glm::vec3>& keepInView) {
    if (rodBases.empty() || !(aspect > 0.0f)) return {};
    glm::vec3 lo = rodBases.front(), hi = rodBases.front();
    for (const glm::vec3& b : rodBases) lo = glm::min(lo, b), hi = glm::max(hi, b);
    const float pitch = glm::radians(std::clamp(goal.pitchDegrees, 5.0f, 85.0f));
    const glm::vec3 forward{0.0f, -std::sin(pitch), std::cos(pitch)};
    const float bandTop = std::clamp(goal.bandTop, 0.0f, 0.9f);
    const float bandBottom = std::clamp(goal.bandBottom, bandTop + 0.1f, 1.0f);
    const float bandCentre = 0.5f * (bandTop + bandBottom), bandHeight = bandBottom - bandTop;
    const float sideClear = std::clamp(goal.sideClear, 0.0f, 0.4f);
    const float widest = std::min(goal.fill, 1.0f - 2.0f * sideClear);

    // The camera looks along `forward` at a point above the board's middle, from some distance. The
    // picture shrinks as the distance grows and slides down the screen as the aim moves away along the
    // floor, both monotonically, so two nested bisections find the pair that fills and centres it.
    const float aimHeight = 0.5f * shape.top;
    auto poseFor = [&](float aimZ, float distance) {
        glm::vec3 aim{0.5f * (lo.x + hi.x), aimHeight, aimZ};
        return FramingPose{aim - forward * distance, aim};
    };
    // A point kept in view stays this far (a rope's thickness, about) inside the screen's sides.
    const float kEdge = std::max(0.03f, sideClear);
    auto outOfView = [&](const FramingPose& pose) {
        if (keepInView.empty()) return false;
        const View view(pose, aspect, horizontalFoV);
        for (const glm::vec3& p : keepInView) {
            const glm::vec2 s = view.Project(p);
            if (s.x < kEdge || s.x > 1.0f - kEdge || s.y < bandTop || s.y > bandBottom) return true;
        }
        return false;
    };
    auto fitDistance = [&](float aimZ) {
        float nearD = 0.2f, farD = 50.0f;
        for (int i = 0; i < 30; ++i) {
            float d = 0.5f * (nearD + farD);
            const FramingPose pose = poseFor(aimZ, d);
            FramingFigures f = MeasureFraming(rodBases, pose, aspect, horizontalFoV, shape);
            bool tooBig = f.width() > widest || f.height() > goal.fill * bandHeight || outOfView(pose);
            (tooBig ? nearD : farD) = d;
        }
        return farD;
    };
    float nearZ = lo.z - 10.0f, farZ = hi.z + 10.0f;
    for (int i = 0; i < 30; ++i) {
        float z = 0.5f * (nearZ + farZ);
        FramingFigures f = MeasureFraming(rodBases, poseFor(z, fitDistance(z)), aspect, horizontalFoV, shape);
        (0.5f * (f.top + f.bottom) > bandCentre ? farZ : nearZ) = z;
    }
    const float aimZ = 0.5f * (nearZ + farZ);
    return poseFor(aimZ, fitDistance(aimZ));
}

void BoardFraming::LateUpdate() {
    const tu::Screen& screen = tu::Screen::Main();
    std::vector<glm::vec3> bases;
    if (Levels)
        for (const auto& rod : Levels->Rods)
            if (rod && rod->gameObject().activeInHierarchy()) bases.push_back(rod->transform().position());
    // Between levels the rod list is empty: keep the last framing until the next level stands.
    if (bases.empty()) return;
    // Pooled rods change places between levels, so their tap targets are sized every frame.
    SizeTapTargets(std::min(float(screen.width) / 540.0f, float(screen.height) / 960.0f));
    if (bases == mBases && screen.width == mWidth && screen.height == mHeight) return;
    // The ropes are taken as they lie when the level stands: the view stays put while they move in play.
    if (bases != mBases) {
        mRopePoints.clear();
        for (const auto& rope : Levels->Ropes)
            if (rope && rope->Actor && rope->gameObject().activeInHierarchy())
                for (const glm::vec3& p : rope->Actor->GetSolverValues().Positions) mRopePoints.push_back(p);
    }
    mBases = std::move(bases);
    mWidth = screen.width;
    mHeight = screen.height;
    Refresh();
}

void BoardFraming::SizeTapTargets(float screenScale) {
    // The reach is measured on screen from the gameplay viewpoint: a pixel there spans
    // 2 · depth · tan(fov / 2) / width world units at a rod's depth.
    if (!Camera || !Camera->NormalPoint || !Levels) return;
    const tu::Transform& view = Camera->NormalPoint->transform();
    const float tanHalf = std::tan(glm::radians(Camera->horizontalFoV) * 0.5f);
    const float width = float(std::max(1, tu::Screen::Main().width));
    for (const auto& rod : Levels->Rods) {
        if (!rod || !rod->InputCollider) continue;
        glm::vec3 middle = rod->transform().position() + glm::vec3(0.0f, 0.5f * Shape.top, 0.0f);
        float depth = std::max(0.1f, glm::dot(middle - view.position(), view.forward()));
        float perPixel = 2.0f * depth * tanHalf / width;
        rod->InputCollider->radius = Shape.radius + TapReach * screenScale * perPixel;
        rod->InputCollider->Sync();  // ray casts see it even while the solver rests
    }
}

void BoardFraming::Refresh() {
    if (mBases.empty() || !Camera || mWidth <= 0 || mHeight <= 0) return;
    const float aspect = float(mWidth) / float(mHeight);
    // The bands are kept in canvas units, so they match the interface at any scale.
    const float canvasHeight = Canvas ? Canvas->size().y : 1920.0f;
    auto band = [&](FramingGoal goal, float top, float bottom) {
        goal.bandTop = top / canvasHeight;
        goal.bandBottom = 1.0f - bottom / canvasHeight;
        return goal;
    };
    const float fov = Camera->horizontalFoV;
    auto place = [&](tu::Ref<tu::GameObject>& point, const FramingGoal& goal) {
        if (!point) return;
        FramingPose pose = SolveFraming(mBases, aspect, fov, goal, Shape, mRopePoints);
        point->transform().SetPosition(pose.position);
        point->transform().LookAt(pose.target);
    };
    FramingGoal gameplay = band(Gameplay, HudTop, BottomStrip);
    if (GameManager::Instance && GameManager::Instance->IsShowChest) {
        const float canvasWidth = Canvas ? Canvas->size().x : 1080.0f;
        gameplay.sideClear = ChestBarSide / std::max(1.0f, canvasWidth);
    }
    place(Camera->NormalPoint, gameplay);
    place(Camera->TapToStartPoint, band(TapToStart, MenuTop, MenuBottom));
    // The camera follows its viewpoint: at once between levels, gliding if it was on its way there.
    if (Camera->State == CameraStates::Gameplay || Camera->State == CameraStates::TapToStart)
        Camera->SetCameraState(Camera->State, !Camera->IsGliding());
}
