/*
 * Draws the curve pixel by pixel into an RGBA picture sized from the data, then saves it as a PNG.
 * Two lambdas map order position and move count to pixels. Later boxes overwrite earlier ones, so
 * the drawing order runs from grid to floor steps to stored ticks to shortest dots.
 */
#include "tools/levelgen/Plot.h"

#include <algorithm>
#include <cstdint>

#include "platform/render/Screenshot.h"

namespace levelgen {

namespace {

constexpr int kCell = 8;   // pixels per order position
constexpr int kUnit = 22;  // pixels per move
constexpr int kMargin = 24;

struct Canvas {
    tu::Picture p;
    void Dot(int x, int y, uint32_t rgb) {
        // Clipping here lets callers draw marks that stick out of the picture.
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
        uint8_t* px = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
        px[0] = uint8_t(rgb >> 16);
        px[1] = uint8_t(rgb >> 8);
        px[2] = uint8_t(rgb);
        px[3] = 255;
    }
    // Corners may come in any order and both are included, so X - 3 to X + 3 is 7 pixels wide.
    void Box(int x0, int y0, int x1, int y1, uint32_t rgb) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Dot(x, y, rgb);
    }
};

}  // namespace

bool WriteCurvePng(const std::filesystem::path& png, const std::vector<CurvePoint>& points) {
    // At least six moves are shown, and one more row is added below as headroom. 122 positions
    // give a width of 122 * 8 + 48 = 1024.
    int positions = 1, moves = 6;
    for (const CurvePoint& c : points) {
        positions = std::max(positions, c.position + 1);
        moves = std::max({moves, c.stored, c.shortest, c.floor});
    }
    moves += 1;
    Canvas c;
    c.p.width = positions * kCell + 2 * kMargin;
    c.p.height = moves * kUnit + 2 * kMargin;
    c.p.rgba.assign(size_t(c.p.width) * size_t(c.p.height) * 4, 255);
    const auto X = [](int position) { return kMargin + position * kCell + kCell / 2; };
    // Picture rows count downwards, so more moves means a smaller y.
    const auto Y = [&](int m) { return c.p.height - kMargin - m * kUnit; };
    // Grid: every fifth move darker; the band edges of the order.
    for (int m = 0; m <= moves; ++m)
        c.Box(kMargin, Y(m), c.p.width - kMargin, Y(m), m % 5 == 0 ? 0xb0b0b0 : 0xe6e6e6);
    for (int edge : {5, 20, 60})
        if (edge < positions) c.Box(X(edge) - kCell / 2, Y(0), X(edge) - kCell / 2, Y(moves), 0xc8c8c8);
    for (const CurvePoint& p : points)
        if (p.floor > 0)
            c.Box(X(p.position) - kCell / 2, Y(p.floor), X(p.position) + kCell / 2, Y(p.floor) + 1, 0x808080);
    for (const CurvePoint& p : points) {
        // Two pixels wider than the dot, so its ends still show when both counts are equal.
        c.Box(X(p.position) - 3, Y(p.stored), X(p.position) + 3, Y(p.stored) - 1, 0xf08c28);
        if (p.shortest >= 0)
            c.Box(X(p.position) - 2, Y(p.shortest) - 2, X(p.position) + 2, Y(p.shortest) + 2, 0x2864dc);
    }
    return tu::WritePng(png, c.p);
}

}  // namespace levelgen
