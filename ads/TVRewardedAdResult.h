#pragma once
// What became of a rewarded video that was shown.
enum class TVRewardedAdResult { Failed = 0, Skipped = 1, Finished = 2 };
