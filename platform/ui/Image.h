#pragma once
// A picture (or a flat colour) filling its widget's rectangle. Bars and rings are images that show only
// part of themselves, by fill amount.
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/ImagePixels.h"

namespace tu {

class Image : public Graphic {
    TU_COMPONENT(Image)
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Where the fill starts, per method (values of fillOrigin).
    enum OriginHorizontal { Left = 0, Right = 1 };
    enum OriginVertical { Bottom = 0, Top = 1 };
    enum Origin360 { Radial360Bottom = 0, Radial360Right = 1, Radial360Top = 2, Radial360Left = 3 };

    std::string sprite;  // sprite id the renderer resolves; empty: a plain rectangle of `color`
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;  // radial only
    bool preserveAspect = false;
    // When set and valid, these pixels fill the sprite's shape (a rounded sprite rounds their corners).
    std::shared_ptr<const ImagePixels> pixels;

    float fillAmount() const { return mFillAmount; }
    // Clamped to 0..1; a value that is not a number is refused with a log line.
    void SetFillAmount(float amount);

    bool tintedBySelectables() const override { return true; }

    // The visible part of the rectangle as a polygon in unit coordinates, (0, 0) bottom-left to (1, 1)
    // top-right; for radial fills a fan around the first point (the centre), not convex past one half.
    // The whole rectangle unless the image is Filled; empty when nothing shows.
    void VisiblePolygon(std::vector<glm::vec2>& out) const;

private:
    float mFillAmount = 1.0f;
};

}  // namespace tu
