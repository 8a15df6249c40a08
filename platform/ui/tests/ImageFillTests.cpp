/*
 * Checks which part of an image stays visible for a fill method, origin, direction and amount, and
 * how odd amounts are treated. VisiblePolygon gives the outline in a unit square with y up, and
 * two helpers judge it by its area and by points that should lie inside or outside. Area alone
 * would accept a fill from the wrong side, and the points alone would miss a wrong amount, so the
 * cases use both.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"

using namespace tu;

namespace {

// Shoelace formula, with the last corner joined back to the first. The absolute value makes the
// winding direction irrelevant: the unit square sums to 2 or -2 and gives 1 either way.
float Area(const std::vector<glm::vec2>& poly) {
    float a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        glm::vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::abs(a) * 0.5f;
}

// Crossing count, so the fans of fills past one half (not convex) are judged right too.
bool Inside(const std::vector<glm::vec2>& poly, glm::vec2 p) {
    bool in = false;
    // With an empty polygon size() - 1 wraps round, but the loop does not run, so j is not used
    // and the answer is false.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        glm::vec2 a = poly[i], b = poly[j];
        // The first test passes only for edges with one end above p.y and the other not, which
        // also keeps b.y - a.y from being zero in the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

TEST(ImageFill, VisiblePartMatchesMethodOriginAndAmount) {
    using M = Image::FillMethod;
    struct Case {
        const char* what;
        M method;
        int origin;
        bool clockwise;
        float amount;
        // Equals the amount even for rings because they use eighths of a turn, where a sweep about
        // the centre of a square cuts the same share of its area. A tenth of a turn would cut
        // 0.125 × tan 36°, about 0.091.
        float area;
        // A negative shown.x means that no point is expected to be visible, as for the empty ring.
        glm::vec2 shown, hidden;
    } cases[] = {
        {"bar from the left", M::Horizontal, Image::Left, true, 0.3f, 0.3f, {0.1f, 0.5f}, {0.5f, 0.5f}},
        {"bar from the right", M::Horizontal, Image::Right, true, 0.3f, 0.3f, {0.9f, 0.5f}, {0.5f, 0.5f}},
        {"column from the bottom", M::Vertical, Image::Bottom, true, 0.6f, 0.6f, {0.5f, 0.2f}, {0.5f, 0.9f}},
        {"column from the top", M::Vertical, Image::Top, true, 0.25f, 0.25f, {0.5f, 0.9f}, {0.5f, 0.5f}},
        {"ring quarter from the top, clockwise",
         M::Radial360,
         Image::Radial360Top,
         true,
         0.25f,
         0.25f,
         {0.7f, 0.8f},
         {0.3f, 0.8f}},
        {"ring quarter from the top, counter-clockwise",
         M::Radial360,
         Image::Radial360Top,
         false,
         0.25f,
         0.25f,
         {0.3f, 0.8f},
         {0.7f, 0.8f}},
        {"ring eighth from the bottom, clockwise",
         M::Radial360,
         Image::Radial360Bottom,
         true,
         0.125f,
         0.125f,
         {0.4f, 0.1f},
         {0.6f, 0.1f}},
        {"ring three quarters from the right",
         M::Radial360,
         Image::Radial360Right,
         false,
         0.75f,
         0.75f,
         {0.2f, 0.2f},
         {0.8f, 0.2f}},
        {"ring half from the left, clockwise",
         M::Radial360,
         Image::Radial360Left,
         true,
         0.5f,
         0.5f,
         {0.5f, 0.9f},
         {0.5f, 0.1f}},
        {"empty ring", M::Radial360, Image::Radial360Top, true, 0.0f, 0.0f, {-1, -1}, {0.5f, 0.9f}},
    };
    Scene scene;
    Image& img = scene.CreateObject("Fill").AddComponent<Image>();
    img.type = Image::Type::Filled;
    // Reused across the cases, so VisiblePolygon has to replace the old corners and not add to
    // them.
    std::vector<glm::vec2> poly;
    for (auto& c : cases) {
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        img.SetFillAmount(c.amount);
        img.VisiblePolygon(poly);
        EXPECT_NEAR(poly.empty() ? 0.0f : Area(poly), c.area, 1e-4f) << c.what;
        if (c.shown.x >= 0) {
            EXPECT_TRUE(Inside(poly, c.shown)) << c.what;
        }
        if (!poly.empty()) {
            EXPECT_FALSE(Inside(poly, c.hidden)) << c.what;
        }
    }
    // The last case left the amount at 0, so a full area of 1 shows that a simple image ignores
    // it.
    img.type = Image::Type::Simple;
    img.VisiblePolygon(poly);
    EXPECT_NEAR(Area(poly), 1.0f, 1e-6f) << "only filled images are cut";
}

TEST(ImageFill, AmountIsClampedAndNonsenseIsRefused) {
    LogCapture log;
    Scene scene;
    Image& img = scene.CreateObject("Bar").AddComponent<Image>();
    img.SetFillAmount(1.7f);
    EXPECT_FLOAT_EQ(img.fillAmount(), 1.0f);
    img.SetFillAmount(-0.2f);
    EXPECT_FLOAT_EQ(img.fillAmount(), 0.0f);
    // 0.4 is neither end of the range, so the check after the NaN can tell a kept value from one
    // that was clamped to 0 or 1.
    img.SetFillAmount(0.4f);
    img.SetFillAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(img.fillAmount(), 0.4f);
    EXPECT_TRUE(log.Contains("fill amount is not a number"));
}

}  // namespace
