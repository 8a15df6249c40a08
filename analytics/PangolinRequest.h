#pragma once
// One request on its way to the service, the envelope it travels in, and the queue file's form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pangolin {

struct PangolinRequest {
    std::string url;   // the endpoint path, e.g. "/v2/event"; the host is a setting of the run
    std::string data;  // JSON text of the report record
    std::int32_t tryCount = 0;
    std::int64_t lastTryTS = 0;  // ms since 1970 of the last attempt
    // The client's own handle on the request in its queue file ("id" there; 0 before it has one).
    // Not part of the request's JSON text: the service and the transport never see it.
    std::uint64_t id = 0;
    std::uint32_t queuedBytes = 0;  // what the queue's byte cap counted for it (in memory only)

    std::string ToJsonText() const;
    // Empty (and `error` filled) unless the text is an object with a path url and a string data.
    static std::optional<PangolinRequest> FromJsonText(std::string_view text, std::string* error = nullptr);
};

// What is actually posted: the record's text and the session it was sent in.
struct PangolinData {
    std::string data;
    std::int64_t current_session_id = 0;

    std::string ToJsonText() const;
    static std::optional<PangolinData> FromJsonText(std::string_view text);
};

// The queue file: every request not yet known to be delivered.
struct QueueData {
    std::vector<PangolinRequest> queue;

    std::string ToJsonText() const;
    // Unreadable text gives nothing; unreadable entries of a readable file are skipped and counted.
    static std::optional<QueueData> FromJsonText(std::string_view text, std::string* error = nullptr,
                                                 size_t* skipped = nullptr);
};

}  // namespace pangolin
