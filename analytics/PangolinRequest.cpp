/*
 * Turns requests, the posted envelope and the queue file into JSON text and back. Writing goes
 * through the file-local ToJson, and reading through FromJson, which checks one request and is
 * shared by the single-request and whole-queue readers. Failure is an empty optional, with a
 * reason where the caller gave a place for it.
 */
#include "analytics/PangolinRequest.h"

#include "analytics/JsonText.h"

namespace pangolin {
namespace {

using json::Json;

Json ToJson(const PangolinRequest& r) {
    Json j = Json::object();
    j["url"] = r.url;
    j["data"] = r.data;
    j["tryCount"] = r.tryCount;
    j["lastTryTS"] = r.lastTryTS;
    return j;
}

std::optional<PangolinRequest> FromJson(const Json& j, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!j.is_object()) return fail("not an object");
    PangolinRequest r;
    r.url = json::String(j, "url");
    // The empty test must come first, since front() on an empty string is undefined.
    if (r.url.empty() || r.url.front() != '/') return fail("url is not an endpoint path");
    auto data = j.find("data");
    if (data == j.end() || !data->is_string()) return fail("data is not text");
    r.data = data->get<std::string>();
    r.tryCount = json::Num<std::int32_t>(j, "tryCount", 0);
    r.lastTryTS = json::Num<std::int64_t>(j, "lastTryTS", 0);
    // A negative or textual id is not taken and leaves 0, the mark for no id yet.
    if (auto id = j.find("id"); id != j.end() && id->is_number_unsigned()) r.id = id->get<std::uint64_t>();
    return r;
}

}  // namespace

std::string PangolinRequest::ToJsonText() const {
    return json::Dump(ToJson(*this));
}

std::optional<PangolinRequest> PangolinRequest::FromJsonText(std::string_view text, std::string* error) {
    Json j = json::Parse(text);
    if (j.is_discarded()) {
        if (error) *error = "not JSON";
        return std::nullopt;
    }
    return FromJson(j, error);
}

// The record goes in as a string, not as nested JSON, so a record {"a":1} travels as "{\"a\":1}"
// and the receiver parses twice.
std::string PangolinData::ToJsonText() const {
    Json j = Json::object();
    j["data"] = data;
    j["current_session_id"] = current_session_id;
    return json::Dump(j);
}

std::optional<PangolinData> PangolinData::FromJsonText(std::string_view text) {
    Json j = json::Parse(text);
    if (!j.is_object()) return std::nullopt;
    auto d = j.find("data");
    if (d == j.end() || !d->is_string()) return std::nullopt;
    return PangolinData{d->get<std::string>(), json::Num<std::int64_t>(j, "current_session_id", 0)};
}

// Entries carry no id here, so a file written this way reads back with id 0 throughout.
std::string QueueData::ToJsonText() const {
    Json list = Json::array();
    for (const auto& r : queue) list.push_back(ToJson(r));
    Json j = Json::object();
    j["queue"] = std::move(list);
    return json::Dump(j);
}

std::optional<QueueData> QueueData::FromJsonText(std::string_view text, std::string* error, size_t* skipped) {
    Json j = json::Parse(text);
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::nullopt;
    };
    if (j.is_discarded()) return fail("not JSON (truncated or damaged)");
    if (!j.is_object()) return fail("not a JSON object");
    auto list = j.find("queue");
    if (list == j.end() || !list->is_array()) return fail("has no queue list");
    QueueData q;
    size_t bad = 0;
    for (const auto& e : *list) {
        // One bad entry does not cost the rest: of three entries where one has the url "event"
        // without its slash, two are kept and the count is 1.
        if (auto r = FromJson(e, nullptr))
            q.queue.push_back(std::move(*r));
        else
            ++bad;
    }
    if (skipped) *skipped = bad;
    return q;
}

}  // namespace pangolin
