/*
 * Sets the main clock's scale to 0.25, or to exactly 1.0.
 */
#include "puzzle/SlowmoToggler.h"

#include "platform/time/Clock.h"

void SlowmoToggler::Slowmo(bool slowmo) {
    tu::Clock::Main().SetTimeScale(slowmo ? kSlowScale : 1.0);
}
