#pragma once
// The chest room, a screen state: after a level passed with a full chest bar, three chests and one
// key. The key opens one chest; each further key costs a rewarded video. A chest holds coins or, at
// most once per room, an item of the environment page (the third chest always does while one is left).
#include <array>
#include <functional>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "platform/statemachine/StateMachine.h"
#include "platform/tasks/Task.h"

namespace tu {
class Button;
class Image;
class Text;
}  // namespace tu

class ChestState : public tu::State {
    TU_COMPONENT(ChestState)
public:
    static constexpr int PageIndex = 1;  // the store page whose items chests can grant
    static constexpr int CoinCap = 400;

    std::vector<int> firstChestIndexes, restOfChestIndexes;
    int openCount = 0;
    bool hangerBool = false;
    std::vector<tu::Ref<tu::Button>> usedChest;
    std::array<tu::Ref<tu::Button>, 3> chestButtons;
    std::array<tu::Ref<tu::GameObject>, 3> chestObj;
    std::array<tu::Ref<tu::GameObject>, 3> puffEffect;
    std::array<tu::Ref<tu::Image>, 3> chestRewardImage;
    std::array<tu::Ref<tu::GameObject>, 3> chestRewardImageContent;
    std::array<tu::Ref<tu::Text>, 3> coinText;
    std::string coinSprite = "coin";
    int defaultPosy = 0, coinPosy = 16, defaultScale = 175, coinScale = 100;
    tu::Ref<tu::GameObject> key, keyTarget, chestPanel;
    glm::vec4 defaultColor{1.0f}, disabledColor{1.0f, 1.0f, 1.0f, 0.3f};
    tu::Ref<tu::GameObject> noKeyLeftGO;
    tu::Ref<tu::Button> getx1RewardedButton;
    tu::Ref<tu::GameObject> adsCoinButtonCountDown;
    tu::Ref<tu::GameObject> noThanksButton, closeButton;
    tu::TaskId mSkipRoutine;
    // Where the key rests in the panel, and where its flight starts (anchored positions).
    glm::vec2 KeyHome{26.0f, -212.0f}, KeyFlightStart{69.8f, 537.0f};

    // The rewarded video, as the ads facade offers it. Unset, no video is ever ready.
    std::function<bool()> IsRewardedReady;
    std::function<void()> ShowKeyVideo;

    void OpenChest(int val);
    void ShowRewardedGiftx1();
    // The key video was watched to its end: a new key.
    void ClaimChest();
    // The key video failed or was skipped: nothing is given; the button waits for the next video.
    void KeyVideoSkipped();
    void close();

    bool HasKey() const { return mHasKey; }
    // The coins a chest pays after level number `n` (1-based), as the first chest of the room or not.
    static int ChestCoinValue(int n, bool firstChest);
    // "50,75" -> {50, 75}; pieces that are not whole numbers are logged and left out.
    static std::vector<int> ParseChances(const std::string& text);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ResetKey();
    void StartVideoWait();
    void ShowVideoButton(bool on);
    tu::Task WaitForVideo();
    bool mHasKey = false;
};
