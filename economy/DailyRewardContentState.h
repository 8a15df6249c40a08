#pragma once
// What a calendar cell shows: its prize to claim, claimed, locked, or the countdown to it.
#include <cstdint>

enum class DailyRewardContentState : std::int32_t { Claimable = 0, Claimed = 1, Locked = 2, Time = 3 };
