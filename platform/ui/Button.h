#pragma once
// A pressable widget: a press and a release on it, while interactable, calls every onClick listener.
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace tu {

class Button : public Selectable {
    TU_COMPONENT(Button)
public:
    UiEvent<> onClick;

    // What a click does; also for automation and tests that click without a pointer. Does nothing while
    // the button is not interactable.
    void Click();

protected:
    void OnClick() override { Click(); }
};

}  // namespace tu
