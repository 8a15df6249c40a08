#include "analytics/PangolinCore.h"

#include <cmath>
#include <ctime>
#include <mutex>
#include <random>
#include <type_traits>

#include "analytics/AdConfig.h"
#include "analytics/JsonText.h"
#include "analytics/RemoteConfig.h"
#include "analytics/Signature.h"
#include "analytics/Versions.h"
#include "platform/fs/Files.h"
#include "platform/log/Log.h"
#include "platform/net/HttpClient.h"

namespace pangolin {
namespace {

PangolinCore* gInstance = nullptr;

template <class... Args>
void Debug(const Args&... a) {
    if (PangolinCore::debugLog) tu::Log::Debug(a...);
}
template <class... Args>
void Info(const Args&... a) {
    if (PangolinCore::debugLog) tu::Log::Info(a...);
}
template <class... Args>
void Warning(const Args&... a) {
    if (PangolinCore::debugLog) tu::Log::Warning(a...);
}
template <class... Args>
void Error(const Args&... a) {
    if (PangolinCore::debugLog) tu::Log::Error(a...);
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A user id is an opaque token from the service; anything else in that file is damage.
bool PlausibleUserId(const std::string& id) {
    if (id.size() > 256) return false;
    for (unsigned char c : id)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

bool PangolinCore::debugLog = true;

// One queued report. The record is turned into JSON text only when it is first needed (sent, written
// to the queue file by the journal's worker, or read out), so queuing stays cheap on the main thread;
// the text then replaces the record, which is freed. Whichever thread needs the text first makes it,
// once; from then on it never changes.
struct PangolinCore::Report : QueuedText {
    const char* url = "";
    std::uint64_t id = 0;
    std::uint32_t queuedBytes = 0;  // what the queue's byte cap counts for it
    mutable std::once_flag once;
    mutable std::unique_ptr<ReportRecord> record;
    mutable std::string data;

    const char* Url() const override { return url; }
    const std::string& Data() const override {
        std::call_once(once, [this] {
            data = ToJsonText(*record);
            record.reset();
        });
        return data;
    }
};

namespace {

// The queue's byte cap is checked when a report is handed to the queue file, before its text may
// exist: the record's fixed part is about a kilobyte, plus its free texts.
std::uint32_t EstimateBytes(const ReportRecord& record) {
    return std::visit(
        [](const auto& r) -> std::uint32_t {
            using T = std::decay_t<decltype(r)>;
            size_t n = 1100 + r.mirror_data.size();
            if constexpr (std::is_same_v<T, EventData>) n += r.custom_data.size();
            if constexpr (std::is_same_v<T, AdRevenueRequest>) n += r.mediationRevenueData.size();
            return std::uint32_t(std::min<size_t>(n, UINT32_MAX));
        },
        record);
}

std::uint64_t RandomIdBase() {
    // Ids only have to differ from those of earlier runs still in the queue file; a random start
    // makes a clash as likely as guessing 48 random bits, whatever the clock did meanwhile.
    std::random_device rd;
    std::uint64_t r = (std::uint64_t(rd()) << 32) ^ rd();
    return (r & ((std::uint64_t(1) << 48) - 1)) << 12 | 1;
}

}  // namespace

PangolinCore::PangolinCore(PangolinCoreSettings settings, const PangolinClock& clock,
                           tu::net::HttpClient& http)
    : mSettings(std::move(settings)),
      mClock(clock),
      mHttp(http),
      mAlive(std::make_shared<PangolinCore*>(this)) {
    if (gInstance)
        Warning("[Pangolin SDK] A second PangolinCore was created; the newest one takes the reports");
    gInstance = this;
    mCreateDate = mClock.UnixTimeMs();
    mBuildNumber = mSettings.device.buildNumber;
    mIdfv = mSettings.device.idfv;
    mIdfa = mSettings.device.idfa;
    mTimezone = TimezoneOffset();
    mNextId = RandomIdBase();
    // Until Init starts the first session, records carry the client's start as their session, so no
    // record ever has session 0 (session_id with order must identify a report, across runs too).
    mCurrentSession.start_time = mCreateDate;
    mCurrentSession.session_id = mCreateDate;
    // The queue file is read back by the journal's worker: start-up does not wait for it, and what it
    // holds joins the failed list as soon as it is read (RebuildQueue, from Update).
    QueueJournal::Options jo;
    jo.intervalSeconds = mSettings.journalIntervalSeconds;
    jo.maxFileBytes = kMaxQueueFileBytes;
    jo.maxRequests = mSettings.maxQueuedReports;
    jo.maxBytes = mSettings.maxQueuedBytes;
    mDisk = std::make_unique<QueueJournal>(File(kQueueFile), jo);
    mProcessQueues = true;
}

PangolinCore::~PangolinCore() {
    HandOver();
    mDisk.reset();  // writes what was handed over, then stops its worker
    *mAlive = nullptr;
    if (gInstance == this) gInstance = nullptr;
}

PangolinCore* PangolinCore::Instance() {
    return gInstance;
}

// ---------------------------------------------------------------------------------------------------
// Records

void PangolinCore::FillBaseData(BaseData& b) {
    const DeviceInfo& d = mSettings.device;
    b.idfa = mIdfa;
    b.idfv = mIdfv;
    b.bundle = d.bundle;
    b.lang = d.lang;
    b.app_version = d.appVersion;
    b.build_number = mBuildNumber;
    b.os_version = d.osVersion;
    b.sdk_version = kSdkVersion;
    b.ad_sdk_version = d.adSdkVersion;
    b.device_model = d.deviceModel;
    b.user_tag = RemoteConfig::GetInstance().userTag;
    b.create_date = mCreateDate;
    b.session_id = mCurrentSession.start_time;
    b.real_session_id = mRealSessionId;
    b.real_time_since_start_up = float(mClock.RealTime());
    b.timezone_offset = mTimezone;
    b.user_id = mUserId;
    b.consent_status = mConsentStatus;
    b.order = mEventOrder++;
    b.mirror_data = mMirrorText;
    b.attributionId = mAttributionId;
}

void PangolinCore::RefreshBaseData(BaseData& b) const {
    b.lang = mSettings.device.lang;
    b.user_tag = RemoteConfig::GetInstance().userTag;
    b.real_time_since_start_up = float(mClock.RealTime());
    b.consent_status = mConsentStatus;
}

template <class Record>
Record PangolinCore::Filled() {
    Record r;
    FillBaseData(r);
    return r;
}

std::string PangolinCore::TimezoneOffset() const {
    // As "hh:mm:ss", negative west of UTC, the way the service has always received it.
    std::time_t now = std::time_t(mClock.UnixTimeMs() / 1000);
    std::tm local{};
    if (!::localtime_r(&now, &local)) return "00:00:00";
    long off = local.tm_gmtoff;
    char buf[64];
    long a = off < 0 ? -off : off;
    std::snprintf(buf, sizeof buf, "%s%02ld:%02ld:%02ld", off < 0 ? "-" : "", a / 3600, (a / 60) % 60,
                  a % 60);
    return buf;
}

void PangolinCore::Queue(const char* url, ReportRecord record) {
    auto report = std::make_shared<Report>();
    report->url = url;
    report->id = mNextId++;
    report->record = std::make_unique<ReportRecord>(std::move(record));
    mQueue.push_back(report);
    mToDisk.push_back(report);
    if (mSettings.keepJournal) mReadOut.push_back(std::move(report));
    ++mStats.queued;
}

// The hot path builds its record in place: a record is some fifty strings, and moving it through
// temporaries cost more than everything else a report does on the main thread.
template <class Record>
Record& PangolinCore::NewReport(const char* url) {
    auto report = std::make_shared<Report>();
    report->url = url;
    report->id = mNextId++;
    report->record = std::make_unique<ReportRecord>(std::in_place_type<Record>);
    Record& record = std::get<Record>(*report->record);
    FillBaseData(record);
    mQueue.push_back(report);
    // Handed to the queue file at the end of the frame, once the caller has filled the record.
    mToDisk.push_back(report);
    if (mSettings.keepJournal) mReadOut.push_back(std::move(report));
    ++mStats.queued;
    return record;
}

void PangolinCore::CustomEvent(const std::string& type, std::int32_t level, const Params* param) {
    EventData& e = NewReport<EventData>(kEventPath);
    e.type = type;
    e.level = level;
    if (param) {
        e.custom_data = param->customData;
        for (size_t i = 0; i < param->stringVals.size() && i < 4; ++i) {
            e.key_string[i] = param->stringVals[i].first;
            e.value_string[i] = param->stringVals[i].second;
        }
        for (size_t i = 0; i < param->intVals.size() && i < 4; ++i) {
            e.key_int[i] = param->intVals[i].first;
            e.value_int[i] = param->intVals[i].second;
        }
        for (size_t i = 0; i < param->doubleVals.size() && i < 4; ++i) {
            e.key_double[i] = param->doubleVals[i].first;
            e.value_double[i] = param->doubleVals[i].second;
        }
    }
}

void PangolinCore::Transaction(const std::string& type, std::int32_t level, std::int64_t amount,
                               std::int64_t finalAmount, const std::string& source) {
    TransactionData& t = NewReport<TransactionData>(kTransactionPath);
    t.type = type;
    t.amount = amount;
    t.final_amount = finalAmount;
    t.source = source;
    t.level = level;
}

void PangolinCore::AdRevenueEvent(const std::string& json) {
    AdRevenueRequest& a = NewReport<AdRevenueRequest>(kAdRevenuePath);
    a.mediationRevenueData = json;
}

void PangolinCore::OnLowMemory() {
    if (!mOpenResponse.internal_config.low_memory_logging_enabled) return;
    CustomEvent("Application_low_memory", mCurrentLevel, nullptr);
}

void PangolinCore::ReportLastCrash(const std::string& time, const std::string& text) {
    if (!mOpenResponse.internal_config.crash_log_enabled) return;
    Params p = Params::New().Set("time", time).Set("text", text);
    CustomEvent("Application_last_crash_log", mCurrentLevel, &p);
}

std::vector<QueuedReport> PangolinCore::QueuedSince(size_t since) const {
    std::vector<QueuedReport> out;
    for (size_t i = since; i < mReadOut.size(); ++i) out.push_back({mReadOut[i]->url, mReadOut[i]->Data()});
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Delivery

void PangolinCore::ProcessQueues(bool force) {
    if (!force && !(mProcessQueues && mSdkIsReady)) return;
    HandOver();
    if (mCredentialsRefused) return;  // every request would be refused the same way
    // Offline: nothing would arrive, and failures beyond the failed list's cap would be lost. Reports
    // wait in the queue (and the queue file) for a run that has a host.
    if (mSettings.host.empty()) return;
    int budget = force ? -1 : mSettings.maxSendsPerFrame;
    std::int64_t now = mClock.UnixTimeMs();
    while (mFailedQueue.size() < MAX_FAILED_COUNT && !mParked.empty()) {
        mFailedQueue.push_back(std::move(mParked.front()));
        mParked.pop_front();
    }
    for (size_t i = mFailedQueue.size(); i-- > 0 && budget != 0;) {
        const PangolinRequest& r = mFailedQueue[i];
        std::int64_t pauseMs = std::int64_t(1000) << (r.tryCount % 6);
        // A last try "in the future" means the wall clock was set back (or the request came from a
        // run with another clock); waiting for the clock to catch up could hold it for days.
        std::int64_t since = now - r.lastTryTS;
        if (since > pauseMs || since < 0) {
            PangolinRequest due = std::move(mFailedQueue[i]);
            mFailedQueue.erase(mFailedQueue.begin() + std::ptrdiff_t(i));
            Post(std::move(due));
            if (budget > 0) --budget;
        }
    }
    while (!mQueue.empty() && budget != 0) {
        std::shared_ptr<Report> report = std::move(mQueue.front());
        mQueue.pop_front();
        PangolinRequest r{report->url, report->Data(), 0, 0};
        r.id = report->id;
        r.queuedBytes = report->queuedBytes;
        Post(std::move(r));
        if (budget > 0) --budget;
    }
}

void PangolinCore::Post(PangolinRequest request) {
    std::int64_t now = mClock.UnixTimeMs();
    if (debugLog && tu::Log::GetLevel() <= tu::LogLevel::Debug)
        Debug(request.tryCount, " - ", now - request.lastTryTS, " -> ", request.url, " : ",
              request.data.size(), " bytes: ", tu::LogPrefix(request.data));
    if (request.tryCount > 0) ++mStats.retried;
    request.tryCount += 1;
    request.lastTryTS = now;
    std::string body = PangolinData{request.data, mCurrentSession.start_time}.ToJsonText();
    std::string auth = SignBody(body, mSettings.gameSecret);
    std::uint64_t id = mNextPostId++;
    std::string url = mSettings.host + request.url;
    mInFlight.emplace(id, std::move(request));
    ++mStats.sent;
    std::weak_ptr<PangolinCore*> alive = mAlive;
    mHttp.Post(std::move(url), std::move(body), "application/json",
               {{"Authorization", std::move(auth)}, {"GameID", mSettings.gameId}},
               [alive, id](const tu::net::HttpResponse& r) {
                   auto self = alive.lock();
                   if (self && *self) (*self)->OnPostDone(id, r);
               });
}

void PangolinCore::OnPostDone(std::uint64_t id, const tu::net::HttpResponse& r) {
    auto it = mInFlight.find(id);
    if (it == mInFlight.end()) return;
    PangolinRequest request = std::move(it->second);
    mInFlight.erase(it);
    if (r.status == 401 || r.status == 403) {
        // The service refuses who we are, not what we sent: every report would get the same answer.
        // Keep them all and stop sending until the credentials change (or the next start).
        ++mStats.refused;
        RefuseCredentials(r.status);
        Keep(std::move(request));
        return;
    }
    switch (r.outcome) {
        case tu::net::HttpOutcome::Ok:
            ++mStats.delivered;
            Leave(request);
            return;
        case tu::net::HttpOutcome::Drop:
            // The service will never take this one as it is; retrying would only block the list.
            ++mStats.rejected;
            Error("[Pangolin SDK] Request dropped: ", request.url, " answered ", r.status,
                  " and will not be sent again: ", request.data);
            Leave(request);
            return;
        case tu::net::HttpOutcome::Retry: {
            Debug("[Pangolin SDK] Request failed (",
                  r.status ? "status " + std::to_string(r.status) : r.error, ") -> ", request.url);
            // As the transport's failure callback would, without the trip through JSON (which would
            // lose the request's place in the queue file).
            ++mStats.failed;
            request.lastTryTS = mClock.UnixTimeMs();
            if (mFailedQueue.size() >= MAX_FAILED_COUNT) Info("Failed Queue size -> ", mFailedQueue.size());
            Keep(std::move(request));
            return;
        }
    }
}

void PangolinCore::FailedRequest(const std::string& reqJson) {
    std::string why;
    auto request = PangolinRequest::FromJsonText(reqJson, &why);
    if (!request) {
        Error("[Pangolin SDK] FailedRequest got an unreadable request (", why, "); ignored");
        return;
    }
    ++mStats.failed;
    request->lastTryTS = mClock.UnixTimeMs();
    if (auto envelope = PangolinData::FromJsonText(request->data)) request->data = std::move(envelope->data);
    // A request from outside the client's own queue: it joins the queue (and its file) as a new one.
    request->id = mNextId++;
    request->queuedBytes =
        std::uint32_t(std::min<size_t>(request->url.size() + request->data.size(), UINT32_MAX));
    mDisk->Add(*request);
    ++mHeldCount;
    mHeldBytes += request->queuedBytes;
    if (mFailedQueue.size() >= MAX_FAILED_COUNT) Info("Failed Queue size -> ", mFailedQueue.size());
    Keep(std::move(*request));
    EnforceCap();
}

void PangolinCore::Keep(PangolinRequest request) {
    if (mFailedQueue.size() < MAX_FAILED_COUNT) {
        mFailedQueue.push_back(std::move(request));
        return;
    }
    // The retry list stays bounded, but a report is not thrown away for it: it waits behind the list
    // (and in the queue file) and moves up as retries succeed.
    ++mStats.parked;
    mParked.push_back(std::move(request));
}

void PangolinCore::RefuseCredentials(int status) {
    if (mCredentialsRefused) return;  // one line, however many answers say so
    mCredentialsRefused = true;
    // Names the settings to check; never their values.
    Error("[Pangolin SDK] The analytics service refused the game's credentials (HTTP ", status,
          "): check the settings game_id and game_secret (TWISTUP_GAME_ID, TWISTUP_GAME_SECRET). "
          "Reports are kept and sending stops until the next start or a change of those settings");
}

void PangolinCore::SetCredentials(std::string gameId, std::string gameSecret) {
    bool changed = gameId != mSettings.gameId || gameSecret != mSettings.gameSecret;
    mSettings.gameId = std::move(gameId);
    mSettings.gameSecret = std::move(gameSecret);
    if (changed && mCredentialsRefused) {
        mCredentialsRefused = false;
        Info("[Pangolin SDK] Credentials changed; sending again");
    }
}

void PangolinCore::SaveQueues() {
    // The queue file is always current within the journal's interval; this makes it current now.
    HandOver();
    if (!mDisk->Flush(kSaveWaitSeconds))
        Error("[Pangolin SDK] The queue file could not be brought up to date within ", kSaveWaitSeconds,
              " s; what is missing is in memory and follows as soon as the disk takes it");
    LogDiskProblems();
}

void PangolinCore::HandOver() {
    if (mToDisk.empty()) return;
    for (auto& report : mToDisk) {
        // Counted once its record is complete; the text itself is made by the worker (or the sender).
        report->queuedBytes = report->record
                                  ? EstimateBytes(*report->record)
                                  : std::uint32_t(std::min<size_t>(report->data.size(), UINT32_MAX));
        ++mHeldCount;
        mHeldBytes += report->queuedBytes;
        mDisk->Add(report->id, report);
    }
    mToDisk.clear();
    EnforceCap();
}

void PangolinCore::Leave(const PangolinRequest& request) {
    if (request.id) mDisk->Remove(request.id);
    if (mHeldCount) --mHeldCount;
    mHeldBytes -= std::min<size_t>(mHeldBytes, request.queuedBytes);
}

// The offline queue is bounded: past the cap the oldest requests go first (the retry list's oldest, the
// ones waiting behind it, then the oldest new ones), counted, and reported once in a while.
void PangolinCore::EnforceCap() {
    auto over = [&] {
        return mHeldCount > mSettings.maxQueuedReports || mHeldBytes > mSettings.maxQueuedBytes;
    };
    if (!over()) return;
    HandOver();
    while (over()) {
        PangolinRequest gone;
        if (!mFailedQueue.empty()) {
            gone = std::move(mFailedQueue.front());
            mFailedQueue.erase(mFailedQueue.begin());
        } else if (!mParked.empty()) {
            gone = std::move(mParked.front());
            mParked.pop_front();
        } else if (!mQueue.empty()) {
            gone.id = mQueue.front()->id;
            gone.queuedBytes = mQueue.front()->queuedBytes;
            mQueue.pop_front();
        } else {
            break;  // only requests in flight are left; their answers decide
        }
        ++mStats.dropped;
        ++mDroppedUnreported;
        mDroppedBytesUnreported += gone.queuedBytes;
        Leave(gone);
    }
}

void PangolinCore::ReportDrops() {
    if (!mDroppedUnreported) return;
    if (mHadDropReport && mClock.RealTime() - mLastDropReport < kDropReportSeconds) return;
    mHadDropReport = true;
    mLastDropReport = mClock.RealTime();
    Warning("[Pangolin SDK] The offline queue is full; ", mDroppedUnreported, " oldest reports were dropped");
    Params p = Params::New()
                   .Set("dropped", std::int32_t(std::min<std::uint64_t>(mDroppedUnreported, INT32_MAX)))
                   .Set("dropped_kb",
                        std::int32_t(std::min<std::uint64_t>(mDroppedBytesUnreported / 1024, INT32_MAX)));
    mDroppedUnreported = 0;
    mDroppedBytesUnreported = 0;
    CustomEvent("queue_dropped", -1, &p);
}

void PangolinCore::LogDiskProblems() {
    for (const std::string& line : mDisk->TakeProblems()) Error(line);
}

void PangolinCore::RebuildQueue() {
    if (mRestored) return;
    auto loaded = mDisk->TakeLoaded();
    if (!loaded) return;
    mRestored = true;
    LogDiskProblems();
    mStats.dropped += loaded->dropped;
    mDroppedUnreported += loaded->dropped;
    mDroppedBytesUnreported += loaded->droppedBytes;
    if (loaded->requests.empty()) return;
    if (debugLog && tu::Log::GetLevel() <= tu::LogLevel::Debug)
        Debug("QUEUE <- ", loaded->requests.size(), " requests");
    // Every saved request is retried one second after it is read back, whatever its former try count.
    // They are older than anything this run made, so they go first.
    const std::int64_t now = mClock.UnixTimeMs();
    std::vector<PangolinRequest> mine = std::move(mFailedQueue);
    std::deque<PangolinRequest> parked = std::move(mParked);
    mFailedQueue.clear();
    mParked.clear();
    auto keep = [&](PangolinRequest&& r) {
        if (mFailedQueue.size() < MAX_FAILED_COUNT)
            mFailedQueue.push_back(std::move(r));
        else
            mParked.push_back(std::move(r));
    };
    for (auto& r : loaded->requests) {
        r.tryCount = 0;
        r.lastTryTS = now;
        r.queuedBytes = std::uint32_t(std::min<size_t>(r.url.size() + r.data.size(), UINT32_MAX));
        ++mHeldCount;
        mHeldBytes += r.queuedBytes;
        keep(std::move(r));
    }
    for (auto& r : mine) keep(std::move(r));
    for (auto& r : parked) mParked.push_back(std::move(r));
    mStats.restored += loaded->requests.size();
    EnforceCap();
}

// ---------------------------------------------------------------------------------------------------
// Sessions and focus

void PangolinCore::StartSession() {
    mCurrentSession = Filled<SessionData>();
    mCurrentSession.start_time = mClock.UnixTimeMs();
    mCurrentSession.session_id = mCurrentSession.start_time;
    mSessionStarted = true;
}

void PangolinCore::OnApplicationFocus(bool focus) {
    if (focus == mFocused) return;  // windows repeat focus events; one change is one change
    mFocused = focus;
    if (focus) {
        mTimezone = TimezoneOffset();
        // Time away is real (unscaled, monotonic) seconds from focus loss to this focus gain: it keeps
        // running while the game is paused or the window is hidden, and a wall-clock change cannot fake it.
        // Decided before the session starts, so the session's own record already belongs to the new
        // real session and takes order 0.
        double away = mClock.RealTime() - mFocusLostTime;
        if (mHadFocusLoss && away > mOpenResponse.internal_config.focus_interval) {
            mRealSessionId = mClock.UnixTimeMs();
            mEventOrder = 0;
        }
        StartSession();
        Info("Focus Gained");
        // The lists never left memory; what a read-back would do to them is to reset the pause.
        for (auto& r : mFailedQueue) r.tryCount = 0;
        for (auto& r : mParked) r.tryCount = 0;
        mProcessQueues = true;
        return;
    }
    mFocusLostTime = mClock.RealTime();
    mHadFocusLoss = true;
    Info("Focus Lost");
    mProcessQueues = false;
    if (mSessionStarted) {
        SessionData ended = mCurrentSession;
        RefreshBaseData(ended);
        ended.end_time = mClock.UnixTimeMs();
        Queue(kSessionPath, std::move(ended));
    }
    MonitoringData m = Filled<MonitoringData>();
    m.fpsLogs = std::move(mFpsLogs);
    m.currentLevelLog = std::move(mLevelLogs);
    m.systemMemory = mSettings.device.systemMemoryMb;
    mFpsLogs.clear();
    mLevelLogs.clear();
    Queue(kMonitoringPath, std::move(m));
    ProcessQueues(true);
    // The queue file is kept current by the journal's worker; on focus loss (the app may be killed in
    // the background at any moment) it writes at once instead of after its interval. No wait here.
    HandOver();
    mDisk->FlushSoon();
}

void PangolinCore::OnApplicationQuit() {
    if (mFocused) OnApplicationFocus(false);
    // Give what is in flight a moment: each answer taken here is one report not sent twice next run.
    if (!mInFlight.empty()) {
        mHttp.WaitIdle(mSettings.quitGraceSeconds);
        mHttp.DeliverAll();
    }
    SaveQueues();
}

// ---------------------------------------------------------------------------------------------------
// Per frame

void PangolinCore::Update() {
    if (mStage == Stage::WaitingOpen &&
        (!mOpenRequestWaiting || mClock.RealTime() - mOpenStartRealTime >= mSettings.openWaitSeconds))
        FinishStartup();
    if (mOpenResponse.internal_config.monitoring_enabled) SampleMonitoring();
    RebuildQueue();
    ProcessQueues(false);
    ReportDrops();
    HandOver();
    LogDiskProblems();
}

void PangolinCore::SampleMonitoring() {
    double dt = mClock.UnscaledDeltaTime();
    mFps = 1.0 / dt;
    if (!std::isfinite(mFps)) return;
    double now = mClock.GameTime();
    if (now <= mNextActionTime) return;
    mNextActionTime += mPeriod;
    // Sampling switched on late (or a long pause) would otherwise add one sample per frame until the
    // schedule caught up; one sample per period is the point.
    if (mNextActionTime < now) mNextActionTime = now + mPeriod;
    mFpsLogs.push_back(float(std::round(mFps * 10.0) / 10.0));
    mLevelLogs.push_back(mCurrentLevel);
}

// ---------------------------------------------------------------------------------------------------
// Start-up and the open request

void PangolinCore::Init(bool isOldUser, bool gdprSupported) {
    if (mStage != Stage::NotStarted) {
        Warning("[Pangolin SDK] Init called twice; the second call is ignored");
        return;
    }
    auto missing = [](const std::string& v, const char* placeholder) {
        std::string t = Trim(v);
        return t.empty() || t == placeholder;
    };
    if (missing(mSettings.gameId, kPlaceholderGameId) ||
        missing(mSettings.gameSecret, kPlaceholderGameSecret))
        Error(
            "[Pangolin SDK]  Game ID and Game Secret are not present, make sure you replace them with yours "
            "using Window -> Pangolin -> Edit Settings");
    mBuildNumber = mSettings.device.buildNumber;
    mGdprSupported = gdprSupported;
    StartOpenRequest(isOldUser);
}

size_t PangolinCore::MaxFileBytes(const char* name) {
    std::string_view n = name;
    if (n == kQueueFile) return kMaxQueueFileBytes;
    if (n == kUserIdFile) return 4 << 10;
    return kMaxAnswerBytes;  // remote configuration and cached open answer: one answer's worth
}

std::optional<std::string> PangolinCore::ReadClientFile(const char* name) const {
    tu::files::ReadResult read = tu::files::ReadCapped(File(name), MaxFileBytes(name));
    if (read) return std::move(read.text);
    // A missing file is the normal first run; anything else is named once and the file left alone.
    if (read.status != tu::files::ReadStatus::Missing)
        Error("[Pangolin SDK] ", File(name).string(), " ", read.error, "; ignored and kept as it is");
    return std::nullopt;
}

void PangolinCore::WriteClientFile(const char* name, const std::string& text) {
    std::string error;
    if (!tu::files::WriteAtomic(File(name), text, &error))
        Error("[Pangolin SDK] Cannot write ", name, ": ", error);
}

void PangolinCore::SetAside(const char* name, const std::string& why) {
    std::filesystem::path aside = tu::files::SetAside(File(name));
    Error("[Pangolin SDK] ", why, "; ignored", aside.empty() ? std::string() : ", kept as " + aside.string());
}

void PangolinCore::StartOpenRequest(bool isOldUser) {
    std::error_code ec;
    if (std::filesystem::exists(File(kOldDataFile), ec)) isOldUser = true;

    std::string configText;
    if (auto text = ReadClientFile(kRemoteConfigFile)) {
        Info("Remote Config From File --> ", *text);
        if (RemoteConfig::GetInstance().Init(*text))
            configText = *text;
        else
            SetAside(kRemoteConfigFile, "remote configuration file is unreadable");
    }
    if (auto id = ReadClientFile(kUserIdFile)) {
        std::string t = Trim(*id);
        if (PlausibleUserId(t))
            mUserId = t;
        else
            SetAside(kUserIdFile, "user id file is damaged");
    }
    mOpenResponse = OpenResponse{};
    mOpenResponse.remote_config_json = configText;
    mOpenResponse.user_id = mUserId;

    mOpenRequestWaiting = true;
    mOpenRequestSucceded = false;
    mOpenStartGameTime = mClock.GameTime();
    mOpenStartRealTime = mClock.RealTime();
    mOpenStartWallMs = mClock.UnixTimeMs();
    mStage = Stage::WaitingOpen;
    Info("Native IDFA -> ", mIdfa);

    if (onInitialized) onInitialized();
    StartSession();
    mRealSessionId = mCurrentSession.start_time;
    mCurrentSession.real_session_id = mRealSessionId;

    // Versions event.
    {
        const DeviceInfo& d = mSettings.device;
        json::Json v = {{"app_version", d.appVersion},
                        {"sdk_version", kSdkVersion},
                        {"os", d.osVersion},
                        {"ad_sdk_version", d.adSdkVersion},
                        {"mediation_version", d.mediationVersion},
                        {"engine_version", d.engineVersion},
                        {"mediation_name", d.mediationName}};
        Params p;
        p.customData = json::Dump(v);
        CustomEvent("pangolin_sdk_versions_info", -1, &p);
    }

    OpenData open = Filled<OpenData>();
    open.is_old_user = isOldUser;
    open.gdpr_supported = mGdprSupported;
    open.session_id = mCurrentSession.start_time;
    open.idfv = mIdfv;
    open.idfa = mIdfa;
    open.user_id = mUserId;
    mCachedOpenResponse.reset();
    if (auto cached = ReadClientFile(kCachedOpenResponseFile)) {
        std::string why;
        mCachedOpenResponse = OpenResponse::FromJsonText(*cached, &why);
        if (mCachedOpenResponse)
            open.hash = mCachedOpenResponse->hash;
        else
            SetAside(kCachedOpenResponseFile, "cached open response is " + why);
    }

    std::uint64_t attempt = ++mOpenAttempt;
    if (mSettings.host.empty()) {
        // Offline: the start-up goes on at once with the saved configuration.
        Info("No analytics host is set; running offline");
        mOpenRequestWaiting = false;
        return;
    }
    std::string body = PangolinData{ToJsonText(open), mCurrentSession.start_time}.ToJsonText();
    std::weak_ptr<PangolinCore*> alive = mAlive;
    mHttp.Post(mSettings.host + kOpenPath, body, "application/json",
               {{"Authorization", SignBody(body, mSettings.gameSecret)}, {"GameID", mSettings.gameId}},
               [alive, attempt](const tu::net::HttpResponse& r) {
                   auto self = alive.lock();
                   if (!self || !*self) return;
                   if ((*self)->mOpenAttempt != attempt || (*self)->mStage != Stage::WaitingOpen) {
                       Info("Open answer came after the start-up stopped waiting; ignored");
                       return;
                   }
                   (*self)->OnOpenAnswer(r);
               });
}

void PangolinCore::OnOpenAnswer(const tu::net::HttpResponse& r) {
    mOpenRequestWaiting = false;
    if (r.status == 0) {
        Info("Request Error");
        return;
    }
    Info("Status Code: ", r.status);
    if (r.status == 401 || r.status == 403) RefuseCredentials(r.status);
    // Only the size and a short prefix: an answer can be large, and it is the service's text, not ours.
    if (debugLog && tu::Log::GetLevel() <= tu::LogLevel::Debug)
        Debug("Body: ", r.body.size(), " bytes: ", tu::LogPrefix(r.body));
    if (r.status == 200) {
        std::string why;
        if (auto answer = OpenResponse::FromJsonText(r.body, &why)) {
            mOpenRequestSucceded = true;
            mOpenResponse = std::move(*answer);
        } else {
            Error("[Pangolin SDK] Open answer is ", why, "; starting on the saved configuration");
        }
    } else if (r.status == 204) {
        if (mCachedOpenResponse) {
            CustomEvent("hashed_open_response", -1, nullptr);
            mOpenRequestSucceded = true;
            mOpenResponse = *mCachedOpenResponse;
        } else {
            Error("[Pangolin SDK] Open answer says unchanged but there is no readable cached answer");
        }
    }
}

void PangolinCore::FinishStartup() {
    if (debugLog && tu::Log::GetLevel() <= tu::LogLevel::Debug) {
        std::string answer = mOpenResponse.ToJsonText();
        Debug("Open response: ", answer.size(), " bytes: ", tu::LogPrefix(answer));
    }
    {
        double wallMs = double(mClock.UnixTimeMs() - mOpenStartWallMs);
        double gameMs = (mClock.GameTime() - mOpenStartGameTime) * 1000.0;
        double realMs = (mClock.RealTime() - mOpenStartRealTime) * 1000.0;
        Params p = Params::New()
                       .Set("real_duration", wallMs)
                       .Set("game_duration", gameMs)
                       .Set("real_time_since_startup", realMs)
                       .Set("is_using_remote_config", std::int32_t(mOpenRequestSucceded ? 1 : -1));
        p.customData = mOpenResponse.ToJsonText();
        CustomEvent("open_request", -1, &p);
    }

    RemoteConfig& config = RemoteConfig::GetInstance();
    const std::string& configText = mOpenResponse.remote_config_json;
    if (!configText.empty()) {
        // A configuration that does not read is not saved over the last good one.
        if (config.Init(configText)) WriteClientFile(kRemoteConfigFile, configText);
    }
    AdConfig::Init(mOpenResponse.ad_config);
    if (!mOpenResponse.user_id.empty() &&
        mOpenResponse.user_id != Trim(ReadClientFile(kUserIdFile).value_or("")))
        WriteClientFile(kUserIdFile, mOpenResponse.user_id);
    // Only a real answer replaces the cached one; a stand-in made after a failure carries no hash and
    // no consent fields, and writing it would throw the good copy away.
    if (mOpenRequestSucceded) WriteClientFile(kCachedOpenResponseFile, mOpenResponse.ToJsonText());
    mUserId = mOpenResponse.user_id;
    mMirrorData = mOpenResponse.mirror_data;
    if (mMirrorData.empty()) {
        mMirrorText.clear();
    } else {
        json::Json m = json::Json::array();
        for (const auto& e : mMirrorData) m.push_back({{"key", e.key}, {"value", e.value}});
        mMirrorText = json::Dump(m);
    }
    mCurrentSession.user_tag = config.userTag;
    mCurrentSession.user_id = mUserId;

    const std::string& appVersion = mSettings.device.appVersion;
    if (IsForceUpdateNeeded(appVersion, mOpenResponse.internal_config.min_app_version)) {
        Params p = Params::New().Set("version_seen", appVersion);
        CustomEvent("force_update_seen", -1, &p);
        mStage = Stage::ForceUpdate;
        if (onForceUpdate) onForceUpdate("Update needed", "Please update your application");
        return;
    }
    mStage = Stage::Ready;
    if (!onOpen)
        Warning("PangolinSDK onOpen event is not handled");
    else
        onOpen(mOpenResponse.consent_required);
    mSdkIsReady = true;
    if (onConfigLoaded) onConfigLoaded();
}

void PangolinCore::AcceptGDPR() {
    mOpenResponse.consent_required = false;
    mOpenResponse.consent_status = true;
    // The next "unchanged" answer replays the cached copy; it must not ask again.
    if (mOpenRequestSucceded) WriteClientFile(kCachedOpenResponseFile, mOpenResponse.ToJsonText());
}

void PangolinCore::QueueGDPRConsent() {
    NewReport<GDPRRequest>(kConsentPath);
}

}  // namespace pangolin
