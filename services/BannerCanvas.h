#pragma once
// The strip the banner covers at the bottom of the screen: as wide as the screen and 60 pixels per
// 160 dpi high (a standard banner is 50 of them, with a margin).
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace tu {
class Canvas;
class RectTransform;
}  // namespace tu

class BannerCanvas : public tu::Component {
    TU_COMPONENT(BannerCanvas)
public:
    static constexpr float DEFAULT_DPI = 160.0f;
    static constexpr float BANNER_SIZE_DPI = 60.0f;

    tu::Ref<tu::Canvas> canvas;
    tu::Ref<tu::RectTransform> whiteArea;

    void AdjustSize();
    // The strip's height in screen pixels for a screen density.
    static int StripPixels(float dpi);

protected:
    void OnEnable() override;

private:
    bool mAdjusted = false;
};
