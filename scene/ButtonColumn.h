#pragma once
// On a holder of round buttons: stacks its shown children from the bottom up in sibling order, so a
// button moved in (or one that hides) takes or gives up its place without anyone laying it out.
#include "platform/core/Component.h"

class ButtonColumn : public tu::Component {
    TU_COMPONENT(ButtonColumn)
public:
    float step = 180.0f;  // canvas units from one button's foot to the next

protected:
    void LateUpdate() override;
};
