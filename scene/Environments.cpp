/*
 * Holds one table of sky, horizon and floor colours and turns it into entries in the manager's
 * list. Each table row becomes an inactive object carrying an EnvironmentLook, stored in one entry
 * together with its rope colours. Entries are appended in table order, so that order decides which
 * index an environment gets.
 */
#include "scene/Environments.h"

#include <cstdint>

#include "game/EnvironmentManager.h"
#include "platform/core/Scene.h"
#include "platform/graphics/EnvironmentLook.h"
#include "scene/SceneLook.h"

using tu::GameObject;
using tu::Scene;

const std::vector<EnvironmentSky>& EnvironmentSkies() {
    static const std::vector<EnvironmentSky> skies = {
        {"Meadow", 0x6ec6f0, 0xdff3fb, 0xf2e6d4},
        {"Dusk", 0x5b4b9a, 0xf5b6a6, 0xf3dccb},
        {"Mint", 0x3fb8a9, 0xd8f5ea, 0xeef3e2},
    };
    return skies;
}

void BuildEnvironments(Scene& scene, GameObject& root, EnvironmentManager& environments) {
    GameObject& holder = scene.CreateObject("Environments", &root);
    int row = 0;
    for (const EnvironmentSky& s : EnvironmentSkies()) {
        GameObject& env = scene.CreateObject(s.name, &holder);
        tu::EnvironmentLook& lookComp = env.AddComponent<tu::EnvironmentLook>();
        lookComp.skyTop = look::Hex(s.top);
        lookComp.skyHorizon = look::Hex(s.horizon);
        lookComp.floor = look::Hex(s.floor);
        env.SetActive(false);
        CompleteEnvoriment complete;
        // The environment object stays an inactive template; the manager shows an instance of it, so
        // switching environments destroys the old instance and nothing lingers.
        EnvorimentInfo info;
        info.Object = env;
        info.instantiate = true;
        complete.Envoriments.push_back(info);
        // row advances together with the skies, so the second sky takes kRopeRows[1]. Another sky
        // in the table needs a colour row of its own.
        for (uint32_t c : look::kRopeRows[row]) complete.RopeMaterials.push_back(look::Hex(c));
        environments.EnvorimentInfo.push_back(std::move(complete));
        ++row;
    }
}
