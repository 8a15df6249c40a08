/*
 * Turns game actions into analytics events and coin transactions, and reads the remotely
 * configured settings with a fallback for each. The getters go straight to the configuration
 * client and need no game state. The reports look up the level number through the GameManager and
 * then hand their data to Pangolin, most of them by way of the small Send helpers. Level starts,
 * completions, failures and coin transactions use the client's dedicated calls instead of its
 * general Event. Without a level manager a report still goes out, with level number 0, and an
 * error is logged. The moment of the call matters most for coin transactions, because some expect
 * the balance before the change and others after it.
 */
#include "services/PangolinConnection.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "analytics/Pangolin.h"
#include "analytics/Params.h"
#include "analytics/RemoteConfig.h"
#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/time/Clock.h"

using pangolin::Pangolin;
using pangolin::Params;

namespace {

pangolin::RemoteConfig& Config() {
    return pangolin::RemoteConfig::GetInstance();
}

// Either the GameManager or its level manager can be absent, so callers have to check the result
// for null. The text in why only goes into the log line, to tell which kind of report asked. The
// GameManager keeps hold of the level manager; the helpers use the pointer at once and do not
// store it.
LevelManager* CurrentLevelManager(const char* why) {
    GameManager* gm = GameManager::Instance;
    LevelManager* lm = gm ? gm->LevelManager.get() : nullptr;
    if (!lm) tu::Log::Error("PangolinConnection: ", why, " without a game controller and its level manager");
    return lm;
}

// The name of the current level's asset, the "LevelID" of the level reports.
std::string LevelAssetName() {
    LevelManager* lm = CurrentLevelManager("a level report");
    return lm ? lm->LevelID() : std::string();
}

// Toward zero, like a float-to-integer cast, but defined for every input.
std::int64_t Truncate(double v) {
    // NaN and both infinities become 0. Infinity is therefore not clamped to the largest integer,
    // as a huge finite value is.
    if (!std::isfinite(v)) return 0;
    // Casting a double outside the 64-bit range is undefined behaviour, so the limits are tested
    // first. The literal for hi has no exact double and rounds up to 2 to the power of 63, the
    // first value that no longer fits. That is why the test against it must be >= and not >.
    constexpr double lo = -9223372036854775808.0, hi = 9223372036854775807.0;
    if (v <= lo) return std::numeric_limits<std::int64_t>::min();
    if (v >= hi) return std::numeric_limits<std::int64_t>::max();
    // Only values inside the range get here: 12.9 becomes 12 and -12.9 becomes -12.
    return static_cast<std::int64_t>(v);
}

// Returns a double so that callers can add a float amount before truncating. When there is no
// PlayerPreferences the transaction is still sent, with a balance counted from 0.
double Balance() {
    if (!PlayerPreferences::instance) {
        tu::Log::Error(
            "PangolinConnection: a coin transaction without PlayerPreferences; balance taken as 0");
        return 0;
    }
    return PlayerPreferences::instance->GetCoin();
}

// Both Send helpers fetch the level number at the moment of sending, so callers never pass it
// themselves.
void Send(const char* name) {
    Pangolin::Event(name, PangolinConnection::LevelNumber());
}
void Send(const char* name, const Params& p) {
    Pangolin::Event(name, PangolinConnection::LevelNumber(), p);
}

// LevelID is the asset's name here, a text, whereas the challenge events send a number under the
// same key. Without a level manager two errors are logged, because the asset name and the level
// number each look it up.
void SendLevelID(const char* name) {
    Send(name, Params::New().Set("LevelID", LevelAssetName()));
}

// amount is signed, negative for coins spent. finalAmount is sent as given, so each caller decides
// whether the balance already contains the change or has to have it added.
void Coin(std::int64_t amount, std::int64_t finalAmount, const char* source) {
    Pangolin::Transaction("coin", PangolinConnection::LevelNumber(), amount, finalAmount, source);
}

// Serves the challenge events that carry just these three values. An event with one more value
// builds its own Params, so that the extra value can stand at its own place in the order.
void Challenge(const char* name, int challengeID, int levelID, const std::string& challengeType) {
    Send(name, Params::New()
                   .Set("challengeID", std::int32_t(challengeID))
                   .Set("LevelID", std::int32_t(levelID))
                   .Set("challenge_type", challengeType));
}

}  // namespace

// CurrentLevel counts from 0, so index 0 is reported as 1 and index 41 as 42. A result of 0
// therefore means that no level manager was found, not that the player is on the first level.
std::int32_t PangolinConnection::LevelNumber() {
    LevelManager* lm = CurrentLevelManager("a report");
    return lm ? lm->CurrentLevel() + 1 : 0;
}

// --- Remote configuration ------------------------------------------------------------------------

std::string PangolinConnection::GetLevelIDs() {
    // The list comes back as one comma-separated text. A remote value replaces the default order
    // as a whole; the two are not merged.
    return Config().Get("level_index", DefaultLevelIDs);
}
int PangolinConnection::GetBarReduceSpeed() {
    return Config().GetInt("bar_reduce_speed", 5);
}
int PangolinConnection::GetComboMultiplier() {
    return Config().GetInt("combo_point_multiplier", 3);
}
// The value stays in milliseconds: the default 1500 is returned as 1500.0, and a caller that wants
// seconds has to divide by 1000. The same goes for GetReduceBarDelayByMs.
float PangolinConnection::GetDelayBetweenComboByMs() {
    return static_cast<float>(Config().GetInt("delay_between_combo_ms", 1500));
}
float PangolinConnection::GetReduceBarDelayByMs() {
    return static_cast<float>(Config().GetInt("reduce_bar_delay_ms", 1500));
}
std::string PangolinConnection::GetBarSize() {
    return Config().Get("bar_size", DefaultBarSize);
}
std::string PangolinConnection::GetClaimx3Type() {
    return Config().Get("claimx3_type", DefaultClaimx3Type);
}
std::string PangolinConnection::GetChallengesCosts() {
    return Config().Get("challenge_level_costs", DefaultChallengesCosts);
}
std::string PangolinConnection::GetInterstitialPlacement() {
    return Config().Get("interstitial_placement", "skip_claimx3");
}
int PangolinConnection::GetEndGameCoin() {
    return Config().GetInt("endgame_coin", 5);
}
int PangolinConnection::GetGiftExperience() {
    return Config().GetInt("gift_experience", 5);
}
int PangolinConnection::GetOpenNowEnvironmentCoin() {
    return Config().GetInt("opennow_environment", 2000);
}
int PangolinConnection::GetOpenNowStickCoin() {
    return Config().GetInt("opennow_stick", 1000);
}
// The fallback is true, so the panel is on unless the configuration turns it off. Most of the
// other switches here start out false.
bool PangolinConnection::IsShowInterstitialFailPanel() {
    return Config().GetBool("show_int_after_fail", true);
}
bool PangolinConnection::GetChestMode() {
    return Config().GetBool("chest_mode", false);
}
int PangolinConnection::GetOpenNowRopeCoin() {
    return Config().GetInt("opennow_rope", 1000);
}
// Read as an integer and only then widened to float, so this setting is meant for whole numbers.
// GetClaimSkipTextInterval works the same way, while GetDelayAfterIDFA uses GetFloat and can carry
// a fraction such as 0.5.
float PangolinConnection::GetGiftSkipTextInterval() {
    return static_cast<float>(Config().GetInt("gift_skiptext_interval", 2));
}
int PangolinConnection::GetAdInterval() {
    return Config().GetInt("ad_interval", 30);
}
int PangolinConnection::GetInterstitialStartLevel() {
    return Config().GetInt("interstitial_start_level", 0);
}
float PangolinConnection::GetClaimSkipTextInterval() {
    return static_cast<float>(Config().GetInt("getx3_skiptext_interval", 0));
}
bool PangolinConnection::GetRemoteMoveLevels() {
    return Config().GetBool("move_levels", false);
}
// The key speaks of a maximum and the method of the last level. The number is passed on without a
// range check, so the reader has to clamp it to the levels that exist.
int PangolinConnection::GetRepeatLastLevel() {
    return Config().GetInt("repeat_max_level", 20);
}
int PangolinConnection::GetRewardedVideoCoinValue() {
    return Config().GetInt("rewarded_coin", 200);
}
bool PangolinConnection::GetAnimationPlay() {
    return Config().GetBool("animation", false);
}
bool PangolinConnection::GetStickOutlineEnabled() {
    return Config().GetBool("stick_outline", true);
}
// The key is "challenge_mode", which the method's name does not suggest. Search for the key, not
// the name, when tracing a configuration value to its use.
bool PangolinConnection::GetTapToStartAB() {
    return Config().GetBool("challenge_mode", true);
}
bool PangolinConnection::GetMechanicProgressActive() {
    return Config().GetBool("mechanic_progress", false);
}
bool PangolinConnection::GetGiftBoxOpeningAB() {
    return Config().GetBool("giftbox_open_first", false);
}
// Two numbers travel in one text, separated by a comma. GetRestOfChestProbability uses the same
// form, so a change of format has to reach the readers of both.
std::string PangolinConnection::GetFirstChestProbability() {
    return Config().Get("first_chest_probability", "50,75");
}
std::string PangolinConnection::GetRestOfChestProbability() {
    return Config().Get("rest_of_chest_probability", "10,75");
}
bool PangolinConnection::GetShowRateUsAndroid() {
    return Config().GetBool("show_rate_us_android", false);
}
std::string PangolinConnection::GetTheme() {
    return Config().Get("theme", "normal");
}
std::string PangolinConnection::GetMapMode() {
    return Config().Get("map_mode", "no_map");
}
bool PangolinConnection::GetIDFAConsentActive() {
    return Config().GetBool("idfa_consent_active", false);
}
// The fallback comes from the caller, so each scene can bring its own plan number. The result is
// 1-based and not checked here; a reader that indexes a list has to subtract 1 and test the range.
int PangolinConnection::GetIDFAOrder(int sceneDefault) {
    return Config().GetInt("idfa_order_new", sceneDefault);
}
float PangolinConnection::GetDelayAfterIDFA() {
    return Config().GetFloat("delay_after_idfa", 0.5f);
}
// The key is put together at run time: a suffix of "toggle" reads
// "idfa_consent_header_text_toggle". Searching the code for the full key finds nothing, and
// changing a suffix changes which remote text is used. The bottom text follows the same pattern.
std::string PangolinConnection::GetIDFAConsentHeaderText(const std::string& suffix, const std::string& def) {
    return Config().Get("idfa_consent_header_text_" + suffix, def);
}
std::string PangolinConnection::GetIDFAConsentBottomText(const std::string& suffix, const std::string& def) {
    return Config().Get("idfa_consent_bottom_text_" + suffix, def);
}

// --- Level reports -------------------------------------------------------------------------------

void PangolinConnection::LevelStarted() {
    // Goes through the client's own LevelStarted call, so no event name is given here. The
    // completed and failed reports do likewise.
    Pangolin::LevelStarted(LevelNumber(), Params::New().Set("LevelID", LevelAssetName()));
}

// The move and tangle counts and the start time are read from the GameManager at this moment, so
// the report has to go out before they are reset for the next level. Without a GameManager all
// three figures are sent as 0.
void PangolinConnection::LevelCompleted() {
    GameManager* gm = GameManager::Instance;
    std::int32_t moved = gm ? gm->Handle_Move : 0;
    std::int32_t tangled = gm ? gm->Rope_Tangled : 0;
    // LevelStartRealTime must come from this same clock, as only then is the difference a
    // duration.
    double elapsed = gm ? tu::Clock::Main().realtimeSinceStartup() - gm->LevelStartRealTime : 0;
    // Whole seconds, sent as a double.
    double completeTime = static_cast<double>(Truncate(elapsed < 0 ? 0 : elapsed));
    Pangolin::LevelCompleted(LevelNumber(), Params::New()
                                                .Set("LevelID", LevelAssetName())
                                                .Set("handle_moved", moved)
                                                .Set("complete_time", completeTime)
                                                .Set("rope_tangled", tangled));
}

void PangolinConnection::LevelFailedRemote() {
    Pangolin::LevelFailed(LevelNumber(), Params::New().Set("LevelID", LevelAssetName()));
}

// --- Events without parameters --------------------------------------------------------------------

void PangolinConnection::HapticEnabled() {
    // Event names go out exactly as spelled here, and the reports are told apart by them. Changing
    // a letter starts a new event instead of continuing the old one.
    Send("haptick_enabled");
}
void PangolinConnection::HapticDisabled() {
    Send("haptick_disabled");
}
void PangolinConnection::SoundEnabled() {
    Send("sound_enabled");
}
void PangolinConnection::SoundDisabled() {
    Send("sound_disabled");
}
void PangolinConnection::SkipLevelTapped() {
    Send("skip_tapped");
}
void PangolinConnection::RemoveLocksTapped() {
    Send("remove_locks_tapped");
}
void PangolinConnection::RestartTapped() {
    Send("restart_tapped");
}
void PangolinConnection::RewardedGiftBoxTapped() {
    Send("rw_giftbox_tapped");
}
void PangolinConnection::RewardedGiftBoxSkipped() {
    Send("rw_giftbox_skipped");
}
void PangolinConnection::LevelCompletedClaimx3Tapped() {
    Send("level_completed_claimx3_tapped");
}
void PangolinConnection::LevelCompletedClaimx3Skipped() {
    Send("level_completed_claimx3_skipped");
}
void PangolinConnection::RewardedAdImpression() {
    // The prefix "rw_" marks events about rewarded ads and "int_" those about interstitials. The
    // two kinds share no event, so the name alone tells them apart.
    Send("rw_ad_impression");
}
void PangolinConnection::InterstitialAdImpression() {
    Send("int_ad_impression");
}
void PangolinConnection::RewardedAdCompleted() {
    Send("rw_ad_completed");
}
void PangolinConnection::RewardedAdSkipped() {
    Send("rw_ad_skipped");
}
void PangolinConnection::BannerAdTapped() {
    Send("banner_ad_tapped");
}
void PangolinConnection::InterstitialAdTapped() {
    Send("int_ad_tapped");
}
void PangolinConnection::RewardedAdTapped() {
    Send("rw_ad_tapped");
}
void PangolinConnection::RopeStoreTapped() {
    Send("rope_store_tapped");
}
void PangolinConnection::EnvironmentStoreTapped() {
    Send("environment_store_tapped");
}
void PangolinConnection::StickStoreTapped() {
    Send("stick_store_tapped");
}
void PangolinConnection::DailyRewardsStoreTapped() {
    Send("daily_reward_store_tapped");
}
// Each store has its own event for this button, with the store's name at the front, instead of one
// shared event with a parameter.
void PangolinConnection::RopeRewardedCoinPlusTapped() {
    Send("rope_rw_pluscoin_tapped");
}
void PangolinConnection::EnvironmentRewardedCoinPlusTapped() {
    Send("environment_rw_pluscoin_tapped");
}
void PangolinConnection::StickRewardedCoinPlusTapped() {
    Send("stick_rw_pluscoin_tapped");
}
void PangolinConnection::RopeOpenNowTapped() {
    Send("rope_open_now_tapped");
}
void PangolinConnection::EnvironmentOpenNowTapped() {
    Send("environment_open_now_tapped");
}
void PangolinConnection::ChallengeMenuButtonTapped() {
    Send("challenge_menu_button_tapped");
}

// --- Events with parameters ------------------------------------------------------------------------

void PangolinConnection::StoreTapped(const std::string& from) {
    // The text in from is sent unchecked, so a new place that opens the store needs a value of its
    // own that differs from those in use.
    Send("store_tapped", Params::New().Set("from", from));
}
void PangolinConnection::EquipAndContinueTapped(const std::string& itemName) {
    Send("equip_continue_tapped", Params::New().Set("item", itemName));
}
// The three equip events differ only in name and all carry the item under the key "item". A
// further store needs a new event name, not a new key.
void PangolinConnection::StoreRopeEquipped(const std::string& itemName) {
    Send("store_rope_equipped", Params::New().Set("item", itemName));
}
void PangolinConnection::StoreEnvironmentEquipped(const std::string& itemName) {
    Send("store_environment_equipped", Params::New().Set("item", itemName));
}
void PangolinConnection::StoreStickEquipped(const std::string& itemName) {
    Send("store_stick_equipped", Params::New().Set("item", itemName));
}
// The cast fixes the count at 32 bits, whatever width int has on the platform. The other two
// stores send theirs in the same form.
void PangolinConnection::RopeRemainingItem(int itemCount) {
    Send("rope_store_status", Params::New().Set("remaining_item", std::int32_t(itemCount)));
}
void PangolinConnection::EnvironmentRemainingItem(int itemCount) {
    Send("environment_store_status", Params::New().Set("remaining_item", std::int32_t(itemCount)));
}
void PangolinConnection::StickRemainingItem(int itemCount) {
    Send("stick_store_status", Params::New().Set("remaining_item", std::int32_t(itemCount)));
}
// The retry, second chance and chest skip events need nothing but the level's asset name, so they
// all go through SendLevelID.
void PangolinConnection::LevelFailedRetryTapped() {
    SendLevelID("level_failed_retry_tapped");
}
void PangolinConnection::RewardedSecondChanceTapped() {
    SendLevelID("rw_second_chance_tapped");
}
void PangolinConnection::RewardedSecondChanceSkipped() {
    SendLevelID("rw_second_chance_skipped");
}
void PangolinConnection::ChestRoomShown() {
    SendLevelID("chest_room_shown");
}
// Builds its own Params because SendLevelID has no room for the reward. The first chest's event
// has no "rw_" prefix, while those of the second and third chest do.
void PangolinConnection::FirstChestOpened(const std::string& reward) {
    Send("first_chest_opened", Params::New().Set("reward", reward).Set("LevelID", LevelAssetName()));
}
void PangolinConnection::SecondChestOpened(const std::string& reward) {
    Send("rw_second_chest_opened", Params::New().Set("reward", reward).Set("LevelID", LevelAssetName()));
}
void PangolinConnection::ThirdChestOpened(const std::string& reward) {
    Send("rw_third_chest_opened", Params::New().Set("reward", reward).Set("LevelID", LevelAssetName()));
}
void PangolinConnection::SecondChestSkipped() {
    SendLevelID("second_chest_skipped");
}
void PangolinConnection::ThirdChestSkipped() {
    SendLevelID("third_chest_skipped");
}
// All three values are fixed texts, so these reports can be filtered out by their error code.
void PangolinConnection::AdWaitTimedOut() {
    Send("ad_failed_to_load", Params::New()
                                  .Set("placement_name", "unknown")
                                  .Set("error_code", "countdown_timeout")
                                  .Set("description", "countdown_timeout"));
}

// Accepted and rejected are separate events rather than one event with an answer, and they share
// the key "screen_name" with this one. Pass the same name to all three, or a screen's answers
// cannot be matched to its showings.
void PangolinConnection::IDFAConsentShown(const std::string& screenName) {
    Send("idfa_consent_shown", Params::New().Set("screen_name", screenName));
}
void PangolinConnection::IDFAConsentAccepted(const std::string& screenName) {
    Send("idfa_consent_accepted", Params::New().Set("screen_name", screenName));
}
void PangolinConnection::IDFAConsentRejected(const std::string& screenName) {
    Send("idfa_consent_rejected", Params::New().Set("screen_name", screenName));
}
// The text is sent as given, so "default" for an undecorated prompt has to come from the caller.
// AppleConsentTypeName would give "Normal" for that case.
void PangolinConnection::AppleIDFAConsentShown(const std::string& type) {
    Send("apple_idfa_consent_shown", Params::New().Set("type", type));
}
void PangolinConnection::AppleIDFAConsentAccepted(const std::string& type) {
    Send("apple_idfa_consent_accepted", Params::New().Set("type", type));
}
void PangolinConnection::AppleIDFAConsentRejected(const std::string& type) {
    Send("apple_idfa_consent_rejected", Params::New().Set("type", type));
}

// --- Challenge events ------------------------------------------------------------------------------

void PangolinConnection::ChallengeReached(int challengeID, int levelID, const std::string& challengeType) {
    // Two level values leave with every challenge event: levelID from the caller, and the level
    // number that Send adds from LevelNumber. They need not agree.
    Challenge("challenge_reached", challengeID, levelID, challengeType);
}
void PangolinConnection::ChallengeOpened(int challengeID, int levelID, const std::string& challengeType,
                                         const std::string& from) {
    // Cannot use the Challenge helper, since from goes second, between the challenge's id and its
    // level.
    Send("challenge_opened", Params::New()
                                 .Set("challengeID", std::int32_t(challengeID))
                                 .Set("from", from)
                                 .Set("LevelID", std::int32_t(levelID))
                                 .Set("challenge_type", challengeType));
}
void PangolinConnection::ChallengeMaybeLater(int challengeID, int levelID, const std::string& challengeType,
                                             bool isAffordable) {
    // The event is named "challenge_rejected" although the method speaks of maybe later.
    // Affordability is sent as the text "True" or "False", capitals included, not as a boolean, so
    // filters have to compare text.
    Send("challenge_rejected", Params::New()
                                   .Set("challengeID", std::int32_t(challengeID))
                                   .Set("LevelID", std::int32_t(levelID))
                                   .Set("is_affordable", isAffordable ? "True" : "False")
                                   .Set("challenge_type", challengeType));
}
void PangolinConnection::ChallengeLevelStarted(int challengeID, int levelID,
                                               const std::string& challengeType) {
    // Challenge levels are reported as general events and not through Pangolin::LevelStarted,
    // LevelFailed or LevelCompleted, which keeps them apart from the main levels' reports.
    Challenge("challenge_level_started", challengeID, levelID, challengeType);
}
void PangolinConnection::ChallengeLevelFailed(int challengeID, int levelID,
                                              const std::string& challengeType) {
    Challenge("challenge_level_failed", challengeID, levelID, challengeType);
}
void PangolinConnection::ChallengeLevelCompleted(int challengeID, int levelID,
                                                 const std::string& challengeType) {
    Challenge("challenge_level_completed", challengeID, levelID, challengeType);
}
// Four similar events must not be mixed up: this one is "replay_challenge_tapped",
// ChallengeRetryClicked sends "retry_challenge_rw_tapped", ChallengeFreeRetry sends
// "free_replay_challenge_tapped", and PlayerTapsRestartButton sends "restart_challenge_tapped".
void PangolinConnection::ChallengeRePlay(int challengeID, int levelID, const std::string& challengeType) {
    Challenge("replay_challenge_tapped", challengeID, levelID, challengeType);
}
void PangolinConnection::ChallengeRetryClicked(int challengeID, int levelID, const std::string& challengeType,
                                               const std::string& from) {
    Send("retry_challenge_rw_tapped", Params::New()
                                          .Set("challengeID", std::int32_t(challengeID))
                                          .Set("LevelID", std::int32_t(levelID))
                                          .Set("challenge_type", challengeType)
                                          .Set("from", from));
}
void PangolinConnection::ChallengeFreeRetry(int challengeID, int levelID, const std::string& challengeType) {
    Challenge("free_replay_challenge_tapped", challengeID, levelID, challengeType);
}
void PangolinConnection::GiveUpChallengeTapped(int challengeID, int levelID,
                                               const std::string& challengeType) {
    Challenge("giveup_challenge_tapped", challengeID, levelID, challengeType);
}
void PangolinConnection::PlayerTapsRestartButton(int challengeID, int levelID,
                                                 const std::string& challengeType) {
    Challenge("restart_challenge_tapped", challengeID, levelID, challengeType);
}

// --- Coin transactions -----------------------------------------------------------------------------

void PangolinConnection::SetInitialTransaction() {
    // An amount of 0 records the starting balance without reporting a gain or a loss.
    Coin(0, Truncate(Balance()), "initial");
}
void PangolinConnection::ChallengeOpenTransaction(int coin) {
    // The caller passes the cost as a positive number and the sign is turned here. With 1000 coins
    // and a cost of 250 already taken, the report says -250 and 750. Widening to 64 bits before
    // the minus keeps even the lowest int from overflowing.
    Coin(-std::int64_t(coin), Truncate(Balance()), "challenge_accepted");
}
void PangolinConnection::ChallengeCompletedTransaction(int coin) {
    Coin(coin, Truncate(Balance()), "challenge_complete");
}
// The amount arrives with its minus sign, unlike the cost in ChallengeOpenTransaction: a price of
// 500 comes in as -500. Passing it as a positive number would report a gain.
void PangolinConnection::RopeStoreUnlockRandomTransaction(int v) {
    Coin(v, Truncate(Balance()), "rope_store_unlock_random");
}
void PangolinConnection::EnvironmentStoreUnlockRandomTransaction(int v) {
    Coin(v, Truncate(Balance()), "environment_store_unlock_random");
}
void PangolinConnection::Claimx3Transaction(float adsCoin) {
    // The amount and the new balance are truncated separately, the balance only after adding. If
    // the balance is 100.5 and adsCoin is 20.7, the report says 20 and 121, not 120. The sum is
    // formed in double because a float cannot hold every whole number above 16,777,216.
    Coin(Truncate(adsCoin), Truncate(Balance() + double(adsCoin)), "level_completed_claimx3");
}
void PangolinConnection::LevelCompletedTransaction(float coin) {
    // Adding the coins here is why the call must come first. With a balance of 300 and 25 coins
    // the report says 325; after the coins were credited it would say 350.
    Coin(Truncate(coin), Truncate(Balance() + double(coin)), "level_completed");
}
// The number in the source text is part of a fixed label; the amount reported is v. The balance
// goes out as it stands at the call, without v being added.
void PangolinConnection::StoreGetRewardedCoinTransaction(int v) {
    Coin(v, Truncate(Balance()), "store_get300_button");
}
void PangolinConnection::DailyRewardsCoinTransaction(int v) {
    Coin(v, Truncate(Balance()), "daily_rewards");
}
// Unlike the daily rewards report just above, this one adds the prize itself: a balance of 500 and
// a prize of 50 are sent as 50 and 550. Swapping the order of crediting and reporting in either
// place would make the final balance wrong by the prize.
void PangolinConnection::ChestOpenedCoinTransaction(int v) {
    Coin(v, Truncate(Balance() + double(v)), "chest");
}
