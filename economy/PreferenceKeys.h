#pragma once
// Every key the game keeps in the preference store, whoever reads or writes it, so that no two
// places spell a key differently. Keys owned by PlayerPreferences are also its own constants.
// Patterned keys take a plain decimal number: ChallengePassed40, 0ClaimDayKey.
#include <cstdint>
#include <limits>
#include <string>

struct PreferenceKeys {
    // PlayerPreferences.
    static constexpr const char* Coin = "COIN";                         // float, 0
    static constexpr const char* RopeList = "ROPE_LIST";                // JSON RopesModel
    static constexpr const char* StickList = "STICK_LIST";              // JSON SticksModel
    static constexpr const char* EnvironmentList = "ENVIRONMENT_LIST";  // JSON EnvironmentModel
    static constexpr const char* Ropes = "ROPES";                       // int, 0: rope skin in use
    static constexpr const char* Environments = "ENVIRONMENTS";         // int, 5: environment in use
    static constexpr const char* Sticks = "STICKS";                     // int, 113: stick skin in use
    static constexpr const char* GiftExperience = "GIFT_EXPERIENCE";    // int, 0
    static constexpr const char* ChestExperience = "CHEST_EXPERIENCE";  // int, 0
    static constexpr const char* BarSize = "BAR_SIZE";                  // int, 0: chest rooms opened
    static constexpr const char* ClaimCoin = "CLAIM_COIN";              // int, 0: 1 once closed
    static constexpr const char* RateUs = "RATE_US";                    // int, 0: 1 once answered
    static constexpr const char* Sound = "SOUND";                       // int, 1: sound on
    static constexpr const char* Language = "LANGUAGE";                 // string, "en"
    static constexpr const char* ColorAid = "COLOR_AID";  // int, 0: 1 marks ropes by colour slot

    // Progress, feedback and tutorials.
    static constexpr const char* LastLevel = "LastLevel";          // int, 0: regular levels passed
    static constexpr const char* Vibrations = "Vibrations";        // int, 1: haptics on
    static constexpr const char* KnodeTutorial = "KnodeTutorial";  // int, 0: 1 once done
    static constexpr const char* LockTutorial = "LockTutorial";    // int, 0: 1 once done

    // Challenges, by the challenge's unlock level n.
    static constexpr const char* ChallengeUnlockPrefix = "ChallengeUnlock";
    static constexpr const char* ChallengePassedPrefix = "ChallengePassed";
    static constexpr const char* ChallengeBestValuePrefix = "ChallengeBestValue";
    static constexpr const char* ChallengeRewardTakenPrefix = "ChallengeRewardTaken";
    static constexpr std::int32_t ChallengeBestValueDefault = std::numeric_limits<std::int32_t>::max();
    static std::string ChallengeUnlock(int n) { return ChallengeUnlockPrefix + std::to_string(n); }
    static std::string ChallengePassed(int n) { return ChallengePassedPrefix + std::to_string(n); }
    static std::string ChallengeBestValue(int n) { return ChallengeBestValuePrefix + std::to_string(n); }
    static std::string ChallengeRewardTaken(int n) { return ChallengeRewardTakenPrefix + std::to_string(n); }

    // Daily rewards: the run's first day (never written with a default), and day d's claim (read as -1).
    static constexpr const char* DailyRewardClaimKey = "DailyRewardClaimKey";
    static constexpr const char* ClaimDaySuffix = "ClaimDayKey";
    static std::string ClaimDay(int d) { return std::to_string(d) + ClaimDaySuffix; }
    // int: the run's offset from UTC in seconds, so its days keep their midnight if the device's zone moves.
    static constexpr const char* DailyRewardZoneKey = "DailyRewardZoneKey";

    static constexpr const char* ShowAfterClick = "show_after_click";  // int, 0: cross promotion muted
    static constexpr const char* IDFA = "IDFA";                        // int, 0: consent answered
};
