/*
 * Runs an HTTP server on a background thread and answers two kinds of request: a GET for the time
 * and signed POSTs. Start opens the report log, registers both handlers, binds the port and then
 * launches the thread, so a failure shows up before anything is served. A POST is verified,
 * unpacked, logged and counted, and an open request then gets an answer built from the
 * configuration file. Handlers run on httplib's worker threads, so one mutex guards the counts,
 * the log and the two time settings that SetTime may change while serving.
 */
#include "tools/devserver/DevServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

namespace tu::devserver {
namespace {

using nlohmann::ordered_json;

// Turns each byte into two lower-case digits, high half first: 0xa7 becomes "a7". The case
// matters, because signatures are compared as text.
std::string Hex(const unsigned char* p, size_t n) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += kHex[p[i] >> 4];
        out += kHex[p[i] & 15];
    }
    return out;
}

// The 32-byte digest comes back as 64 hex digits. Used for the configuration hash and for made-up
// user ids.
std::string Sha256Hex(const std::string& text) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr);
    return Hex(md, len);
}

// HMAC-SHA256 of the body as 64 hex digits, the form expected in the Authorization header. The
// key's length is passed separately, so a secret may hold any bytes.
std::string Hmac(const std::string& key, const std::string& body) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    static const unsigned char kEmpty = 0;
    HMAC(EVP_sha256(), key.empty() ? &kEmpty : reinterpret_cast<const unsigned char*>(key.data()),
         int(key.size()), reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &len);
    return Hex(mac, len);
}

// Constant-time: the dev server is a model for the real one.
bool SameText(const std::string& a, const std::string& b) {
    // Only the lengths are compared early; texts of equal length are read to the end, and any
    // differing bit stays set in d.
    if (a.size() != b.size()) return false;
    unsigned char d = 0;
    for (size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The day and month names come from fixed English tables, so the process's locale cannot alter the
// header. tm_year counts from 1900 and tm_mon from 0, hence the added 1900 and the direct table
// index.
std::string HttpDate(std::int64_t unixSeconds) {
    static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = std::time_t(unixSeconds);
    std::tm g{};
    gmtime_r(&t, &g);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[g.tm_wday], g.tm_mday,
                  kMonths[g.tm_mon], g.tm_year + 1900, g.tm_hour, g.tm_min, g.tm_sec);
    return buf;
}

// Keeps httplib's full definition out of the header. The mutex covers counts, writes to reports,
// and fixedTime and timeFault in mOptions; the other options are read without it because nothing
// changes them after construction.
struct DevServer::Impl {
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    std::ofstream reports;
    DevServerCounts counts;
};

DevServer::DevServer(DevServerOptions options)
    : mImpl(std::make_unique<Impl>()), mOptions(std::move(options)) {}

// The thread has to be joined before the members go: its handlers use this object, and destroying
// a joinable std::thread ends the process.
DevServer::~DevServer() {
    Stop();
}

// The port is the one really bound, so with port 0 this is useful only after Start has succeeded.
std::string DevServer::Url() const {
    return "http://" + mOptions.bindAddress + ":" + std::to_string(mPort);
}

// Returns a copy made under the lock, so the caller can walk byPath while requests keep arriving.
DevServerCounts DevServer::Counts() const {
    std::lock_guard lock(mImpl->mutex);
    return mImpl->counts;
}

// Both values change under one lock, so a request cannot pair the new time with the old fault.
void DevServer::SetTime(std::optional<std::int64_t> unixSeconds, TimeFault fault) {
    std::lock_guard lock(mImpl->mutex);
    mOptions.fixedTime = unixSeconds;
    mOptions.timeFault = fault;
}

// The length picks the format, 10 characters for a date and 19 for a date with time. The closing
// %c catches leftover text: if it matches, sscanf returns one more than expected and the input is
// refused. A plain date keeps the initial hour of 12.
std::optional<std::int64_t> ParseServedDate(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 12, mi = 0, sec = 0;
    char tail = 0;
    bool ok = false;
    if (text.size() == 10)
        ok = std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) == 3;
    else if (text.size() == 19)
        ok = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &tail) == 6;
    if (!ok || y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = sec;
    std::time_t t = ::timegm(&tm);
    // timegm rolls an impossible day into the next month and rewrites tm: 2027-02-30 becomes 2
    // March, so tm_mday is 2 instead of 30.
    if (tm.tm_mday != d) return std::nullopt;  // 31 February
    return std::int64_t(t);
}

std::optional<TimeFault> ParseTimeFault(const std::string& text) {
    if (text == "none") return TimeFault::None;
    if (text == "no-date") return TimeFault::NoDate;
    if (text == "malformed") return TimeFault::Malformed;
    if (text == "error") return TimeFault::Error;
    return std::nullopt;
}

bool DevServer::Start(std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!mOptions.reportsFile.empty()) {
        // Append mode keeps the lines of earlier runs.
        mImpl->reports.open(mOptions.reportsFile, std::ios::app);
        if (!mImpl->reports) return fail("cannot append to " + mOptions.reportsFile.string());
    }
    auto& s = mImpl->server;
    s.set_keep_alive_max_count(100000);
    s.set_tcp_nodelay(true);
    s.set_keep_alive_timeout(1);  // quick shutdown; clients reconnect

    s.Get("/v2/time", [this](const httplib::Request&, httplib::Response& res) {
        std::optional<std::int64_t> fixed;
        // Copied under the lock, so the answer is built without holding it.
        TimeFault fault;
        {
            std::lock_guard lock(mImpl->mutex);
            fixed = mOptions.fixedTime;
            fault = mOptions.timeFault;
            ++mImpl->counts.timeRequests;
        }
        std::int64_t ms = fixed ? *fixed * 1000 : NowMs();
        switch (fault) {
            case TimeFault::Error:
                res.status = 503;
                res.set_content(R"({"error":"time service unavailable"})", "application/json");
                return;
            case TimeFault::Malformed:
                // The body still carries the correct unix_ms here and for NoDate; just the header
                // is spoiled.
                res.set_header("Date", "yesterday-ish");
                break;
            // httplib adds no date of its own, so leaving it out is enough.
            case TimeFault::NoDate:
                break;
            case TimeFault::None:
                res.set_header("Date", HttpDate(ms / 1000));
                break;
        }
        res.set_content(ordered_json{{"unix_ms", ms}}.dump(), "application/json");
    });

    s.Post(R"(/v2/[a-z]+)", [this](const httplib::Request& req, httplib::Response& res) {
        // The signature covers the raw body, so it is checked before any parsing; JSON written out
        // again could differ in its bytes. Exactly one Authorization header is accepted.
        bool signatureOk =
            req.get_header_value_count("Authorization") == 1 &&
            SameText(req.get_header_value("Authorization"), Hmac(mOptions.gameSecret, req.body)) &&
            req.get_header_value("GameID") == mOptions.gameId;
        // Parsing without exceptions yields a discarded value for bad JSON. Such a request is
        // still logged, with null data and session 0.
        auto envelope = ordered_json::parse(req.body, nullptr, false);
        ordered_json record;
        std::int64_t session = 0;
        if (envelope.is_object()) {
            if (auto d = envelope.find("data"); d != envelope.end() && d->is_string()) {
                // The "data" field is JSON packed inside a string, so it needs a second parse.
                // Text that is not JSON is logged as the plain string.
                record = ordered_json::parse(d->get<std::string>(), nullptr, false);
                if (record.is_discarded()) record = *d;
            }
            if (auto c = envelope.find("current_session_id"); c != envelope.end() && c->is_number_integer())
                session = c->get<std::int64_t>();
        }
        {
            // Logging comes before the signature verdict is acted on, so refused requests are on
            // file too. The flush puts the line there before the answer goes out.
            std::lock_guard lock(mImpl->mutex);
            if (mImpl->reports.is_open()) {
                ordered_json line = {{"received_at", NowMs()},
                                     {"path", req.path},
                                     {"signature_ok", signatureOk},
                                     {"current_session_id", session},
                                     {"data", record}};
                mImpl->reports << line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << '\n';
                mImpl->reports.flush();
            }
            if (!signatureOk) {
                ++mImpl->counts.rejected;
            } else if (req.path == "/v2/open") {
                ++mImpl->counts.opens;
            } else {
                ++mImpl->counts.reports;
                ++mImpl->counts.byPath[req.path];
            }
        }
        // Raised after the counts are updated, so whoever sees the new number also finds the new
        // counts.
        ++mGeneration;
        if (!signatureOk) {
            res.status = 401;
            res.set_content(R"({"error":"bad signature or game id"})", "application/json");
            return;
        }
        if (req.path != "/v2/open") {
            res.status = 200;
            return;
        }

        // The open answer, from the configuration file as it is now.
        std::ifstream in(mOptions.configFile, std::ios::binary);
        std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto parsed = ordered_json::parse(config, nullptr, false);
        // The stream tests false when the file could not be opened; an empty file fails the parse
        // instead.
        if (!in || !parsed.is_object()) {
            res.status = 503;
            res.set_content(R"({"error":"the remote configuration file is missing or not JSON"})",
                            "application/json");
            return;
        }
        // Stands for the four inputs joined here. A change in any of them gives a new hash, so a
        // client holding the old one gets the full answer and not a 204.
        std::string hash =
            Sha256Hex(config + "|" + std::to_string(mOptions.consentRequired) + "|" + mOptions.minAppVersion +
                      "|" + std::to_string(mOptions.monitoringEnabled));
        std::string userId, askedHash;
        if (record.is_object()) {
            askedHash = record.value("hash", "");
            userId = record.value("user_id", "");
            // A client without an id gets one derived from its idfv and session: "dev-" plus 16
            // hex digits. The same pair yields the same id again.
            if (userId.empty())
                userId = "dev-" + Sha256Hex(record.value("idfv", "") + std::to_string(session)).substr(0, 16);
        }
        if (!askedHash.empty() && askedHash == hash) {
            res.status = 204;
            return;
        }
        // remote_config_json holds the file's text as a string, not as a nested object, so the
        // client has to parse it separately.
        ordered_json answer = {
            {"user_id", userId},
            {"consent_required", mOptions.consentRequired},
            {"gdpr_body_text", "TwistUp 3D uses your data to improve the game and show relevant ads."},
            {"consent_status", false},
            {"gdpr_option_1", "Personalised ads"},
            {"gdpr_option_2", "Analytics"},
            {"gdpr_option_3", "Privacy policy"},
            {"gdpr_option_1_data", {{"link", "https://example.com/ads"}}},
            {"gdpr_option_2_data", {{"link", "https://example.com/analytics"}}},
            {"gdpr_option_3_data", {{"link", "https://example.com/privacy"}}},
            {"remote_config_json", config},
            {"ad_config",
             {{"ad_callback_logs", mOptions.adCallbackLogs}, {"parameters", ordered_json::array()}}},
            {"internal_config",
             {{"monitoring_enabled", mOptions.monitoringEnabled},
              {"crash_log_enabled", false},
              {"low_memory_logging_enabled", false},
              {"min_app_version", mOptions.minAppVersion},
              {"focus_interval", mOptions.focusInterval}}},
            {"mirror_data", ordered_json::array()},
            {"hash", hash}};
        res.status = 200;
        // Replaces invalid UTF-8, which could come in through the command line's version text; the
        // default handler would throw.
        res.set_content(answer.dump(-1, ' ', false, ordered_json::error_handler_t::replace),
                        "application/json");
    });

    int port = mOptions.port == 0
                   ? s.bind_to_any_port(mOptions.bindAddress)
                   : (s.bind_to_port(mOptions.bindAddress, mOptions.port) ? mOptions.port : -1);
    if (port <= 0)
        return fail("cannot listen on " + mOptions.bindAddress + ":" + std::to_string(mOptions.port));
    mPort = port;
    // listen_after_bind blocks until the server stops, hence the thread. Start then waits until
    // the server reports that it is running, so a caller can connect at once.
    mImpl->thread = std::thread([this] { mImpl->server.listen_after_bind(); });
    while (!mImpl->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Does nothing before a successful Start or after an earlier Stop, so the destructor may call it
// again. Must not be called from a handler, since join would then wait for that same request to
// finish.
void DevServer::Stop() {
    if (!mImpl->thread.joinable()) return;
    mImpl->server.stop();
    mImpl->thread.join();
}

}  // namespace tu::devserver
