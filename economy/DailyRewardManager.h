#pragma once
// The calendar of daily prizes: one claim per calendar day, dated by the maker's time service (the
// "date" header of GET "/v2/time"), never by the device's clock. Missing a day restarts the calendar
// at day 1; once the last day is claimed it is finished for good. The prize list comes from remote
// configuration ("daily_reward_progression"), the item prizes from the reward catalogue.
//
// Saved state: the run's first day as long date text ("DailyRewardClaimKey"), each claimed day
// (d + "ClaimDayKey" = 1) and the time zone the run counts its days in ("DailyRewardZoneKey", its
// offset from UTC in seconds): a run keeps its zone, so moving the device's zone cannot bring a
// day forward or make one fall due twice.
#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

#include "economy/DailyRewardDates.h"
#include "economy/DailyRewardItemData.h"
#include "economy/RewardCatalogue.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/net/ServerTime.h"

class DailyRewardPanel;
namespace tu::net {
class HttpClient;
}

class DailyRewardManager : public tu::Component {
    TU_COMPONENT(DailyRewardManager)
public:
    using TimeAnswer = std::function<void(const tu::net::ServerTimeResult&)>;

    tu::Ref<::DailyRewardPanel> DailyRewardPanel;
    RewardCatalogue RewardDataSet;
    tu::Ref<tu::GameObject> MenuButton;
    std::vector<DailyRewardItemData> _dailyRewardItemDataList;
    bool _isDailyRewardActive = false;
    std::string TimeUrl;                  // base address of the time service; "/v2/time" is added
    tu::net::HttpClient* Http = nullptr;  // the app's client, shared with analytics
    tu::Ref<tu::Component> HoldAlive;     // runs the delayed close (the game controller)
    std::function<void(int, int, glm::vec3)> mClaimedFunc;
    std::function<bool(int)> IsItemExistAndClaimable;
    std::function<int()> PangolinEventLevel;
    float add_days_default = 0.0f;
    bool isCompleted = false;

    // Where the date comes from: unset, GET TimeUrl + "/v2/time" on Http. Tests script answers here.
    std::function<void(TimeAnswer)> FetchTime;
    // The device's offset from UTC at an instant, read when a run starts; tests move it.
    std::function<int(std::int64_t)> UtcOffsetAt = DailyRewardDates::DeviceUtcOffset;
    // Real seconds since start-up, for the live countdown; unset, the engine's clock.
    std::function<double()> RealTime;

    static constexpr const char* DefaultProgression = "100,200,gift4,gift7,gift6,500,gift2,600,gift1";

    // Once per run of the app (from the controller, once a level after the first has been built).
    void Initialize(tu::Component& holdAlive, std::function<void(int, int, glm::vec3)> claimedFunc,
                    std::function<bool(int)> isItemExistAndClaimable,
                    std::function<int()> pangolinEventLevel);
    void MenuButton_OnClick();
    void OpenMenuButton();
    void CloseMenuButton();
    // Pays day `day` (one-based) when it is the day claimable now, once: the claim is written before
    // the prize is handed over, and a second press, a stale cell or a rebuilt panel pays nothing.
    bool ClaimDay(int day, glm::vec3 position);
    // Bookkeeping after a claim (one-based day): stored, reported, the panel closes 1.5 s later.
    void DayClaimed(int day);
    // Asks the time service for the date; ignored while an answer is awaited.
    void RequestTime();
    // What the time service answered: the calendar is (re)built from it, or nothing on a failure.
    void OnTimeAnswer(const tu::net::ServerTimeResult& answer);

    bool IsBuilt() const { return mNow.has_value(); }
    bool IsTimeRequestRunning() const { return mTimeRequestRunning; }
    int DayCount() const { return int(_dailyRewardItemDataList.size()); }
    bool IsClaimed(int d) const;
    bool IsDue(int d) const;  // at the date of the last answer
    // The zero-based day claimable now, or -1.
    int ClaimableDay() const;
    // From the run's first midnight to the last answer, plus the real time since it came.
    std::int64_t ElapsedSecondsNow() const;
    std::int64_t SecondsUntilDue(int d) const;

protected:
    void OnCreate() override;

private:
    void GetPrefsFields();
    void SetDailyRewards();
    void ResetDailyReward();
    void CheckOpenDailyRewardPanel();
    bool AllClaimed() const;
    void Report(const char* name) const;
    double Real() const;

    std::optional<std::int64_t> mNow;  // the service's instant plus the remote day offset (UTC)
    double mNowRealTime = 0;           // real time when it came
    std::int64_t mElapsed = 0;         // seconds from the run's first midnight to mNow
    int mZone = 0;                     // the run's offset from UTC
    bool mTimeRequestRunning = false;
    bool mInitialized = false;
};
