/*
 * Turns the date header of one HTTP answer into Unix seconds. FetchServerTime sends the request,
 * and its callback sorts the outcome into a time or an error text, calling ParseHttpDate for the
 * header. The parser cuts the text into tokens, tells the date forms apart by token count and
 * order, checks the fields, and leaves the calendar arithmetic to timegm.
 */
#include "platform/net/ServerTime.h"

#include <array>
#include <cctype>
#include <charconv>
#include <ctime>
#include <vector>

namespace tu::net {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Runs of separators count as one, so the padded day in "Nov  6" gives no empty token, and the
// hyphens of 06-Nov-94 split like blanks. The views point into s, which must outlive them.
std::vector<std::string_view> Tokens(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == ',' || s[i] == '-' || s[i] == '\t')) ++i;
        size_t b = i;
        while (i < s.size() && s[i] != ' ' && s[i] != ',' && s[i] != '-' && s[i] != '\t') ++i;
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

bool Int(std::string_view s, int& v) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the whole token: "6th" parses as 6 but stops at the t, so it fails.
    return ec == std::errc() && p == s.data() + s.size();
}

int Month(std::string_view s) {
    for (size_t i = 0; i < kMonths.size(); ++i)
        if (s.size() == 3 && std::tolower(s[0]) == std::tolower(kMonths[i][0]) &&
            std::tolower(s[1]) == kMonths[i][1] && std::tolower(s[2]) == kMonths[i][2])
            return int(i);
    return -1;
}

bool Clock(std::string_view s, int& h, int& m, int& sec) {
    if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
    return Int(s.substr(0, 2), h) && Int(s.substr(3, 2), m) && Int(s.substr(6, 2), sec) && h < 24 && m < 60 &&
           sec <= 60;
}

}  // namespace

std::optional<std::int64_t> ParseHttpDate(std::string_view text) {
    // Tokens: [weekday] day month year time GMT   or   weekday month day time year (asctime).
    auto t = Tokens(text);
    // A first word that is neither a month nor starts with a digit is taken for the weekday and
    // dropped: "Sun" goes, "06" and "Nov" stay.
    if (!t.empty() && Month(t[0]) < 0 && !std::isdigit(static_cast<unsigned char>(t[0][0])))
        t.erase(t.begin());
    int day = 0, month = -1, year = 0, h = 0, m = 0, s = 0;
    bool ok = false;
    if (t.size() == 5 && Int(t[0], day) && (month = Month(t[1])) >= 0 && Int(t[2], year) &&
        Clock(t[3], h, m, s) && (t[4] == "GMT" || t[4] == "UTC")) {
        if (t[2].size() == 2) year += year < 70 ? 2000 : 1900;  // RFC 850's two-digit years
        ok = true;
    } else if (t.size() == 4 && (month = Month(t[0])) >= 0 && Int(t[1], day) && Clock(t[2], h, m, s) &&
               Int(t[3], year)) {
        ok = true;
    }
    if (!ok || day < 1 || day > 31 || year < 1970 || year > 9999) return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    // timegm reads the fields as UTC and normalises them in place: 31 Feb 1994 becomes 3 March, so
    // the day no longer matches.
    time_t v = ::timegm(&tm);
    if (tm.tm_mday != day) return std::nullopt;  // 31 Feb and friends
    return std::int64_t(v);
}

void FetchServerTime(HttpClient& http, const std::string& timeHost,
                     std::function<void(const ServerTimeResult&)> done) {
    // An empty host still goes through Get(), so `done` comes later from Deliver() as in the other
    // cases, not from inside this call.
    std::string url = timeHost.empty() ? std::string("no-time-host:") : timeHost + kTimePath;
    http.Get(std::move(url), {}, [done = std::move(done), offline = timeHost.empty()](const HttpResponse& r) {
        ServerTimeResult out;
        if (offline) {
            out.error = "no time host is set";
        } else if (r.outcome != HttpOutcome::Ok) {
            // Status 0 means no usable HTTP answer came, and the client's own error text is passed
            // on.
            out.error = r.status ? "time service answered " + std::to_string(r.status) : r.error;
        } else if (std::string date = r.Header("date"); date.empty()) {
            out.error = "time service sent no date header";
        } else if (auto v = ParseHttpDate(date)) {
            out.unixSeconds = *v;
        } else {
            out.error = "time service sent an unreadable date header \"" + date + "\"";
        }
        if (done) done(out);
    });
}

}  // namespace tu::net
