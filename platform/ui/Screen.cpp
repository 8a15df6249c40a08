/*
 * Keeps the single current display record: Set builds a candidate, repairs unusable fields, then
 * commits it and raises gVersion only if a value really differs.
 */
#include "platform/ui/Screen.h"

#include <cmath>

#include "platform/log/Log.h"

namespace tu {

namespace {
Screen gScreen;
uint64_t gVersion = 0;
}  // namespace

const Screen& Screen::Main() {
    return gScreen;
}
uint64_t Screen::version() {
    return gVersion;
}

void Screen::Set(int width, int height, float dpi) {
    Screen s;
    s.width = width;
    s.height = height;
    s.dpi = dpi;
    if (width <= 0 || height <= 0) {
        Log::Warning("Screen: ignoring size ", width, " x ", height, ", keeping ", gScreen.width, " x ",
                     gScreen.height);
        s.width = gScreen.width;
        s.height = gScreen.height;
    }
    // The negated comparison also catches a NaN density, which would slip past dpi <= 0.
    if (!(dpi > 0.0f) || !std::isfinite(dpi)) {
        Log::Warning("Screen: no usable density (", dpi, "), using ", kDefaultDpi);
        s.dpi = kDefaultDpi;
    }
    if (s.width == gScreen.width && s.height == gScreen.height && s.dpi == gScreen.dpi) return;
    gScreen = s;
    ++gVersion;
}

}  // namespace tu
