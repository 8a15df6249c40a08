#pragma once
// The game's one door to the analytics client: a typed getter per remote-configuration key, each
// with its built-in default, and one operation per report. Stateless: every value is fetched from the
// client at the moment of the call, and readers parse and check what they get.
//
// Every report carries the player's level number, CurrentLevel + 1 (the first level is 1).
#include <cstdint>
#include <string>

class PangolinConnection {
public:
    PangolinConnection() = delete;

    // The default order of the main levels: ids 1 to 134 except 102 to 113, 122 entries.
    static constexpr const char* DefaultLevelIDs =
        "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,72,73,114,21,122,115,22,23,116,80,81,118,24,25,"
        "117,124,26,74,27,28,119,29,30,121,31,125,126,32,33,34,35,36,37,38,123,39,40,41,42,43,44,45,128,46,"
        "47,48,49,50,127,129,51,52,53,54,130,55,56,57,58,131,59,60,132,61,62,63,133,64,65,66,134,67,68,69,"
        "70,71,75,76,77,78,79,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,97,98,99,100,101,120";
    static constexpr const char* DefaultBarSize = "10,15,20,30,40,50,60";
    static constexpr const char* DefaultChallengesCosts =
        "250,700,1000,1500,1500,1500,1500,1500,2000,2000,2000,2000,2000,2000,2000,2000,2000,2000,2000,2000,"
        "2000,2000";
    // The name of claimx3AB's first value.
    static constexpr const char* DefaultClaimx3Type = "coinx3";

    // --- Remote configuration -------------------------------------------------------------------
    static std::string GetLevelIDs();                // "level_index"
    static int GetBarReduceSpeed();                  // "bar_reduce_speed", 5
    static int GetComboMultiplier();                 // "combo_point_multiplier", 3
    static float GetDelayBetweenComboByMs();         // "delay_between_combo_ms", 1500
    static float GetReduceBarDelayByMs();            // "reduce_bar_delay_ms", 1500
    static std::string GetBarSize();                 // "bar_size"
    static std::string GetClaimx3Type();             // "claimx3_type", "coinx3"
    static std::string GetChallengesCosts();         // "challenge_level_costs"
    static std::string GetInterstitialPlacement();   // "interstitial_placement", "skip_claimx3"
    static int GetEndGameCoin();                     // "endgame_coin", 5
    static int GetGiftExperience();                  // "gift_experience", 5
    static int GetOpenNowEnvironmentCoin();          // "opennow_environment", 2000
    static int GetOpenNowStickCoin();                // "opennow_stick", 1000
    static bool IsShowInterstitialFailPanel();       // "show_int_after_fail", true
    static bool GetChestMode();                      // "chest_mode", false
    static int GetOpenNowRopeCoin();                 // "opennow_rope", 1000
    static float GetGiftSkipTextInterval();          // "gift_skiptext_interval", 2
    static int GetAdInterval();                      // "ad_interval", 30
    static int GetInterstitialStartLevel();          // "interstitial_start_level", 0
    static float GetClaimSkipTextInterval();         // "getx3_skiptext_interval", 0
    static bool GetRemoteMoveLevels();               // "move_levels", false
    static int GetRepeatLastLevel();                 // "repeat_max_level", 20 (the reader clamps)
    static int GetRewardedVideoCoinValue();          // "rewarded_coin", 200
    static bool GetAnimationPlay();                  // "animation", false
    static bool GetStickOutlineEnabled();            // "stick_outline", true
    static bool GetTapToStartAB();                   // "challenge_mode", true
    static bool GetMechanicProgressActive();         // "mechanic_progress", false
    static bool GetGiftBoxOpeningAB();               // "giftbox_open_first", false
    static std::string GetFirstChestProbability();   // "first_chest_probability", "50,75"
    static std::string GetRestOfChestProbability();  // "rest_of_chest_probability", "10,75"
    static bool GetShowRateUsAndroid();              // "show_rate_us_android", false
    static std::string GetTheme();                   // "theme", "normal"
    static std::string GetMapMode();                 // "map_mode", "no_map"
    // Tracking consent.
    static bool GetIDFAConsentActive();         // "idfa_consent_active", false
    static int GetIDFAOrder(int sceneDefault);  // "idfa_order_new", 1-based; the scene's default
    static float GetDelayAfterIDFA();           // "delay_after_idfa", 0.5
    static std::string GetIDFAConsentHeaderText(const std::string& suffix, const std::string& def);
    static std::string GetIDFAConsentBottomText(const std::string& suffix, const std::string& def);

    // --- Level reports (main levels) ------------------------------------------------------------
    static void LevelStarted();       // "level_started": LevelID
    static void LevelCompleted();     // "level_completed": LevelID, handle_moved, complete_time, rope_tangled
    static void LevelFailedRemote();  // "level_failed": LevelID

    // --- Events without parameters --------------------------------------------------------------
    static void HapticEnabled();
    static void HapticDisabled();
    static void SoundEnabled();
    static void SoundDisabled();
    static void SkipLevelTapped();
    static void RemoveLocksTapped();
    static void RestartTapped();
    static void RewardedGiftBoxTapped();
    static void RewardedGiftBoxSkipped();
    static void LevelCompletedClaimx3Tapped();
    static void LevelCompletedClaimx3Skipped();
    static void RewardedAdImpression();
    static void InterstitialAdImpression();
    static void RewardedAdCompleted();
    static void RewardedAdSkipped();
    static void BannerAdTapped();
    static void InterstitialAdTapped();
    static void RewardedAdTapped();
    static void RopeStoreTapped();
    static void EnvironmentStoreTapped();
    static void StickStoreTapped();
    static void DailyRewardsStoreTapped();
    static void RopeRewardedCoinPlusTapped();
    static void EnvironmentRewardedCoinPlusTapped();
    static void StickRewardedCoinPlusTapped();
    static void RopeOpenNowTapped();
    static void EnvironmentOpenNowTapped();
    static void ChallengeMenuButtonTapped();

    // --- Events with parameters -----------------------------------------------------------------
    static void StoreTapped(const std::string& from);  // "in_game" or "tap_to_start"
    static void EquipAndContinueTapped(const std::string& itemName);
    static void StoreRopeEquipped(const std::string& itemName);
    static void StoreEnvironmentEquipped(const std::string& itemName);
    static void StoreStickEquipped(const std::string& itemName);
    static void RopeRemainingItem(int itemCount);
    static void EnvironmentRemainingItem(int itemCount);
    static void StickRemainingItem(int itemCount);
    static void LevelFailedRetryTapped();
    static void RewardedSecondChanceTapped();
    static void RewardedSecondChanceSkipped();
    static void ChestRoomShown();
    static void FirstChestOpened(const std::string& reward);
    static void SecondChestOpened(const std::string& reward);
    static void ThirdChestOpened(const std::string& reward);
    static void SecondChestSkipped();
    static void ThirdChestSkipped();
    // "ad_failed_to_load" from the fail countdown that ran out while waiting for an ad: placement
    // "unknown", error code and description "countdown_timeout".
    static void AdWaitTimedOut();
    // Tracking consent: "screen_name" of an explanatory screen; "type" of the system prompt's copy
    // ("default" or the name of its decoration).
    static void IDFAConsentShown(const std::string& screenName);
    static void IDFAConsentAccepted(const std::string& screenName);
    static void IDFAConsentRejected(const std::string& screenName);
    static void AppleIDFAConsentShown(const std::string& type);
    static void AppleIDFAConsentAccepted(const std::string& type);
    static void AppleIDFAConsentRejected(const std::string& type);

    // --- Challenge events: challengeID (1-based panel position), levelID (level-id index + 1), and
    // challengeType ("time" or "move"); a few take one more value, sent in its place in the order.
    static void ChallengeReached(int challengeID, int levelID, const std::string& challengeType);
    static void ChallengeOpened(int challengeID, int levelID, const std::string& challengeType,
                                const std::string& from);  // "challenge_menu" or "level_end"
    static void ChallengeMaybeLater(int challengeID, int levelID, const std::string& challengeType,
                                    bool isAffordable);
    static void ChallengeLevelStarted(int challengeID, int levelID, const std::string& challengeType);
    static void ChallengeLevelFailed(int challengeID, int levelID, const std::string& challengeType);
    static void ChallengeLevelCompleted(int challengeID, int levelID, const std::string& challengeType);
    static void ChallengeRePlay(int challengeID, int levelID, const std::string& challengeType);
    static void ChallengeRetryClicked(int challengeID, int levelID, const std::string& challengeType,
                                      const std::string& from);  // "challenge_menu" or "challenge_end"
    static void ChallengeFreeRetry(int challengeID, int levelID, const std::string& challengeType);
    static void GiveUpChallengeTapped(int challengeID, int levelID, const std::string& challengeType);
    static void PlayerTapsRestartButton(int challengeID, int levelID, const std::string& challengeType);

    // --- Coin transactions: currency "coin"; the balance is read from PlayerPreferences now and
    // truncated toward zero, like any float amount.
    static void SetInitialTransaction();
    static void ChallengeOpenTransaction(int coin);              // after the cost was taken
    static void ChallengeCompletedTransaction(int coin);         // before the reward is added
    static void RopeStoreUnlockRandomTransaction(int v);         // v: the negative price
    static void EnvironmentStoreUnlockRandomTransaction(int v);  // v: the negative price
    static void Claimx3Transaction(float adsCoin);               // before the coins are added
    static void LevelCompletedTransaction(float coin);           // before the coins are added
    static void StoreGetRewardedCoinTransaction(int v);
    static void ChestOpenedCoinTransaction(int v);   // before the prize is added
    static void DailyRewardsCoinTransaction(int v);  // after the prize was added

    // The level number every report carries: CurrentLevel + 1.
    static std::int32_t LevelNumber();
};
