#pragma once
// Date arithmetic of the daily calendar. Days are counted on the wall clock of one time zone (a fixed
// offset from UTC), from the instant the time service reports, never from the device's clock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class DailyRewardDates {
public:
    struct Date {
        int year = 1970, month = 1, day = 1;  // month and day 1-based
        bool operator==(const Date&) const = default;
    };
    // An instant on a wall clock: the day (days since 1970-01-01) and the seconds into it.
    struct LocalTime {
        std::int64_t day = 0;
        int secondOfDay = 0;
    };
    static constexpr std::int64_t kDay = 86400;

    static std::int64_t DayNumber(Date date);
    static Date FromDayNumber(std::int64_t day);
    static LocalTime ToLocal(std::int64_t unixSeconds, int utcOffsetSeconds);

    // The long date text the start of a run is kept in: "Wednesday, 23 December 2026".
    static std::string LongDateText(Date date);
    // Reads that text back (the weekday is not trusted, only the date); unset when it is not one.
    static std::optional<Date> ParseLongDate(std::string_view text);

    // The device's offset from UTC at that instant (its time zone, summer time included).
    static int DeviceUtcOffset(std::int64_t unixSeconds);

    // Time left shown as "05h 09m", rounded up to the whole minute so it never reads 00h 00m while
    // something is still left and reads exactly 19h 00m at 19 hours; nothing left reads 00h 00m.
    static std::string Countdown(std::int64_t secondsLeft);
};
