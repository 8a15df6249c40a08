#pragma once
// The level-end state: the coin reward, the claim layout chosen remotely, and the mechanic or gift
// progress bar. Its contents live in the level-complete panel that the controller opens later.
#include <array>
#include <string>

#include "platform/statemachine/StateMachine.h"
#include "platform/tasks/Task.h"

namespace tu {
class Text;
class Button;
class Image;
}  // namespace tu

class GameOverState : public tu::State {
    TU_COMPONENT(GameOverState)
public:
    tu::Ref<tu::Image> progressFillImage, progressOutlineImage;
    // Sprite names: entry 0 the outline, entry 1 the fill.
    std::array<std::string, 2> KnodeSprites, LockSprites, MultiRingSprites, GiftSprites;
    int mKnodeLevel = -1, mLockLevel = -1, mMultiRingLevel = -1;
    tu::Ref<tu::GameObject> NewMechanicText, NewMechanicUnlockedText;
    tu::Ref<tu::Text> progressText;
    tu::Ref<tu::GameObject> progressContent;
    tu::Ref<tu::GameObject> rewardContent, ABRewardContent, AB2RewardContent;
    tu::Ref<tu::Button> coinButton, adsCoinButton, Ab2RewardButton;
    tu::Ref<tu::GameObject> adsCoinButtonCountDown;
    tu::Ref<tu::Text> coinText, AbCoinText, Ab2CoinText, adsCoinText;
    tu::Ref<tu::Button> TapToContinue;
    tu::Ref<tu::GameObject> ContinueText;
    tu::Ref<tu::GameObject> coinParent;
    std::string claim3RemoteParameter;
    float getx3_skiptext_interval = 0.0f;
    bool GiftProgressFilling = true;
    float coin = 0.0f, adsCoin = 0.0f;
    float oldExp = 0.0f;
    tu::TaskId OpenContinueRoutine, mSkipRoutine;
    bool IsInstantShow = false;
    static inline float Wait = 1.6f;

    void OnClickCoinButton();
    void OnClickAdsCoinButton();
    void GiveCoinReward();
    void ButtonInfo(bool adsCoin, bool coin);
    void StartOpenContinue(float interval);
    void Disable();
    float CalculateMechanicExp(int currentLevel, bool withGift);
    // The plain reward of a 1-based level number with a coin base: base × n, within 0..400.
    static float LevelCoin(float coinExperience, int levelNumber);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    tu::Task LayoutRoutine();
    tu::Task RewardedWatcher();
    tu::Task OpenContinue(float interval);
    void CheckGift();
    // Whether a gift could still grant something (the gift bar is shown only then).
    bool AnythingToGift() const;
    void CheckMechanicProgression();
    void OpenRewardContent();
    void FlyCoins(tu::GameObject& from);
    // The progress bar's fill and number animation.
    struct Bar {
        bool active = false, fillDone = false, mechanic = false, gift = false, giftFull = false;
        float from = 0, to = 0, seconds = 0;
        int textFrom = 0, textTo = 0;
        int goal = 100;  // what the number counts towards: the gift's experience, or 100 %
        double start = 0;
    } mBar;
    // The bar's number with its goal: "45 / 100" towards the gift, "67%" towards the next mechanic.
    std::string ProgressLabel(int value) const;
    void StartBarFill(Bar bar, float from, float to, float seconds, int textFrom, int textTo);
    bool mClaimed = false;  // reset on every entry
};
