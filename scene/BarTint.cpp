/*
 * Recolours the trough and fill images, skipping either one that is absent.
 */
#include "scene/BarTint.h"

#include "platform/ui/Image.h"

void BarTint::Apply() {
    if (tu::Image* t = trough.get()) t->color = troughColor;
    if (tu::Image* f = fill.get()) f->color = fillColor;
}
