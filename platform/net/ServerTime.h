#pragma once
// The maker's time service: one GET of "/v2/time" whose "date" response header is the current date.
// The daily calendar trusts it rather than the device clock, which players can turn back.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/HttpClient.h"

namespace tu::net {

inline constexpr const char* kTimePath = "/v2/time";

struct ServerTimeResult {
    std::optional<std::int64_t> unixSeconds;  // empty when the request or the header failed
    std::string error;                        // why, for the caller's log line
};

// GET timeHost + "/v2/time"; `done` runs on the main thread from HttpClient::Deliver().
// An empty host fails at the next Deliver() without touching the network.
void FetchServerTime(HttpClient& http, const std::string& timeHost,
                     std::function<void(const ServerTimeResult&)> done);

// Parses an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", also the obsolete RFC 850 and asctime forms)
// into seconds since 1970 UTC. Independent of the process locale.
std::optional<std::int64_t> ParseHttpDate(std::string_view text);

}  // namespace tu::net
