#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "economy/Catalogue.h"
#include "game/EnvironmentManager.h"
#include "game/GameManager.h"
#include "platform/graphics/EnvironmentLook.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/TestLevels.h"

namespace {

// WCAG's contrast of two linear colours: (lighter + 0.05) / (darker + 0.05) of their luminances.
float Contrast(glm::vec4 a, glm::vec4 b) {
    auto lum = [](glm::vec4 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    const float x = lum(a), y = lum(b);
    return (std::max(x, y) + 0.05f) / (std::min(x, y) + 0.05f);
}

void ExpectReadable(const std::string& name, glm::vec4 floor, const std::vector<glm::vec4>& ropes) {
    ASSERT_GE(ropes.size(), 9u) << name << " colours fewer ropes than a level can have";
    for (size_t i = 0; i < ropes.size(); ++i)
        EXPECT_GE(Contrast(ropes[i], floor), 3.0f) << name << ": rope " << i << " fades into the floor";
}

// Every rope stands out from the floor it lies on, in every environment the game can show: those of
// the store's catalogue and the built-in ones the scene falls back on.
TEST(EnvironmentColours, EveryRopeStandsThreeToOneAgainstItsFloor) {
    Catalogue catalogue = Catalogue::LoadFolder(TWISTUP_ASSETS_DIR "/catalogue");
    const InventoryItemList* page = catalogue.FirstPage(PageName::ENVIRONMENTS);
    ASSERT_NE(page, nullptr);
    for (const InventoryItem& item : page->itemList)
        ExpectReadable(item.itemName, item.Environment.floor, item.Environment.ropeColors);

    scenetest::GameSessionOptions o;
    o.levelFiles = {
        {"Level1", scenetest::SnapshotLevelJson(0, 0, 0, {{-0.7f, 0.0f, {0}}, {0.7f, 0.0f, {0}}})}};
    scenetest::GameSession session(o);
    EnvironmentManager& environments = *session.game.gameManager->EnvironmentManager;
    ASSERT_FALSE(environments.EnvorimentInfo.empty());
    for (const CompleteEnvoriment& env : environments.EnvorimentInfo) {
        ASSERT_FALSE(env.Envoriments.empty());
        const tu::EnvironmentLook* look = env.Envoriments.front().Object->GetComponent<tu::EnvironmentLook>();
        ASSERT_NE(look, nullptr);
        ExpectReadable(env.Envoriments.front().Object->name, look->floor, env.RopeMaterials);
    }
}

}  // namespace
