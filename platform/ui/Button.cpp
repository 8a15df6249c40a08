/*
 * Pointer clicks and direct calls share this one interactable check.
 */
#include "platform/ui/Button.h"

namespace tu {

void Button::Click() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace tu
