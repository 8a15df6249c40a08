#pragma once
// The controller of the play scene: composition root and service locator, reader of the app-wide
// remote switches, and driver of a level's life (start, pass, next, restart, stop).
#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/pool/BasicPool.h"
#include "platform/tasks/Task.h"

class LevelManager;
class RopeController;
class CameraManager;
class RopeContactManager;
class InputManager;
class GameplayStateMachine;
class EnvironmentManager;
class EffectManager;
class VibrationsManager;
class SoundManager;
class GameOverState;
class GameModeManager;
class TapToStartState;
class StartState;
class RopeOptions;
class CameraOptions;
class InputOptions;
class LevelOptions;
class AdManager;
class TutorialManager;
class Store;
class SkinManager;
class SettingsPanel;
class IDFAController;
enum class IDFA_ShowType;
class ChallangesPanel;
class ChallengeReachedState;
class CrossAdsManager;
class DailyRewardManager;
class ChestSliderController;
class ComboManager;
namespace tu {
class Text;
class Button;
}  // namespace tu

class GameManager : public tu::Component {
    TU_COMPONENT(GameManager)
public:
    // The controller of the scene that is running: set on creation, cleared when that controller is
    // destroyed (or, never created, deleted), so it never points at a scene that has gone.
    static inline GameManager* Instance = nullptr;

    ~GameManager() override;

    // Scene references.
    tu::Ref<::LevelManager> LevelManager;
    tu::Ref<::RopeController> RopeController;
    tu::Ref<::CameraManager> CameraManager;
    tu::Ref<RopeContactManager> CollisionManager;
    tu::Ref<::InputManager> InputManager;
    tu::Ref<GameplayStateMachine> GameStateMachine;
    tu::Ref<::EnvironmentManager> EnvironmentManager;
    tu::Ref<::EffectManager> EffectManager;
    tu::Ref<::VibrationsManager> VibrationsManager;
    tu::Ref<SoundManager> soundManager;
    tu::Ref<::AdManager> AdManager;
    tu::Ref<GameOverState> gameOverState;
    tu::Ref<::GameModeManager> GameModeManager;
    tu::Ref<::TapToStartState> TapToStartState;
    tu::Ref<::StartState> StartState;
    tu::Ref<::TutorialManager> TutorialManager;
    tu::Ref<::Store> Store;
    tu::Ref<::SkinManager> SkinManager;
    tu::Ref<::SettingsPanel> SettingsPanel;
    tu::Ref<IDFAController> IDFAContent;
    tu::Ref<ChallangesPanel> ChallengesPanel;
    tu::Ref<::CrossAdsManager> CrossAdsManager;  // the promotion on the tap-to-start screen
    tu::Ref<::DailyRewardManager> DailyRewardManager;
    tu::Ref<tu::GameObject> LevelCompletedPanel;
    tu::Ref<tu::GameObject> GiftPanel;
    tu::Ref<tu::Button> RestartButton;
    tu::Ref<tu::Button> settingButton;
    tu::Ref<tu::GameObject> Solver;  // parent of every rope and rod of a level
    tu::Ref<tu::Text> coinText;
    tu::Ref<tu::GameObject> coinImage;
    tu::Ref<tu::GameObject> storeButton;
    tu::Ref<tu::GameObject> OpenStoreExclamation;
    tu::Ref<tu::GameObject> OpenStoreExclamationTapToStart;
    tu::Ref<tu::GameObject> claimCoinPanel;
    tu::Ref<ChestSliderController> chestSlider;
    tu::Ref<::ComboManager> ComboManager;
    tu::Ref<tu::GameObject> unlockButton;
    tu::Ref<tu::GameObject> rateUsContent;

    // Owned by code, created on creation.
    std::shared_ptr<::RopeOptions> RopeOptions;
    std::shared_ptr<::CameraOptions> CameraOptions;
    std::shared_ptr<::InputOptions> InputOptions;
    std::shared_ptr<::LevelOptions> LevelOptions;
    tu::BasicPool mCoinPool;
    tu::TaskId mSkipRoutine;  // the unlock-chains button's task
    bool IsRodOutlineEnabled = false;
    int32_t Handle_Move = 0;
    int32_t DuplicateMove = 0;
    int32_t Rope_Tangled = 0;
    float LevelStartRealTime = 0.0f;
    bool IsChallenge = false;
    bool IsTapToStartOpen = false;
    bool MoveLevelsAB = false;
    bool IsShowChest = false;
    bool IsShowRateUsAndroid = false;
    bool mDailyRewardsInitialized = false;

    int ExecutionOrder() const override;

    void GameStart(int levelID_index);
    void StartLevel();
    void InitializeLevelStartTime();
    void LevelPassed(bool showLevelComplete, bool showConfetti, float delay);
    // Stepwise: the level-end state starts it on itself, so it dies if that state is left first.
    tu::Task Next(float val, float duration);
    void NextLevel();
    bool CheckChallengeReached();
    void GameOver();
    void StopGame(bool gameOver, float delay);
    void Restart(int levelID_index, bool gameOver);
    void Restart_OnClick();
    void TurnStatesBack();
    void CheckGameFinished();
    void UpdateCoin(bool anim);
    void CheckClaimCoin();
    int GetClaimCoin() const;
    void OpenLevelCompletedPanel();
    void CloseLevelCompletedPanel();
    void OpenGiftScreen();
    void OpenRateUs();
    void CloseRateUs();
    // The tracking-consent screens: input stays off while one is open.
    void OpenIDFA(IDFA_ShowType iDFA_ShowType);
    void CloseIDFA();
    void OpenCloseStore();
    void StoreTapped_Ingame();
    void StoreTapped_TapToStart();
    void OpenStoreButton();
    void CloseStoreButton();
    void OpenChestSlider();
    void CloseChestSlider();
    int GetPangolinEventLevel() const;
    // Starts the daily calendar once per run of the app.
    void InitializeDailyRewards();

    // In-level assists paid by rewarded videos, and the coin-fly animation of every payout.
    void SkipLevel();
    void LevelPassReward();
    void UnlockChain();
    void UnlockChainsReward();
    void ShowUnlockButton();
    void HideUnlockButton();
    void CoinAnimation(glm::vec3 startPos, glm::vec3 endPos, int count, tu::GameObject* parent,
                       std::function<void()> action);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    tu::Task UnlockButtonRoutine();
    tu::Task CoinFly(glm::vec3 startPos, glm::vec3 endPos, int count, tu::Ref<tu::GameObject> parent,
                     std::function<void()> action);
    bool CoveringScreenOpen() const;
    // The running coin-counter animation (value tween from the shown number to the balance).
    struct CoinCount {
        bool active = false;
        float from = 0, to = 0;
        double start = 0;
    } mCoinCount;
    bool mActivatedOnce = false;
};
