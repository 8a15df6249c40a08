#pragma once
// One part of an environment: an object to show (or build an instance of), optionally hidden.
#include "platform/core/GameObject.h"

struct EnvorimentInfo {
    tu::Ref<tu::GameObject> Object;
    bool Close = false;
    bool instantiate = false;
    tu::Ref<tu::GameObject> InsObj;  // the built instance

    void SetActive();
};
