/*
 * Turns the fill amount into the outline of the part that shows: the whole square, a slice from
 * one side, or a fan around the centre. SetFillAmount keeps the amount within 0..1, and
 * VisiblePolygon relies on that so a sweep never exceeds one turn.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace tu {

namespace {

constexpr float kPi = 3.14159265358979f;

// Point where a ray from the centre of the unit square at `angle` (radians, 0 = right, counter-clockwise)
// leaves the square.
glm::vec2 SquareEdge(float angle) {
    glm::vec2 d(std::cos(angle), std::sin(angle));
    // Scaling by the larger component moves the point onto the border. At 45° both are about
    // 0.707, which gives the corner (1, 1); the larger one is never near zero.
    float m = std::max(std::abs(d.x), std::abs(d.y));
    return glm::vec2(0.5f) + d * (0.5f / m);
}

}  // namespace

void Image::SetFillAmount(float amount) {
    // Clamp would let NaN through, while infinities simply end up at 0 or 1.
    if (std::isnan(amount)) {
        Log::Warning("Image: fill amount is not a number, keeping ", mFillAmount);
        return;
    }
    mFillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void Image::VisiblePolygon(std::vector<glm::vec2>& out) const {
    out.clear();
    if (type != Type::Filled || mFillAmount >= 1.0f) {
        out = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        return;
    }
    float f = mFillAmount;
    if (f <= 0.0f) return;
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            // A quarter fill from the right covers x from 0.75 to 1.
            float x0 = fillOrigin == Right ? 1.0f - f : 0.0f;
            float x1 = fillOrigin == Right ? 1.0f : f;
            out = {{x0, 0}, {x0, 1}, {x1, 1}, {x1, 0}};
            return;
        }
        case FillMethod::Vertical: {
            float y0 = fillOrigin == Top ? 1.0f - f : 0.0f;
            float y1 = fillOrigin == Top ? 1.0f : f;
            out = {{0, y0}, {0, y1}, {1, y1}, {1, y0}};
            return;
        }
        case FillMethod::Radial360: {
            // Start angle of each origin, counter-clockwise from the right.
            static constexpr float kStart[4] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};
            float start = kStart[std::clamp(fillOrigin, 0, 3)];
            float sweep = 2.0f * kPi * f * (fillClockwise ? -1.0f : 1.0f);
            out.push_back({0.5f, 0.5f});
            out.push_back(SquareEdge(start));
            // Every corner the sweep passes, then the end point: corners sit at odd multiples of 45°.
            float step = fillClockwise ? -0.5f * kPi : 0.5f * kPi;
            // Counts quarter turns from the 45° corner to the start. From the bottom (-90°) k is
            // -1.5: clockwise rounds down to -2, the corner at -135°, and counter-clockwise rounds
            // up to -1, the corner at -45°.
            float k = (start - 0.25f * kPi) / (0.5f * kPi);
            float corner = (fillClockwise ? std::floor(k) : std::ceil(k)) * 0.5f * kPi + 0.25f * kPi;
            if (std::abs(corner - start) < 1e-6f) corner += step;
            // A turn passes at most four corners. Half a fill clockwise from the bottom adds those
            // 45° and 135° along, stops at 225°, and ends at the middle of the top edge.
            for (int i = 0; i < 4; ++i, corner += step) {
                float travelled = std::abs(corner - start);
                if (travelled >= std::abs(sweep)) break;
                out.push_back(SquareEdge(corner));
            }
            out.push_back(SquareEdge(start + sweep));
            return;
        }
    }
}

}  // namespace tu
