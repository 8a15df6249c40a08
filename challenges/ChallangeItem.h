#pragma once
// One challenge: a level with a move or time limit, bought for coins once the main level numbered
// UnlockLevel is passed, paying twice its cost on the first win. Its progress lives in the preference
// store under four keys suffixed with the unlock level.
#include <cstdint>
#include <limits>
#include <string>

class ChallangesPanel;

class ChallangeItem {
public:
    // The card's four looks: before the unlock level, buyable, bought and won, bought and not won.
    enum class Look { Locked, Open, Pass, Fail };
    static constexpr const char* CHALLENGE_UNLOCK = "ChallengeUnlock";
    static constexpr const char* CHALLENGE_PASSED = "ChallengePassed";
    static constexpr const char* CHALLENGE_REWARD_TAKEN = "ChallengeRewardTaken";
    static constexpr const char* CHALLENGE_BEST_VALUE = "ChallengeBestValue";
    static constexpr int32_t NoBestValue = std::numeric_limits<int32_t>::max();

    int32_t LevelID_index = 0;
    int32_t UnlockLevel = 0;
    int32_t Cost = 0;
    int32_t RewardValue = 0;
    std::string Icon;
    ChallangesPanel* Panel = nullptr;

    void SetData(std::string icon, int levelID_index, int unlockLevel, int cost);

    bool IsUnlocked() const;
    bool IsPassed() const;
    bool IsRewardTaken() const;
    int32_t BestValue() const;
    // The player has not yet passed the main level numbered UnlockLevel.
    bool IsLevelLocked() const;
    // 1 = move, 2 = time (the level's limit record), 0 when the level is not loaded.
    int32_t Mode() const;
    int32_t MaxValue() const;
    bool IsTimeChallenge() const;

    // Buys the challenge: takes the cost once; a bought challenge takes nothing and sends nothing.
    // Returns whether it was bought by this call.
    bool SetUnlock(const std::string& from);
    void SetChallange(bool setupTapToStart);
    void SetPassed(int value);
    int GetReward() const;
    void GiveReward();

    // Card buttons.
    bool Open();
    bool Retry();
    void PlayAgain();

    // The best result as the card shows it: "mm:ss" for a time challenge, the count for a move one.
    std::string BestValueText() const;
    Look CurrentLook() const;

private:
    std::string Key(const char* prefix) const;
};

// Minutes and seconds, each two digits wide: 125 -> "02:05".
std::string FormatChallengeTime(int seconds);
