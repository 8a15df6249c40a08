#pragma once
// The analytics and remote-configuration client: one object for the application's lifetime.
//
// Reports become request records in a first-in first-out queue. Once per frame (Update) the queue is
// signed and handed to the HTTP transport; a request that fails comes back through FailedRequest and
// waits in the failed list, retried after 2^(tryCount mod 6) seconds. The failed list holds at most
// MAX_FAILED_COUNT requests; further failures wait behind it instead of being dropped. Everything not yet
// confirmed delivered — new, failed and in flight — is written to the queue file on focus loss and on quit,
// and read back when the next run starts, so a kill in the background loses nothing (at worst a report that
// was in flight is sent twice). Sessions and monitoring samples are reported by the client itself.
//
// Frame loop contract (main thread only):
//   construct once at start-up       PangolinCore core(settings, clock, http);
//   the loader                       Pangolin::Init(false, true)  (or PangolinLoader)
//   every frame, after late update   http.Deliver(); core.Update();
//   window focus lost / gained       core.OnApplicationFocus(false / true)
//   before the process exits         core.OnApplicationQuit()
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analytics/DeviceInfo.h"
#include "analytics/OpenResponse.h"
#include "analytics/PangolinClock.h"
#include "analytics/PangolinRequest.h"
#include "analytics/Params.h"
#include "analytics/QueueJournal.h"
#include "analytics/Records.h"

namespace tu::net {
class HttpClient;
struct HttpResponse;
}  // namespace tu::net

namespace pangolin {

struct PangolinCoreSettings {
    std::filesystem::path profileDir;  // where the client's files live
    std::string host;                  // analytics base URL; empty runs offline (reports wait on disk)
    std::string gameId;
    std::string gameSecret;  // signs requests; never logged or written
    DeviceInfo device;
    // Real time the start-up waits for the open answer: the wait exists to give the server time, so
    // it is not cut short when game time runs virtual (headless, automation).
    double openWaitSeconds = 5.0;
    int maxSendsPerFrame = 128;     // keeps a backlog of thousands from stalling one frame
    double quitGraceSeconds = 1.0;  // how long quitting waits for requests in flight
    // Keep every queued request for QueuedSince, for a reader that asked (automation "events", tests).
    // Off in a normal run: it would hold every report of the session in memory.
    bool keepJournal = false;
    // The queue file follows the queue within this many seconds of real time (a kill loses at most
    // that much), through the journal's worker thread.
    double journalIntervalSeconds = 0.5;
    // The offline queue's cap: past either bound the oldest requests are dropped (and counted).
    size_t maxQueuedReports = 20'000;
    size_t maxQueuedBytes = 24 << 20;
};

// One request as the client queued it: the endpoint path and the record's JSON text.
struct QueuedReport {
    std::string url;
    std::string data;
};

// Counters behind the delivery figures.
struct PangolinStats {
    std::uint64_t queued = 0;     // reports made
    std::uint64_t sent = 0;       // attempts handed to the transport
    std::uint64_t retried = 0;    // of those, attempts after a failure
    std::uint64_t delivered = 0;  // answered 2xx
    std::uint64_t failed = 0;     // came back through FailedRequest
    std::uint64_t rejected = 0;   // dropped on a 4xx answer (other than 401 and 403)
    std::uint64_t refused = 0;    // answered 401 or 403: kept, and sending stopped
    std::uint64_t parked = 0;     // failures that found the failed list full and waited behind it
    std::uint64_t restored = 0;   // read back from the queue file
    std::uint64_t dropped = 0;    // dropped by the queue's cap, oldest first
};

class PangolinCore {
public:
    static constexpr size_t MAX_FAILED_COUNT = 100;
    static constexpr const char* kSdkVersion = "v1.12.1";
    static constexpr const char* kPlaceholderGameId = "YOUR_GAME_ID";
    static constexpr const char* kPlaceholderGameSecret = "YOUR_GAME_SECRET";
    // File names in the profile folder.
    static constexpr const char* kQueueFile = "PANGOLIN_DATA_QUEUE_";
    static constexpr const char* kRemoteConfigFile = "PANGOLIN_REMOTE_CONFIG_DATA";
    static constexpr const char* kCachedOpenResponseFile = "CACHED_OPEN_RESPONSE";
    static constexpr const char* kUserIdFile = "USER_DB_ID";
    static constexpr const char* kOldDataFile = "pangolin.json";
    // Caps on what is read: an open answer (over the network, or its cached copy and saved
    // configuration on disk), and the queue file.
    static constexpr size_t kMaxAnswerBytes = 1 << 20;
    static constexpr size_t kMaxQueueFileBytes = 128 << 20;
    // Longest a quit (or SaveQueues) waits for the queue file; a drop report at most this often.
    static constexpr double kSaveWaitSeconds = 2.0;
    static constexpr double kDropReportSeconds = 60.0;
    // Endpoint paths; the host is a setting.
    static constexpr const char* kOpenPath = "/v2/open";
    static constexpr const char* kEventPath = "/v2/event";
    static constexpr const char* kSessionPath = "/v2/session";
    static constexpr const char* kMonitoringPath = "/v2/monitoring";
    static constexpr const char* kTransactionPath = "/v2/transaction";
    static constexpr const char* kAdRevenuePath = "/v2/adrevenue";
    static constexpr const char* kConsentPath = "/v2/gdpr";

    // Class-wide debug switch: every log line of the client is written only while it is on.
    static bool debugLog;

    // Start of the client: reads back the queue file and starts delivery (once the open request is done).
    PangolinCore(PangolinCoreSettings settings, const PangolinClock& clock, tu::net::HttpClient& http);
    ~PangolinCore();
    PangolinCore(const PangolinCore&) = delete;
    PangolinCore& operator=(const PangolinCore&) = delete;

    // The live client, or null.
    static PangolinCore* Instance();

    // Checks the game id and secret and starts the start-up task: saved configuration, the open
    // request, at most openWaitSeconds of real time for its answer, then ready (or force update).
    void Init(bool isOldUser, bool gdprSupported);

    // Once per frame, after HttpClient::Deliver(): the start-up wait, monitoring samples, delivery.
    void Update();

    void OnApplicationFocus(bool focus);
    // Focus loss if still focused, a short wait for requests in flight, then the queue file.
    void OnApplicationQuit();
    // Platform notifications, where the platform has them (desktops report neither).
    void OnLowMemory();
    void ReportLastCrash(const std::string& time, const std::string& text);

    // Report building (the static facade Pangolin calls these).
    void CustomEvent(const std::string& type, std::int32_t level, const Params* param);
    void Transaction(const std::string& type, std::int32_t level, std::int64_t amount,
                     std::int64_t finalAmount, const std::string& source);
    void AdRevenueEvent(const std::string& json);
    void SetCurrentLevel(std::int32_t level) { mCurrentLevel = level; }

    // Consent: the answer no longer asks for it, and the consent record goes to the service.
    void AcceptGDPR();
    void QueueGDPRConsent();

    // Delivery steps, public for the transport and for tests.
    void ProcessQueues(bool force);
    void FailedRequest(const std::string& reqJson);
    // Brings the queue file up to date now and waits for it (at most kSaveWaitSeconds). The client does
    // this on quit; focus loss only asks for it, without waiting.
    // RebuildQueue takes what the queue file held once its worker has read it (Update calls it).
    // New credentials (the settings changed): sending resumes if the service had refused the old ones.
    void SetCredentials(std::string gameId, std::string gameSecret);
    // The service answered 401 or 403: nothing is sent until SetCredentials or the next start.
    bool CredentialsRefused() const { return mCredentialsRefused; }
    void SaveQueues();
    void RebuildQueue();

    // Loader callbacks; each may be left empty.
    std::function<void()> onInitialized;
    std::function<void(bool gdprRequired)> onOpen;
    std::function<void()> onConfigLoaded;
    std::function<void(const std::string& title, const std::string& text)> onForceUpdate;

    bool SdkIsReady() const { return mSdkIsReady; }
    bool OpenRequestWaiting() const { return mOpenRequestWaiting; }
    bool OpenRequestSucceded() const { return mOpenRequestSucceded; }
    bool ForceUpdateShown() const { return mStage == Stage::ForceUpdate; }
    bool StartupFinished() const { return mStage == Stage::Ready || mStage == Stage::ForceUpdate; }
    const OpenResponse& GetOpenResponse() const { return mOpenResponse; }
    const std::string& UserId() const { return mUserId; }
    const SessionData& CurrentSession() const { return mCurrentSession; }
    std::int64_t RealSessionId() const { return mRealSessionId; }
    void SetConsentStatus(std::string status) { mConsentStatus = std::move(status); }
    void SetAttributionId(std::string id) { mAttributionId = std::move(id); }
    const PangolinCoreSettings& Settings() const { return mSettings; }

    // Every request queued since start, in order (needs keepJournal).
    size_t QueuedTotal() const { return mReadOut.size(); }
    std::vector<QueuedReport> QueuedSince(size_t since) const;

    size_t NewCount() const { return mQueue.size(); }
    size_t FailedCount() const { return mFailedQueue.size(); }
    size_t ParkedCount() const { return mParked.size(); }
    size_t InFlightCount() const { return mInFlight.size(); }
    // Everything held (new, failed, parked, in flight), as the cap counts it.
    size_t HeldCount() const { return mHeldCount; }
    size_t HeldBytes() const { return mHeldBytes; }
    bool QueueRestored() const { return mRestored; }
    QueueJournal& Disk() { return *mDisk; }
    const PangolinStats& Stats() const { return mStats; }

private:
    struct Report;
    enum class Stage { NotStarted, WaitingOpen, Ready, ForceUpdate };

    template <class Record>
    Record Filled();
    void FillBaseData(BaseData& b);
    void RefreshBaseData(BaseData& b) const;
    void Queue(const char* url, ReportRecord record);
    template <class Record>
    Record& NewReport(const char* url);
    void Post(PangolinRequest request);
    void OnPostDone(std::uint64_t id, const tu::net::HttpResponse& r);
    void Keep(PangolinRequest request);  // into the failed list, or behind it when it is full
    void RefuseCredentials(int status);
    void HandOver();                             // new reports, complete now, to the queue file and the cap
    void Leave(const PangolinRequest& request);  // delivered or dropped: out of the file and the count
    void EnforceCap();
    void ReportDrops();
    void LogDiskProblems();
    void StartSession();
    void StartOpenRequest(bool isOldUser);
    void OnOpenAnswer(const tu::net::HttpResponse& r);
    void FinishStartup();
    void SampleMonitoring();
    std::filesystem::path File(const char* name) const { return mSettings.profileDir / name; }
    static size_t MaxFileBytes(const char* name);
    std::optional<std::string> ReadClientFile(const char* name) const;
    void WriteClientFile(const char* name, const std::string& text);
    void SetAside(const char* name, const std::string& why);
    std::string TimezoneOffset() const;

    PangolinCoreSettings mSettings;
    const PangolinClock& mClock;
    tu::net::HttpClient& mHttp;
    std::shared_ptr<PangolinCore*> mAlive;  // transport callbacks check it: the client may be gone

    std::deque<std::shared_ptr<Report>> mQueue;          // _queue: new requests
    std::vector<PangolinRequest> mFailedQueue;           // _failedQueue: waiting for a retry, at most 100
    std::deque<PangolinRequest> mParked;                 // failed while the failed list was full
    std::map<std::uint64_t, PangolinRequest> mInFlight;  // handed to the transport, no answer yet
    std::uint64_t mNextPostId = 1;
    std::vector<std::shared_ptr<Report>> mReadOut;
    PangolinStats mStats;

    bool mProcessQueues = false;
    bool mSdkIsReady = false;
    bool mOpenRequestWaiting = false;
    bool mOpenRequestSucceded = false;
    bool mFocused = true;
    bool mSessionStarted = false;
    bool mCredentialsRefused = false;

    std::unique_ptr<QueueJournal> mDisk;           // the queue file, kept by its worker
    std::vector<std::shared_ptr<Report>> mToDisk;  // made this frame, not handed over yet
    std::uint64_t mNextId = 1;
    bool mRestored = false;
    size_t mHeldCount = 0, mHeldBytes = 0;
    std::uint64_t mDroppedUnreported = 0, mDroppedBytesUnreported = 0;
    bool mHadDropReport = false;
    double mLastDropReport = 0;
    Stage mStage = Stage::NotStarted;

    SessionData mCurrentSession;
    std::int64_t mRealSessionId = 0;
    std::int64_t mCreateDate = 0;
    std::string mIdfa, mIdfv, mAttributionId, mBuildNumber, mConsentStatus = "NotDetermined", mUserId;
    std::vector<MirrorData> mMirrorData;
    std::string mMirrorText;
    std::int32_t mEventOrder = 0;
    double mFocusLostTime = 0;
    bool mHadFocusLoss = false;
    std::string mTimezone;

    OpenResponse mOpenResponse;
    std::optional<OpenResponse> mCachedOpenResponse;
    bool mGdprSupported = true;
    std::uint64_t mOpenAttempt = 0;  // a late answer to an abandoned open request is ignored
    double mOpenStartGameTime = 0, mOpenStartRealTime = 0;
    std::int64_t mOpenStartWallMs = 0;

    // Monitoring.
    double mFps = 0, mNextActionTime = 0, mPeriod = 2.0;
    std::vector<float> mFpsLogs;
    std::vector<std::int32_t> mLevelLogs;
    std::int32_t mCurrentLevel = 0;
};

}  // namespace pangolin
