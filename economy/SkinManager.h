#pragma once
// Applies chosen skins to the level: a rope skin to every live rope and to both rope templates (so
// ropes made later wear it too), a stick skin to every rod and the rod template, an environment to
// the scene. Store cells reach it by operation name; the level loader and daily rewards call it too.
#include <glm/vec3.hpp>
#include <string>

#include "economy/InventoryItem.h"
#include "platform/core/Component.h"

class Rod;

class SkinManager : public tu::Component {
    TU_COMPONENT(SkinManager)
public:
    InventoryItem mLastStickItem;
    bool mHasStickItem = false;

    void SetRopeActive(const InventoryItem& item);
    void SetStickActive(const InventoryItem& item);
    void SetStickActive(Rod& rod);
    void SetEnvironmentActive(const InventoryItem& item);
    void Claimed(int id, int value, glm::vec3 itemPosition);
    bool IsItemExistAndClaimable(int storeID);

    // Runs the operation a catalogue page names ("SetRopeActive", "SetStickActive",
    // "SetEnvironmentActive"); an unknown name is logged once and ignored.
    void Invoke(const std::string& operation, const InventoryItem& item);
};
