#pragma once
// Switches the background environment and recolours every rope to the environment's rope colours.
#include <vector>

#include "game/CompleteEnvoriment.h"
#include "platform/core/Component.h"

class EnvironmentManager : public tu::Component {
    TU_COMPONENT(EnvironmentManager)
public:
    std::vector<CompleteEnvoriment> EnvorimentInfo;
    int LastSettedEnvironment = -1;  // index into EnvorimentInfo of the environment shown
    int mLastSettedEnvironmentID = -1;
    int EnvironmentIndex = 0;
    bool SetEnvironment = false;

    void SetEnvoriment(int environmentIndex);
    void OpenCurrent();
    void CloseCurrent();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void DestroyInstances();
};
