/*
 * Enables or disables an object's mesh renderers according to Close and, if requested, builds a
 * single instance under the same parent, remembered in InsObj.
 */
#include "game/EnvorimentInfo.h"

#include "platform/core/Scene.h"
#include "platform/graphics/Renderers.h"

void EnvorimentInfo::SetActive() {
    if (!Object) return;
    std::vector<tu::MeshRenderer*> renderers;
    Object->GetComponentsInChildren(renderers, true);
    for (tu::MeshRenderer* r : renderers) r->SetEnabled(!Close);
    if (instantiate && !InsObj) {
        tu::GameObject& copy = Object->scene().Instantiate(*Object, Object->parent(), true);
        InsObj = &copy;
    }
}
