/*
 * Keeps one tracking answer per profile and hands it to whoever asks. Open loads the stored
 * status; while it is undecided, requests queue in mWaiting, and a non-empty queue is what counts
 * as the dialog being up. Answer decides the status, stores it when a profile is open, then tells
 * the listeners and after them the queued requests.
 */
#include "platform/tracking/TrackingAuthorization.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "platform/fs/Files.h"
#include "platform/log/Log.h"

namespace tu::tracking {

namespace {

constexpr size_t kMaxFileBytes = 4096;

// Compares with the names ToString gives, so reading and writing share one spelling. `out` is left
// alone when nothing matches.
bool Parse(const std::string& name, TrackingStatus& out) {
    for (TrackingStatus s : {TrackingStatus::NotDetermined, TrackingStatus::Restricted,
                             TrackingStatus::Denied, TrackingStatus::Authorized})
        if (name == ToString(s)) {
            out = s;
            return true;
        }
    return false;
}

}  // namespace

const char* ToString(TrackingStatus status) {
    switch (status) {
        case TrackingStatus::NotDetermined:
            return "NotDetermined";
        case TrackingStatus::Restricted:
            return "Restricted";
        case TrackingStatus::Denied:
            return "Denied";
        case TrackingStatus::Authorized:
            return "Authorized";
    }
    return "NotDetermined";
}

TrackingAuthorization& TrackingAuthorization::Main() {
    static TrackingAuthorization main;
    return main;
}

void TrackingAuthorization::Open(const std::filesystem::path& profileDir) {
    mDir = profileDir;
    mStatus = TrackingStatus::NotDetermined;
    // Requests still queued are dropped without a call. Listeners stay registered here; only Close
    // removes them.
    mWaiting.clear();
    const std::filesystem::path file = StatusFile();
    files::ReadResult read = files::ReadCapped(file, kMaxFileBytes);
    if (read.status == files::ReadStatus::Missing) return;
    if (!read) {
        Log::Error("Tracking: cannot read ", file.string(), " (", read.error,
                   "); the player will be asked again");
        return;
    }
    // With exceptions turned off, malformed text gives a discarded value, which fails the
    // is_object test below and ends up set aside.
    nlohmann::json j = nlohmann::json::parse(read.text, nullptr, false);
    TrackingStatus status{};
    if (j.is_object() && j.contains("status") && j["status"].is_string() &&
        Parse(j["status"].get<std::string>(), status)) {
        mStatus = status;
        return;
    }
    std::filesystem::path aside = files::SetAside(file);
    Log::Error("Tracking: ", file.string(), " holds no known answer; set aside as ", aside.string(),
               ", the player will be asked again");
}

void TrackingAuthorization::Close() {
    mDir.clear();
    mWaiting.clear();
    mListeners.clear();
    mStatus = TrackingStatus::NotDetermined;
}

void TrackingAuthorization::RequestAuthorization(Callback done) {
    if (mStatus != TrackingStatus::NotDetermined) {
        if (done) done(mStatus);
        return;
    }
    // Without a done callback the request still shows the dialog; an empty one keeps the queue simple.
    mWaiting.push_back(done ? std::move(done) : Callback([](TrackingStatus) {}));
}

void TrackingAuthorization::Answer(bool allow) {
    if (mWaiting.empty()) {
        Log::Warning("Tracking: an answer while no dialog is up; ignored");
        return;
    }
    mStatus = allow ? TrackingStatus::Authorized : TrackingStatus::Denied;
    if (open()) {
        nlohmann::json j = {{"status", ToString(mStatus)}};
        std::string error;
        // A failed write is only logged: the answer still holds for this run, and the callbacks
        // still get it.
        if (!files::WriteAtomic(StatusFile(), j.dump(), &error))
            Log::Error("Tracking: cannot keep the answer in ", StatusFile().string(), ": ", error);
    }
    Log::Info("Tracking: the player answered ", ToString(mStatus));
    // Callbacks may ask again; they get the answer at once, since the status is decided now.
    std::vector<Callback> waiting = std::move(mWaiting);
    // A moved-from vector has no promised content; clearing it makes Prompting() false before any
    // callback runs.
    mWaiting.clear();
    // Iterates over a copy, because a listener may add another and reallocate mListeners. The new
    // one first hears the next change.
    for (const Callback& l : std::vector<Callback>(mListeners)) l(mStatus);
    for (const Callback& w : waiting) w(mStatus);
}

void TrackingAuthorization::AddListener(Callback listener) {
    if (listener) mListeners.push_back(std::move(listener));
}

}  // namespace tu::tracking
