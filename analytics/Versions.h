#pragma once
// Application versions compare as lists of integers: "_internal" removed, split at ".", compared piece
// by piece from the left, a missing piece counting as 0. A piece counts by its leading digits ("3-rc"
// is 3, "x" is 0), so a malformed minimum never locks players out.
#include <string_view>

namespace pangolin {

// Negative, zero or positive as `a` is below, equal to or above `b`.
int CompareVersions(std::string_view a, std::string_view b);

// A force update is needed when `minAppVersion` is set and `appVersion` compares below it.
bool IsForceUpdateNeeded(std::string_view appVersion, std::string_view minAppVersion);

}  // namespace pangolin
