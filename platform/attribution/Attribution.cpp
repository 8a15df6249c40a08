/*
 * Keeps one identifier per profile directory and appends events, link requests and ad revenue to a
 * record file there. Each Track method builds its own JSON fields and hands them to Record, which
 * adds the kind, identifier and time. Open has to come first: before it, and after Close, Record
 * logs a warning and drops the entry.
 */
#include "platform/attribution/Attribution.h"

#include <ctime>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/attribution/JsonLines.h"
#include "platform/fs/Files.h"
#include "platform/log/Log.h"

namespace tu::attribution {
namespace {

constexpr const char* kIdFile = "attribution_id";

std::string NewId() {
    std::random_device rd;
    std::uniform_int_distribution<int> hex(0, 15);
    std::string id;
    for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[hex(rd)];
    return id;
}

bool ValidId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

Attribution& Attribution::Main() {
    static Attribution a;
    return a;
}

void Attribution::Open(const std::filesystem::path& profileDir) {
    mDir = profileDir;
    const auto file = profileDir / kIdFile;
    std::string id;
    if (auto text = files::Read(file, 1 << 20)) {
        // The file is written with a trailing newline, so 33 characters come back and must be
        // trimmed to 32 before ValidId sees them.
        id = *text;
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
        if (!ValidId(id)) {
            Log::Warning("Attribution: ", file.string(), " holds no valid identifier; a new one is made");
            files::SetAside(file);
            id.clear();
        }
    }
    // Reached with no file, an empty one or a rejected one. If the write fails, the new identifier
    // still serves until Close.
    if (id.empty()) {
        id = NewId();
        std::string error;
        if (!files::WriteAtomic(file, id + "\n", &error))
            Log::Error("Attribution: cannot keep the identifier: ", error);
    }
    mDeviceId = id;
}

void Attribution::Close() {
    mDir.clear();
    mDeviceId.clear();
}

void Attribution::TrackEvent(const std::string& eventToken) {
    nlohmann::json j = {{"event_token", eventToken}};
    Record("event", &j);
}

void Attribution::TrackLink(const std::string& kind, const std::string& link) {
    nlohmann::json j = {{"link", link}};
    Record(kind.c_str(), &j);
}

void Attribution::TrackAdRevenue(const AdRevenue& r) {
    // Starts as an object so that no parameters give {} rather than null; a repeated key keeps its
    // last value.
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [k, v] : r.callbackParameters) params[k] = v;
    nlohmann::json j = {{"source", r.source},           {"revenue", r.revenue}, {"currency", r.currency},
                        {"network", r.network},         {"ad_unit", r.adUnit},  {"placement", r.placement},
                        {"callback_parameters", params}};
    Record("ad_revenue", &j);
}

void Attribution::Record(const char* kind, const void* payload) {
    if (!open()) {
        Log::Warning("Attribution: not opened; ", kind, " dropped");
        return;
    }
    // `payload` must point to a nlohmann::json, a type the header does not mention. The stamps go
    // on a copy and replace payload fields of the same name.
    nlohmann::json j = *static_cast<const nlohmann::json*>(payload);
    j["kind"] = kind;
    j["adid"] = mDeviceId;
    j["time"] = std::time(nullptr);
    sdk::AppendJsonLine(RecordsFile(), j);
}

}  // namespace tu::attribution
