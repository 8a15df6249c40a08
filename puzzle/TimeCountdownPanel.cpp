/*
 * Sets the clock text to 00:00 whenever the panel is enabled.
 */
#include "puzzle/TimeCountdownPanel.h"

#include "platform/ui/Text.h"

void TimeCountdownPanel::OnEnable() {
    if (TimeCountdownText) TimeCountdownText->text = "00:00";
}
