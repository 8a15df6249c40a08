#pragma once
// A development stand-in for the maker's analytics service. It answers the open request from a
// remote-configuration file (re-read on every open, so edits apply on the next game start), checks
// every request's signature, stores each request it receives as one JSON line, and answers "/v2/time"
// with a date header: the machine's clock, or a date set for a test (the daily calendar counts days
// by it), or on purpose no date, a malformed one or an error.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tu::devserver {

// What "/v2/time" answers.
enum class TimeFault { None, NoDate, Malformed, Error };

struct DevServerOptions {
    std::string bindAddress = "127.0.0.1";
    int port = 8080;                    // 0 picks a free port
    std::filesystem::path configFile;   // {"tag": ..., "data": {"keys": [...], "values": [...]}}
    std::filesystem::path reportsFile;  // JSON lines; empty keeps nothing on disk
    std::string gameId;
    std::string gameSecret;  // never printed
    bool consentRequired = false;
    std::string minAppVersion;
    bool monitoringEnabled = false;
    bool adCallbackLogs = false;
    float focusInterval = 30;
    // Unix seconds the time service reports instead of the machine's clock; unset: the clock.
    std::optional<std::int64_t> fixedTime;
    TimeFault timeFault = TimeFault::None;
};

// "YYYY-MM-DD" (noon UTC, so every time zone within 12 hours reads the same date) or
// "YYYY-MM-DDTHH:MM:SS" (UTC) as unix seconds; unset when malformed.
std::optional<std::int64_t> ParseServedDate(const std::string& text);
// "no-date", "malformed", "error" or "none"; unset for anything else.
std::optional<TimeFault> ParseTimeFault(const std::string& text);

struct DevServerCounts {
    std::uint64_t reports = 0;  // accepted, all endpoints but open
    std::uint64_t opens = 0;
    std::uint64_t rejected = 0;  // bad signature or game id
    std::uint64_t timeRequests = 0;
    std::map<std::string, std::uint64_t> byPath;
};

class DevServer {
public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds and serves on a background thread. False (with `error`) when the port cannot be taken.
    bool Start(std::string* error = nullptr);
    void Stop();
    int Port() const { return mPort; }
    std::string Url() const;

    DevServerCounts Counts() const;
    // What "/v2/time" answers from now on (any thread): a fixed instant (unset: the machine's clock)
    // and a fault.
    void SetTime(std::optional<std::int64_t> unixSeconds, TimeFault fault = TimeFault::None);
    // Changes every time the counts do (for a live display).
    std::uint64_t Generation() const { return mGeneration; }

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    DevServerOptions mOptions;
    int mPort = 0;
    std::atomic<std::uint64_t> mGeneration{0};
};

// Formats an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT").
std::string HttpDate(std::int64_t unixSeconds);

}  // namespace tu::devserver
