/*
 * Turns a server instant and a configured prize list into a calendar, decides which day can be
 * paid, and pays it. Initialize stores the callbacks and starts RequestTime; the answer reaches
 * OnTimeAnswer, which sets mNow, builds the day list, reconciles it with the saved run, rebuilds
 * the panel and opens it if a day is due. A claim comes back through ClaimDay and ends in
 * DayClaimed. Claims are read from the preference store, while mElapsed decides what is due, so
 * GetPrefsFields has to run before due days are asked about.
 */
#include "economy/DailyRewardManager.h"

#include <charconv>
#include <cmath>

#include "analytics/Pangolin.h"
#include "analytics/Params.h"
#include "analytics/RemoteConfig.h"
#include "economy/DailyRewardPanel.h"
#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "economy/Store.h"
#include "game/GameManager.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/tasks/DelayUtility.h"
#include "platform/time/Clock.h"

namespace {

using Dates = DailyRewardDates;

tu::PreferenceStore& Prefs() {
    return PlayerPreferences::Prefs();
}

pangolin::RemoteConfig& Config() {
    return pangolin::RemoteConfig::GetInstance();
}

// Zones run from UTC-12 to UTC+14; anything else stored is not a zone.
bool PlausibleZone(int offset) {
    return offset >= -14 * 3600 && offset <= 14 * 3600;
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

// Succeeds only if the whole text is an int: "12a" stops before the "a" and fails, as do empty
// text and a number too big for an int. A minus sign parses, so the coin branch checks for
// negatives itself.
std::optional<int> Decimal(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

// A time source assigned earlier is kept. Without an HTTP client the default answers with an error
// in the same call, so a requester can get its answer before FetchTime returns.
void DailyRewardManager::OnCreate() {
    if (!FetchTime)
        FetchTime = [this](TimeAnswer done) {
            if (!Http) {
                tu::net::ServerTimeResult none;
                none.error = "no HTTP client";
                done(none);
                return;
            }
            tu::net::FetchServerTime(*Http, TimeUrl, std::move(done));
        };
}

double DailyRewardManager::Real() const {
    return RealTime ? RealTime() : tu::Clock::Main().realtimeSinceStartup();
}

void DailyRewardManager::Report(const char* name) const {
    pangolin::Pangolin::Event(name, PangolinEventLevel ? PangolinEventLevel() : 1);
}

// The callbacks are stored before RequestTime because an answer may arrive within that call, and
// building the day list already asks IsItemExistAndClaimable.
void DailyRewardManager::Initialize(tu::Component& holdAlive,
                                    std::function<void(int, int, glm::vec3)> claimedFunc,
                                    std::function<bool(int)> isItemExistAndClaimable,
                                    std::function<int()> pangolinEventLevel) {
    isCompleted = false;
    HoldAlive = &holdAlive;
    mClaimedFunc = std::move(claimedFunc);
    IsItemExistAndClaimable = std::move(isItemExistAndClaimable);
    PangolinEventLevel = std::move(pangolinEventLevel);
    mInitialized = true;
    _isDailyRewardActive = Config().GetBool("is_daily_reward_active", false);
    tu::Log::Info("Daily rewards ",
                  _isDailyRewardActive ? "on: asking the time service for the date" : "off");
    if (!_isDailyRewardActive) {
        // The calendar's own store pages (their skins are won only here) go with it. They are the
        // special pages, built after the regular ones, wherever the catalogue puts them; a regular
        // page is never hidden for this.
        if (GameManager* gm = GameManager::Instance; gm && gm->Store) {
            const size_t first = gm->Store->Pages.size();
            for (size_t i = 0; i < gm->Store->SpecialPages.size(); ++i)
                gm->Store->DisablePage(int(first + i));
        }
        return;
    }
    if (MenuButton) MenuButton->SetActive(Config().GetBool("is_daily_reward_menu_button", false));
    RequestTime();
}

void DailyRewardManager::RequestTime() {
    if (mTimeRequestRunning || !FetchTime) return;
    // Raised before the call, since an immediate answer clears it inside FetchTime; raised
    // afterwards it would stay set and block later requests.
    mTimeRequestRunning = true;
    // The answer may come after this scene has gone; it then lands nowhere.
    FetchTime([self = tu::Ref<DailyRewardManager>(this)](const tu::net::ServerTimeResult& r) {
        if (self) self->OnTimeAnswer(r);
    });
}

// Runs for the first date and for refreshes alike. A failure leaves mNow and the day list as they
// were, so a calendar built from an earlier answer keeps that answer's date.
void DailyRewardManager::OnTimeAnswer(const tu::net::ServerTimeResult& answer) {
    mTimeRequestRunning = false;
    if (!answer.unixSeconds) {
        // No date, no calendar: a device clock is never trusted in its place, and what is stored
        // stays as it was.
        Report("daily_reward_time_url_error");
        tu::Log::Error("daily_reward_time_url_error: ", answer.error);
        return;
    }
    const double addDays = Config().GetDouble("daily_reward_add_days", double(add_days_default));
    // A non-finite setting means no shift, and the clamp keeps the product well within 64 bits.
    // Fractions count: 0.5 moves the date by 43200 seconds.
    const double offset = std::isfinite(addDays) ? std::clamp(addDays, -3650.0, 3650.0) : 0.0;
    mNow = *answer.unixSeconds + std::int64_t(std::llround(offset * double(Dates::kDay)));
    mNowRealTime = Real();
    // The list has to exist before the saved run is read: GetPrefsFields needs DayCount to find
    // the last day, and ResetDailyReward needs it to know which claims to delete.
    SetDailyRewards();
    if (_dailyRewardItemDataList.empty()) {
        mNow.reset();
        return;
    }
    GetPrefsFields();
    SetDailyRewards();  // again: a reset has cleared the claims the prizes depend on
    // Built before it is shown, because the panel's OnEnable starts the pulse on the claimable
    // cell this build picks.
    if (DailyRewardPanel) DailyRewardPanel->Initialize(*this);
    CheckOpenDailyRewardPanel();
}

bool DailyRewardManager::IsClaimed(int d) const {
    return Prefs().GetInt(PreferenceKeys::ClaimDay(d), -1) == 1;
}

// Day 0 is due from the first midnight, day 2 from 172800 seconds on. mElapsed stands still
// between answers, so a countdown reaching zero opens nothing until a new date arrives.
bool DailyRewardManager::IsDue(int d) const {
    return IsBuilt() && mElapsed >= std::int64_t(d) * Dates::kDay;
}

bool DailyRewardManager::AllClaimed() const {
    for (int d = 0; d < DayCount(); ++d)
        if (!IsClaimed(d)) return false;
    return DayCount() > 0;
}

int DailyRewardManager::ClaimableDay() const {
    if (!IsBuilt()) return -1;
    for (int d = 0; d < DayCount(); ++d)
        if (!IsClaimed(d) && IsDue(d)) return d;
    return -1;
}

std::int64_t DailyRewardManager::ElapsedSecondsNow() const {
    const double since = std::max(0.0, Real() - mNowRealTime);
    return mElapsed + std::int64_t(since);
}

// With 50000 seconds elapsed, day 1 is 36400 seconds away; a day already due gives zero or less.
std::int64_t DailyRewardManager::SecondsUntilDue(int d) const {
    return std::int64_t(d) * Dates::kDay - ElapsedSecondsNow();
}

// Sets mZone and mElapsed from the saved run. A new run is written first and then read back by the
// same code as an old one; an unreadable or missed run is deleted, and the next pass creates a
// fresh one.
void DailyRewardManager::GetPrefsFields() {
    tu::PreferenceStore& prefs = Prefs();
    const int n = DayCount();
    // At most one reset: the run that follows starts today with day 1 due.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const bool existed = prefs.HasKey(PreferenceKeys::DailyRewardClaimKey);
        if (!existed) {
            mZone = UtcOffsetAt ? UtcOffsetAt(*mNow) : 0;
            if (!PlausibleZone(mZone)) mZone = 0;
            prefs.SetInt(PreferenceKeys::DailyRewardZoneKey, mZone);
            // The first day is dated in the run's zone: at 23:30 UTC with an offset of 7200
            // seconds, the run starts on the next date.
            const auto today = Dates::ToLocal(*mNow, mZone).day;
            prefs.SetString(PreferenceKeys::DailyRewardClaimKey,
                            Dates::LongDateText(Dates::FromDayNumber(today)));
        }
        // A run saved before its zone was kept counts in the device's zone from now on.
        mZone = prefs.GetInt(PreferenceKeys::DailyRewardZoneKey, INT32_MIN);
        // INT32_MIN marks a missing key and fails the range test, so absent and implausible zones
        // take the same path.
        if (!PlausibleZone(mZone)) {
            mZone = UtcOffsetAt ? UtcOffsetAt(*mNow) : 0;
            if (!PlausibleZone(mZone)) mZone = 0;
            prefs.SetInt(PreferenceKeys::DailyRewardZoneKey, mZone);
        }
        const std::string stored = prefs.GetString(PreferenceKeys::DailyRewardClaimKey);
        const auto start = Dates::ParseLongDate(stored);
        if (!start) {
            tu::Log::Error("Daily rewards: the stored first day \"", stored,
                           "\" is not a date; starting a new run");
            ResetDailyReward();
            continue;
        }
        const auto now = Dates::ToLocal(*mNow, mZone);
        // Whole days between the two dates plus the time of day: a run begun on the 3rd and read
        // on the 5th at 01:00 gives 2 * 86400 + 3600 = 176400, so days 0 to 2 are due.
        mElapsed = (now.day - Dates::DayNumber(*start)) * Dates::kDay + now.secondOfDay;
        // Has to come before the expiry test: a finished run also outlives its last day and would
        // otherwise be wiped and start paying again.
        if (IsClaimed(n - 1)) break;  // finished for good
        int due = 0;
        // One unclaimed due day is today's; two mean a day was missed. With day 0 claimed and a
        // return two days after the start, days 1 and 2 both count and the run restarts.
        for (int d = 0; d < n; ++d) due += !IsClaimed(d) && IsDue(d);
        // Missing just the last day leaves a count of one, so its expiry is tested separately:
        // nine days end at 777600 seconds.
        const bool lastExpired = mElapsed >= std::int64_t(n) * Dates::kDay;
        if (existed && (due > 1 || lastExpired)) {
            ResetDailyReward();
            continue;
        }
        break;
    }
}

// Without the first-day key, GetPrefsFields sees no run. mElapsed keeps its old value until the
// next pass there computes it again.
void DailyRewardManager::ResetDailyReward() {
    Report("daily_reward_menu_reset");
    tu::PreferenceStore& prefs = Prefs();
    prefs.DeleteKey(PreferenceKeys::DailyRewardClaimKey);
    prefs.DeleteKey(PreferenceKeys::DailyRewardZoneKey);
    for (int d = 0; d < DayCount(); ++d) prefs.DeleteKey(PreferenceKeys::ClaimDay(d));
}

void DailyRewardManager::SetDailyRewards() {
    const std::string list = Config().Get("daily_reward_progression", DefaultProgression);
    _dailyRewardItemDataList.clear();
    size_t b = 0;
    // The bound includes the end of the text, so "100," yields a second, empty entry; the break
    // below stops after the entry that reaches the end.
    for (int d = 0; b <= list.size(); ++d) {
        size_t e = list.find(',', b);
        if (e == std::string::npos) e = list.size();
        const std::string entry = Trim(std::string_view(list).substr(b, e - b));
        b = e + 1;
        DailyRewardItemData day;
        day.Id = d;
        day.IsCollected = IsClaimed(d);
        if (entry.find("gift") != std::string::npos) {
            day.Value = 1;
            // The number follows the four letters: "gift4" looks up prize 4, while a bare "gift"
            // has none.
            const auto number = entry.size() > 4 ? Decimal(std::string_view(entry).substr(4)) : std::nullopt;
            const RewardItem* reward = number ? RewardDataSet.Find(*number) : nullptr;
            if (!reward) {
                tu::Log::Error("Daily rewards: day ", d + 1, " \"", entry,
                               "\" names no calendar prize; it pays coins instead");
            } else if ((IsItemExistAndClaimable && IsItemExistAndClaimable(reward->StoreID)) ||
                       day.IsCollected) {
                // A collected day stays an item day even if the item can no longer be claimed, so
                // its cell keeps the picture. An uncollected gift that can't be granted remains a
                // coin day worth 1.
                day.IsCurrency = false;
                day.StoreID = reward->StoreID;
                day.GiftSprite = reward->ItemImage;
            }
        } else if (auto coins = Decimal(entry); coins && *coins >= 0) {
            day.Value = *coins;
        } else {
            // A negative amount would take coins away; an unreadable one is a typo. Either pays the
            // amount of a neighbouring day, like a gift already owned.
            tu::Log::Error("Daily rewards: day ", d + 1, " \"", entry,
                           "\" is neither a coin amount nor a gift; it pays a neighbouring day's coins");
            day.Value = 1;
        }
        _dailyRewardItemDataList.push_back(day);
        if (e == list.size()) break;
    }
    // A coin day worth 1 (a gift already owned) pays the next later real amount, or else the
    // nearest earlier one.
    auto& days = _dailyRewardItemDataList;
    // In the default list an owned gift4 looks past two grantable gifts and takes 500, while an
    // owned gift1 at the end falls back to 600. The marker is the amount itself, so a plain "1" in
    // the list is resolved too.
    for (size_t i = 0; i < days.size(); ++i) {
        if (!days[i].IsCurrency || days[i].Value != 1) continue;
        std::optional<int> value;
        for (size_t j = i + 1; j < days.size(); ++j) {
            if (!days[j].IsCurrency || days[j].Value == 1) continue;
            // The search ends at the first later coin amount even when it is 0, which is not
            // taken: in "100,gift4,0" an owned gift4 pays 100.
            if (days[j].Value != 0) value = days[j].Value;
            break;
        }
        if (!value) {
            value = 0;
            // Days before i are already resolved, so no marker turns up here; with no earlier coin
            // day the amount is 0.
            for (size_t j = i; j-- > 0;)
                if (days[j].IsCurrency) {
                    value = days[j].Value;
                    break;
                }
        }
        days[i].Value = *value;
    }
}

void DailyRewardManager::CheckOpenDailyRewardPanel() {
    if (ClaimableDay() >= 0 && DailyRewardPanel) {
        DailyRewardPanel->gameObject().SetActive(true);
        Report("daily_reward_menu_auto_open");
    }
    isCompleted = AllClaimed();
    if (isCompleted) {
        CloseMenuButton();
        Report("daily_reward_menu_finished_full");
    }
}

void DailyRewardManager::MenuButton_OnClick() {
    if (!_isDailyRewardActive) return;
    // A fresh date on every opening: the panel may have been built yesterday.
    RequestTime();
    if (DailyRewardPanel) DailyRewardPanel->gameObject().SetActive(true);
    Report("daily_reward_menu_open");
}

void DailyRewardManager::OpenMenuButton() {
    if (MenuButton && _isDailyRewardActive && Config().GetBool("is_daily_reward_menu_button", false) &&
        !isCompleted)
        MenuButton->SetActive(true);
}

void DailyRewardManager::CloseMenuButton() {
    if (MenuButton) MenuButton->SetActive(false);
}

bool DailyRewardManager::ClaimDay(int day, glm::vec3 position) {
    const int d = day - 1;
    // The sign test matters: day 0 gives -1, which would match the -1 ClaimableDay returns when
    // nothing can be claimed.
    if (d < 0 || d != ClaimableDay()) {
        tu::Log::Warning("Daily rewards: day ", day, " is not claimable now; nothing paid");
        return false;
    }
    // Written first, so nothing that happens while paying can pay the day again.
    Prefs().SetInt(PreferenceKeys::ClaimDay(d), 1);
    const DailyRewardItemData& data = _dailyRewardItemDataList[size_t(d)];
    if (mClaimedFunc) mClaimedFunc(data.StoreID, data.Value, position);
    DayClaimed(day);
    return true;
}

void DailyRewardManager::DayClaimed(int day) {
    const int d = day - 1;
    if (d < 0 || d >= DayCount()) return;
    Prefs().SetInt(PreferenceKeys::ClaimDay(d), 1);
    DailyRewardItemData& data = _dailyRewardItemDataList[size_t(d)];
    data.IsCollected = true;
    if (DailyRewardPanel) DailyRewardPanel->DayClaimed(d);
    // HoldAlive runs the delay; without it the panel is not closed from here. The panel is held by
    // Ref and tested when the delay ends, as it may be gone by then.
    if (HoldAlive)
        tu::DelayUtility::DelayedAction(
            *HoldAlive,
            [panel = DailyRewardPanel] {
                if (panel) panel->gameObject().SetActive(false);
            },
            1.5, true);
    std::string reward = std::to_string(data.Value);
    if (!data.IsCurrency) {
        const RewardItem* item = RewardDataSet.FindByStoreID(data.StoreID);
        reward = item ? item->Name : std::to_string(data.StoreID);
    }
    pangolin::Pangolin::Event("daily_reward_menu_claim", PangolinEventLevel ? PangolinEventLevel() : 1,
                              pangolin::Params::New().Set("day", day).Set("reward", reward));
    // Once set, this also keeps OpenMenuButton from showing the button again.
    isCompleted = AllClaimed();
    if (isCompleted) {
        CloseMenuButton();
        tu::Log::Info("daily_reward_menu_finished_full");
    }
}
