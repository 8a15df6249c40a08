/*
 * Converts between instants, day numbers, calendar dates and the texts made from them. Day numbers
 * are the common form: ToLocal produces them, FromDayNumber turns them into dates, and
 * LongDateText and ParseLongDate use DayNumber for the weekday and for checking a date. Nothing is
 * stored between calls.
 */
#include "economy/DailyRewardDates.h"

#include <array>
#include <charconv>
#include <ctime>
#include <vector>

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"January",   "February", "March",    "April",
                                                      "May",       "June",     "July",     "August",
                                                      "September", "October",  "November", "December"};
// The order is tied to day 0 being a Thursday, as LongDateText indexes it with the day number
// modulo 7.
constexpr std::array<std::string_view, 7> kWeekdays = {
    "Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"};  // from 1970-01-01

// Rounds down where plain division rounds towards zero: -1 by 7 gives -1, not 0. Days before 1970
// depend on this.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

// Civil-from-days and days-from-civil on the proleptic Gregorian calendar (H. Hinnant's algorithms).
std::int64_t DailyRewardDates::DayNumber(Date date) {
    // Years are counted from March, which puts the leap day last. For 1 January 1970, y is 1969,
    // era 4, yoe 369, doy 306 and doe 135080, so the result is 584388 + 135080 - 719468 = 0.
    const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (date.month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Reverses DayNumber. Day 59 gives era 4, yoe 370 and doy 0, which is 1 March 1970.
DailyRewardDates::Date DailyRewardDates::FromDayNumber(std::int64_t day) {
    const std::int64_t z = day + 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {int(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

// The second of the day stays within 0 to 86399 even before 1970: instant 0 at offset -3600 is day
// -1, second 82800.
DailyRewardDates::LocalTime DailyRewardDates::ToLocal(std::int64_t unixSeconds, int utcOffsetSeconds) {
    const std::int64_t local = unixSeconds + utcOffsetSeconds;
    const std::int64_t day = FloorDiv(local, kDay);
    return {day, int(local - day * kDay)};
}

// The month must be 1 to 12, as it indexes the name table unchecked.
std::string DailyRewardDates::LongDateText(Date date) {
    const std::int64_t n = DayNumber(date);
    const auto weekday = kWeekdays[size_t(n - FloorDiv(n, 7) * 7)];
    return std::string(weekday) + ", " + std::to_string(date.day) + " " +
           std::string(kMonths[size_t(date.month - 1)]) + " " + std::to_string(date.year);
}

std::optional<DailyRewardDates::Date> DailyRewardDates::ParseLongDate(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
        const size_t b = i;
        while (i < text.size() && text[i] != ' ' && text[i] != ',') ++i;
        if (i > b) words.push_back(text.substr(b, i - b));
    }
    // Weekday, day, month, year; the names are matched in English with exact case.
    if (words.size() != 4) return std::nullopt;
    auto number = [](std::string_view s, int& v) {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return !s.empty() && ec == std::errc() && p == s.data() + s.size();
    };
    Date d;
    d.month = 0;
    for (size_t m = 0; m < kMonths.size(); ++m)
        if (words[2] == kMonths[m]) d.month = int(m + 1);
    if (!d.month || !number(words[1], d.day) || !number(words[3], d.year)) return std::nullopt;
    if (d.year < 1970 || d.year > 9999 || d.day < 1 || d.day > 31) return std::nullopt;
    // An impossible day rolls over in the conversion, so 30 February 2026 comes back as 2 March
    // and no longer matches.
    if (!(FromDayNumber(DayNumber(d)) == d)) return std::nullopt;  // 30 February
    return d;
}

int DailyRewardDates::DeviceUtcOffset(std::int64_t unixSeconds) {
    const std::time_t t = std::time_t(unixSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return int(local.tm_gmtoff);
}

// One second left gives 00h 01m. Hours are not folded into days: 100 hours read 100h 00m.
std::string DailyRewardDates::Countdown(std::int64_t secondsLeft) {
    const std::int64_t minutes = secondsLeft <= 0 ? 0 : (secondsLeft + 59) / 60;
    const std::int64_t h = minutes / 60, m = minutes % 60;
    auto two = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return two(h) + "h " + two(m) + "m";
}
