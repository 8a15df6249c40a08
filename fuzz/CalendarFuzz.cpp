// The daily calendar's two inputs from files: the stored first day of a run (the player's save) and
// the calendar's prize file.
#include <cstdint>
#include <string_view>

#include "economy/DailyRewardDates.h"
#include "economy/RewardCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto date = DailyRewardDates::ParseLongDate(text)) (void)DailyRewardDates::LongDateText(*date);
    (void)RewardCatalogue::Parse(text, "fuzz");
    return 0;
}
