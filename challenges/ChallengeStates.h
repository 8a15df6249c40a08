#pragma once
// The three screen states that carry a challenge from offer to end: the offer after the main level
// that unlocks it, the win screen that pays the first-win reward, and the fail screen that offers a
// retry (by video, or free for a challenge won before).
#include <string>

#include "platform/statemachine/StateMachine.h"

class ChallangeItem;
namespace tu {
class Text;
class Button;
}  // namespace tu

struct ChallengeInfo {
    int challengeID = 0;  // 1-based position on the panel
    int levelID = 0;      // level-id index + 1
    std::string mode;     // "time" or "move"
};

class ChallengeReachedState : public tu::State {
    TU_COMPONENT(ChallengeReachedState)
public:
    static inline ChallengeReachedState* Instance = nullptr;
    ChallangeItem* CurrentItem = nullptr;
    tu::Ref<tu::Text> DescriptionText, ValueText, RewardText, CostText;
    tu::Ref<tu::Button> AcceptButton;

    static ChallengeInfo GetChallengeInfo(const ChallangeItem* item = nullptr);
    // Becomes the holder of the challenge being played and the payer of the retry video. Run by the
    // catalogue's initialisation: a card can start a challenge, or ask for its retry video, before
    // this state was ever entered.
    void Register();
    void ChallengeRewardedVideoCompleted();
    void AcceptChallenge();
    void RejectTheChallenge();
    ~ChallengeReachedState() override;

protected:
    void OnCreate() override;
    void OnEnable() override;
};

class ChallengeWinState : public tu::State {
    TU_COMPONENT(ChallengeWinState)
public:
    tu::Ref<tu::Text> RewardText, CompletedText, TotalText;
    tu::Ref<tu::Button> ClaimButton;
    int mRewardValue = 0;

    void Claim();

protected:
    void OnEnable() override;
};

class ChallengeFailedState : public tu::State {
    TU_COMPONENT(ChallengeFailedState)
public:
    tu::Ref<tu::Text> RewardText;
    tu::Ref<tu::Button> FailedButton;
    tu::Ref<tu::GameObject> FailedButtonCountdown, RetryButton, RetryButtonWithoutVideo;

    void Retry();
    void RetryWithoutVideo();
    void Continue();

protected:
    void OnEnable() override;
    void Update() override;
};
