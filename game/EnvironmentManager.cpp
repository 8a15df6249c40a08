/*
 * Switches between environments by index and applies the chosen one's rope colours to the rope
 * templates and the ropes in play. Update turns a raised SetEnvironment flag into one
 * SetEnvoriment call, while OpenCurrent and CloseCurrent toggle just the built instance of the
 * first part. Instances belong to this component, which destroys them on a switch and on its own
 * destruction.
 */
#include "game/EnvironmentManager.h"

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeController.h"
#include "puzzle/RopeSolver.h"

void EnvironmentManager::DestroyInstances() {
    for (auto& env : EnvorimentInfo)
        for (auto& part : env.Envoriments)
            if (part.InsObj) {
                part.InsObj->scene().Destroy(*part.InsObj);
                // EnvorimentInfo::SetActive builds only while this reference is empty, so clearing
                // it lets a later visit build a new instance.
                part.InsObj.Reset();
            }
}

void EnvironmentManager::SetEnvoriment(int environmentIndex) {
    if (environmentIndex < 0 || environmentIndex >= int(EnvorimentInfo.size())) {
        tu::Log::Error("Environment ", environmentIndex, " does not exist; the background stays as it is");
        return;
    }
    // Choosing the same environment again keeps its instances and just reapplies renderer states
    // and colours.
    if (environmentIndex != mLastSettedEnvironmentID) DestroyInstances();
    LastSettedEnvironment = environmentIndex;
    CompleteEnvoriment& env = EnvorimentInfo[size_t(environmentIndex)];
    for (auto& part : env.Envoriments) part.SetActive();

    GameManager* gm = GameManager::Instance;
    LevelManager* lm = gm && gm->LevelManager ? gm->LevelManager.get() : nullptr;
    // Colour i goes to position i of three lists, each bounds-checked on its own because their
    // lengths may differ.
    for (size_t i = 0; i < env.RopeMaterials.size(); ++i) {
        glm::vec4 colour = env.RopeMaterials[i];
        if (lm) {
            if (i < lm->RopeTemplates.size() && lm->RopeTemplates[i])
                lm->RopeTemplates[i]->UpdateColors(colour, false);
            if (i < lm->MultiHandledRopeTemplates.size() && lm->MultiHandledRopeTemplates[i])
                lm->MultiHandledRopeTemplates[i]->UpdateColors(colour, false);
            if (i < lm->Ropes.size() && lm->Ropes[i]) lm->Ropes[i]->UpdateColors(colour, true);
        }
    }
    // Runs after the loop, when the ropes already have their new colours.
    if (gm && gm->RopeController) gm->RopeController->CheckRodColors();
    mLastSettedEnvironmentID = environmentIndex;
}

void EnvironmentManager::OpenCurrent() {
    if (LastSettedEnvironment < 0 || LastSettedEnvironment >= int(EnvorimentInfo.size())) return;
    auto& parts = EnvorimentInfo[size_t(LastSettedEnvironment)].Envoriments;
    if (!parts.empty() && parts[0].InsObj) parts[0].InsObj->SetActive(true);
}

void EnvironmentManager::CloseCurrent() {
    if (LastSettedEnvironment < 0 || LastSettedEnvironment >= int(EnvorimentInfo.size())) return;
    auto& parts = EnvorimentInfo[size_t(LastSettedEnvironment)].Envoriments;
    if (!parts.empty() && parts[0].InsObj) parts[0].InsObj->SetActive(false);
}

void EnvironmentManager::Update() {
    if (!SetEnvironment) return;
    // Lowered before the call, so a refused index is reported once and not every frame.
    SetEnvironment = false;
    SetEnvoriment(EnvironmentIndex);
}

void EnvironmentManager::OnDestroy() {
    DestroyInstances();
}
