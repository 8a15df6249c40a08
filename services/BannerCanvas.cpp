#include "services/BannerCanvas.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

int BannerCanvas::StripPixels(float dpi) {
    return int(std::lround(dpi / DEFAULT_DPI * BANNER_SIZE_DPI));
}

void BannerCanvas::OnEnable() {
    if (mAdjusted) return;
    mAdjusted = true;
    if (!canvas) canvas = tu::Canvas::RootOf(gameObject());
    AdjustSize();
}

// The sizes are screen pixels; the strip lives on the game's reference canvas, so they are turned into
// its units.
void BannerCanvas::AdjustSize() {
    const tu::Screen& screen = tu::Screen::Main();
    tu::Log::Debug("dpi:", screen.dpi);
    if (!whiteArea) return;
    const float perUnit = canvas ? canvas->scaleFactor() : 1.0f;
    whiteArea->sizeDelta = {float(screen.width) / perUnit, float(StripPixels(screen.dpi)) / perUnit};
}
