// Delivery over real HTTP: signatures, faults and recovery, the pause rule, the failed list's bound,
// persistence across focus changes and runs, and damaged files.
#include "analytics/Pangolin.h"
#include "analytics/tests/CoreFixture.h"
#include "platform/fs/Files.h"

namespace pangolin::testing {
namespace {

using nlohmann::json;

class DeliveryTest : public CoreFixture {
protected:
    // What the queue file and its journal hold once the worker has written everything handed over
    // (the client writes within its interval; this waits for it instead).
    std::optional<QueueData> Persisted() {
        if (!core->Disk().Flush(5)) return std::nullopt;
        auto q = tu::files::Read(profile / PangolinCore::kQueueFile, 1 << 28).value_or("");
        auto j = tu::files::Read(QueueJournal::JournalPath(profile / PangolinCore::kQueueFile), 1 << 28)
                     .value_or("");
        return QueueData{QueueJournal::Parse(q, j).requests};
    }
};

TEST_F(DeliveryTest, ReportsArriveSignedInTheirEnvelopeAndMatchTheReadOut) {
    server->SetOpenAnswer(200, OpenAnswer("A", "x", "1"));
    StartReady();
    Pangolin::LevelStarted(1, Params::New().Set("LevelID", "Level_1"));
    Pangolin::LevelCompleted(
        1, Params::New().Set("LevelID", "Level_1").Set("handle_moved", 7).Set("complete_time", 12.0));
    Pangolin::Transaction("coin", 1, -45, 55, "level_completed");
    Pangolin::AdRevenueEvent(R"({"revenue":0.01})");
    ASSERT_TRUE(Pump([&] { return server->Accepted().size() >= 6; }));  // versions, open_request + 4
    ASSERT_TRUE(Settle());

    EXPECT_EQ(server->BadSignatures(), 0u);
    auto opens = server->Opens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_TRUE(opens[0].signatureOk);

    // The read-out is every queued request in order; each arrived with exactly that record text.
    auto queued = Pangolin::QueuedSince(0);
    ASSERT_EQ(queued.size(), 6u);
    std::vector<std::string> types;
    for (const auto& q : queued) types.push_back(json::parse(q.data).value("type", ""));
    EXPECT_EQ(types, (std::vector<std::string>{"pangolin_sdk_versions_info", "open_request", "level_started",
                                               "level_completed", "coin", ""}));
    EXPECT_EQ(queued[4].url, "/v2/transaction");
    EXPECT_EQ(queued[5].url, "/v2/adrevenue");
    std::set<std::string> arrived;
    for (const auto& r : server->Accepted()) {
        auto envelope = json::parse(r.body);
        EXPECT_EQ(envelope["current_session_id"], core->CurrentSession().start_time);
        arrived.insert(r.path + " " + r.data);
    }
    for (const auto& q : queued) EXPECT_TRUE(arrived.count(q.url + " " + q.data)) << q.data;

    auto completed = json::parse(queued[3].data);
    EXPECT_EQ(completed["key_string1"], "LevelID");
    EXPECT_EQ(completed["value_string1"], "Level_1");
    EXPECT_EQ(completed["key_int1"], "handle_moved");
    EXPECT_EQ(completed["value_int1"], 7);
    EXPECT_EQ(completed["value_double1"], 12.0);
    EXPECT_EQ(completed["user_id"], "user-42");
    EXPECT_EQ(completed["user_tag"], "A");
    EXPECT_EQ(completed["sdk_version"], "v1.12.1");
    EXPECT_EQ(completed["session_id"], core->CurrentSession().start_time);
    EXPECT_EQ(json::parse(queued[3].data)["order"].get<int>() + 1,
              json::parse(queued[4].data)["order"].get<int>());
    auto tx = json::parse(queued[4].data);
    EXPECT_EQ(tx["amount"], -45);
    EXPECT_EQ(tx["final_amount"], 55);
    EXPECT_EQ(tx["source"], "level_completed");
    EXPECT_EQ(Pangolin::QueuedSince(4).size(), 2u);
}

// Prints one line of the delivery figures for the closing note.
void Figures(const char* fault, const PangolinStats& s, size_t queued, const ReportServer& server) {
    size_t unique = server.Unique(PangolinCore::kEventPath);
    std::printf("[figures] %-16s queued %zu sent %llu retried %llu delivered %zu lost %zu duplicated %zu\n",
                fault, queued, (unsigned long long)s.sent, (unsigned long long)s.retried, unique,
                queued - unique, server.Duplicates(PangolinCore::kEventPath));
}

TEST_F(DeliveryTest, EveryFaultComesBackWaitsItsPauseAndArrivesAfterRecovery) {
    struct Case {
        const char* name;
        Fault fault;
        bool down;
    } cases[] = {{"500", Fault::Status500, false}, {"closed", Fault::CloseConnection, false},
                 {"stall", Fault::Stall, false},   {"server down", Fault::None, true},
                 {"408", Fault::Status408, false}, {"429", Fault::Status429, false}};
    // Timeouts matter only while the fault is on (a stall must fail fast). A healthy answer is given a
    // patient transport: on a machine loaded by parallel tests a healthy request can take longer than the
    // stall's cut-off, and it would then come back as a failure (or, answered late, arrive twice), which
    // is the machine's doing, not the client's.
    auto patient = [&] { http->SetTimeouts(5.0, 5.0); };
    auto quick = [&] { http->SetTimeouts(0.25, 0.25); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        patient();
        StartReady();
        // The start-up events, answered on the client's side too: one still in flight when the quick
        // timeouts start could be cut off, come back as a failure and be retried beside the twenty.
        ASSERT_TRUE(Pump([&] { return server->Accepted().size() == 2 && core->InFlightCount() == 0; }));
        const int n = 20;
        c.down ? server->Down() : server->SetFault(c.fault);
        quick();
        QueueEvents(n);
        ASSERT_TRUE(Pump([&] { return core->FailedCount() == size_t(n); }));
        EXPECT_EQ(core->InFlightCount(), 0u);
        // A request cut off by the client may still reach the handler a moment later.
        if (!c.down) ASSERT_TRUE(Pump([&] { return server->Attempts() >= 2 + size_t(n); }));
        size_t attempts = server->Attempts();

        // Nothing is retried before its pause (two seconds after the first failure), everything after it.
        Frame(1.9);
        EXPECT_EQ(core->InFlightCount(), 0u);
        EXPECT_EQ(core->FailedCount(), size_t(n));
        Frame(0.2);
        EXPECT_EQ(core->InFlightCount(), size_t(n));
        ASSERT_TRUE(Pump([&] { return core->FailedCount() == size_t(n); }));
        if (!c.down) {
            ASSERT_TRUE(Pump([&] { return server->Attempts() >= attempts + n; }));
            EXPECT_EQ(server->Attempts(), attempts + n);
        }

        c.down ? (void)server->Up() : server->SetFault(Fault::None);
        patient();
        Frame(4.1);  // after the second failure: four seconds
        ASSERT_TRUE(Pump([&] { return server->Unique(PangolinCore::kEventPath) == size_t(n + 2); }));
        ASSERT_TRUE(Settle());
        EXPECT_EQ(core->FailedCount(), 0u);
        EXPECT_EQ(server->Duplicates(PangolinCore::kEventPath), 0u);
        EXPECT_EQ(server->BadSignatures(), 0u);
        Figures(c.name, core->Stats(), n + 2, *server);
    }
}

TEST_F(DeliveryTest, PauseDoublesUpToThirtyTwoSecondsThenStartsOverAfterSixTries) {
    StartReady();
    ASSERT_TRUE(Pump([&] { return server->Accepted().size() == 2; }));
    server->SetFault(Fault::Status500);
    QueueEvents(1);
    ASSERT_TRUE(Pump([&] { return core->FailedCount() == 1; }));
    for (double pause : {2, 4, 8, 16, 32, 1, 2}) {
        SCOPED_TRACE(pause);
        Frame(pause - 0.05);
        EXPECT_EQ(core->InFlightCount(), 0u) << "sent before its pause";
        Frame(0.1);
        EXPECT_EQ(core->InFlightCount(), 1u) << "not sent after its pause";
        ASSERT_TRUE(Pump([&] { return core->FailedCount() == 1; }));
    }
    EXPECT_EQ(core->Stats().retried, 7u);
}

TEST_F(DeliveryTest, RejectedRequestsAreDroppedWithALineNamingThem) {
    StartReady();
    ASSERT_TRUE(Pump([&] { return server->Accepted().size() == 2; }));
    server->SetFault(Fault::Status400);
    core->CustomEvent("refused_one", 3, nullptr);
    Frame();  // sent at the end of the frame it was made in
    ASSERT_TRUE(Settle());
    EXPECT_EQ(core->FailedCount(), 0u);
    EXPECT_EQ(core->Stats().rejected, 1u);
    EXPECT_EQ(log.Count("Request dropped: /v2/event answered 400"), 1u);
    EXPECT_TRUE(log.Contains("refused_one"));
    server->SetFault(Fault::None);
    Frame(60);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server->Attempts(), 3u);  // the refused one was never sent again
}

// 401 and 403 say the game's id or secret is wrong: every report would get the same answer, so none is
// thrown away. Sending stops at once (one error naming the settings, never their values) and resumes,
// with every report, once the credentials are right.
TEST_F(DeliveryTest, RefusedCredentialsKeepEveryReportAndStopSendingUntilTheyChange) {
    for (Fault fault : {Fault::None, Fault::Status403}) {  // None: the wrong secret itself earns a 401
        SCOPED_TRACE(fault == Fault::None ? "401" : "403");
        Fresh();
        tu::LogCapture caseLog;
        auto s = Settings();
        s.gameSecret = "not-the-secret";
        MakeCore(s);
        core->Init(false, true);
        ASSERT_TRUE(Pump([&] { return core->StartupFinished(); }));
        server->SetFault(fault);
        const int n = 30;
        QueueEvents(n);
        ASSERT_TRUE(Pump([&] { return core->CredentialsRefused() && core->InFlightCount() == 0; }));
        ASSERT_TRUE(Settle());
        EXPECT_EQ(core->Stats().rejected, 0u);
        EXPECT_EQ(core->FailedCount() + core->ParkedCount() + core->NewCount(), size_t(n + 2));
        EXPECT_EQ(caseLog.Count("refused the game's credentials"), 1u);
        EXPECT_EQ(caseLog.Count("game_id and game_secret"), 1u);
        for (const auto& line : caseLog.Lines())
            EXPECT_EQ(line.text.find("not-the-secret"), std::string::npos);

        size_t attempts = server->Attempts();
        for (int i = 0; i < 5; ++i) Frame(40);  // past every retry pause
        EXPECT_EQ(server->Attempts(), attempts) << "nothing is sent while the credentials are refused";

        server->SetFault(Fault::None);
        core->SetCredentials(kGameId, kSecret);
        // The server also lists the refused attempts; count only what it took.
        auto taken = [&] {
            std::multiset<std::string> t;
            for (const auto& r : server->Accepted(PangolinCore::kEventPath))
                if (r.signatureOk) t.insert(r.data);
            return t;
        };
        ASSERT_TRUE(Pump([&] { return taken().size() >= size_t(n + 2); }, 10, 1.0));
        ASSERT_TRUE(Settle());
        EXPECT_EQ(taken().size(), size_t(n + 2));
        for (const auto& d : taken()) EXPECT_EQ(taken().count(d), 1u) << "each report was taken once";
        EXPECT_EQ(core->FailedCount() + core->ParkedCount(), 0u);
    }
}

TEST_F(DeliveryTest, FailedListStopsAtOneHundredAndTheRestWaitsBehindIt) {
    StartReady();
    ASSERT_TRUE(Pump([&] { return server->Accepted().size() == 2; }));
    server->Down();
    const int n = 150;
    QueueEvents(n);
    ASSERT_TRUE(Pump([&] { return core->FailedCount() + core->ParkedCount() == size_t(n); }));
    EXPECT_EQ(core->FailedCount(), PangolinCore::MAX_FAILED_COUNT);
    EXPECT_EQ(log.Count("Failed Queue size -> 100"), size_t(n) - 100);
    for (int round = 1; round <= 3; ++round) {
        Frame(0.1 + (1 << round));
        ASSERT_TRUE(Settle());
        EXPECT_LE(core->FailedCount(), PangolinCore::MAX_FAILED_COUNT);
    }
    ASSERT_TRUE(server->Up());
    ASSERT_TRUE(Pump([&] { return server->Unique(PangolinCore::kEventPath) == size_t(n + 2); }, 10, 1.0));
    EXPECT_EQ(server->Duplicates(PangolinCore::kEventPath), 0u);
    Figures("down, 150", core->Stats(), n + 2, *server);
}

TEST_F(DeliveryTest, FocusLossReportsTheSessionAndSavesWhatIsUnsent) {
    StartReady();
    ASSERT_TRUE(Pump([&] { return server->Accepted().size() == 2; }));
    std::int64_t firstSession = core->CurrentSession().start_time;
    server->Down();
    QueueEvents(5);
    Frame(1.0 / 60);
    Frame(3);
    core->OnApplicationFocus(false);
    // Focus loss forces delivery and has the file written at once: failed, in flight and new requests.
    auto saved = Persisted();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->queue.size(), 7u);  // five events, the session, the monitoring sample
    std::set<std::string> urls;
    for (const auto& r : saved->queue) urls.insert(r.url);
    EXPECT_EQ(urls, (std::set<std::string>{"/v2/event", "/v2/session", "/v2/monitoring"}));
    auto session = std::find_if(saved->queue.begin(), saved->queue.end(),
                                [](auto& r) { return r.url == "/v2/session"; });
    auto sj = json::parse(session->data);
    EXPECT_EQ(sj["start_time"], firstSession);
    EXPECT_EQ(sj["end_time"], clock.wallMs);

    // Reports made in the background wait; the file follows as answers come in.
    core->CustomEvent("in_background", 0, nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(core->NewCount(), 1u);
    Frame(1.5);
    auto resaved = Persisted();
    ASSERT_TRUE(resaved);
    EXPECT_EQ(resaved->queue.size(), 8u);

    server->Up();
    clock.Advance(10);
    core->OnApplicationFocus(true);
    EXPECT_GT(core->CurrentSession().start_time, firstSession);
    ASSERT_TRUE(Pump([&] { return server->Unique("") == 2 + 8; }, 5, 0.5));
    ASSERT_TRUE(Settle());
    Frame();
    // Everything it held was delivered, so the file no longer replays anything after a crash.
    EXPECT_EQ(Persisted()->queue.size(), 0u);
}

TEST_F(DeliveryTest, RealSessionChangesOnlyAfterTheConfiguredTimeAway) {
    server->SetOpenAnswer(200, OpenAnswer("A", "x", "1", {{"focus_interval", 30.0}}));
    StartReady();
    std::int64_t real = core->RealSessionId();
    struct Step {
        double away;
        bool newRealSession;
    } steps[] = {{10, false}, {29, false}, {31, true}, {5, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.away);
        core->OnApplicationFocus(false);
        clock.Advance(s.away);
        core->OnApplicationFocus(true);
        core->CustomEvent("probe", 0, nullptr);
        auto last = json::parse(core->QueuedSince(core->QueuedTotal() - 1)[0].data);
        if (s.newRealSession) {
            EXPECT_NE(core->RealSessionId(), real);
            EXPECT_EQ(core->RealSessionId(), core->CurrentSession().start_time);
            EXPECT_EQ(last["order"].get<int>(), 1);  // the new session's record took 0
            real = core->RealSessionId();
        } else {
            EXPECT_EQ(core->RealSessionId(), real);
            EXPECT_GT(last["order"].get<int>(), 1);
        }
        EXPECT_EQ(last["real_session_id"], real);
        EXPECT_EQ(last["session_id"], core->CurrentSession().start_time);
    }
}

TEST_F(DeliveryTest, OfflineReportsWaitOnDiskForARunWithAHost) {
    StartReady(/*online=*/false);
    EXPECT_TRUE(core->SdkIsReady());
    QueueEvents(30);
    for (int i = 0; i < 10; ++i) Frame(1);
    EXPECT_EQ(core->InFlightCount(), 0u);
    core->OnApplicationQuit();
    EXPECT_EQ(server->Attempts(), 0u);

    StartReady(/*online=*/true);
    Frame(1.1);
    ASSERT_TRUE(Pump([&] { return server->Unique(PangolinCore::kEventPath) >= 30 + 2 + 2; }, 5, 0.5));
    ASSERT_TRUE(Settle());
    // Both runs' versions and open events, the thirty events; plus the first run's session and sample.
    EXPECT_EQ(server->Unique(PangolinCore::kEventPath), 34u);
    EXPECT_EQ(server->Unique(PangolinCore::kSessionPath), 1u);
    EXPECT_EQ(server->Duplicates(""), 0u);
}

TEST_F(DeliveryTest, DamagedFilesAreLoggedSetAsideAndNothingElseIsLost) {
    struct Case {
        const char* file;
        std::string text;
        const char* logFragment;
    } cases[] = {
        {PangolinCore::kQueueFile, R"({"queue": [{"url": "/v2/event", "data": "{\"ty)", "queue file"},
        {PangolinCore::kQueueFile, std::string("\x89PNG\r\n\x1a\n\0\0", 10), "queue file"},
        {PangolinCore::kRemoteConfigFile, R"({"tag": "B", "data": {"keys": ["k"], "val)",
         "remote configuration file"},
        {PangolinCore::kRemoteConfigFile, "not json at all", "remote configuration file"},
        {PangolinCore::kCachedOpenResponseFile, R"({"user_id": "u", "hash": "h)", "cached open response"},
        {PangolinCore::kCachedOpenResponseFile, "\x01\x02\x03", "cached open response"},
        {PangolinCore::kUserIdFile,
         std::string("ab\0\x07"
                     "cd",
                     6),
         "user id file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (" " + std::to_string(c.text.size())));
        Fresh();
        tu::LogCapture caseLog;
        // A previous run left good files beside the damaged one.
        QueueData q{{{"/v2/event", "{\"type\":\"kept\"}", 4, 0}}};
        if (std::string(c.file) != PangolinCore::kQueueFile)
            tu::files::WriteAtomic(profile / PangolinCore::kQueueFile, q.ToJsonText());
        if (std::string(c.file) != PangolinCore::kUserIdFile)
            tu::files::WriteAtomic(profile / PangolinCore::kUserIdFile, "user-7");
        tu::files::WriteAtomic(profile / c.file, c.text);
        server->SetOpenAnswer(-1, "");  // no answer: the start-up must go on from what it has

        MakeCore(Settings());
        core->Init(false, true);
        ASSERT_TRUE(Pump([&] { return core->StartupFinished(); }, 5, 0.5));
        ASSERT_TRUE(Pump([&] { return core->QueueRestored(); }));
        EXPECT_TRUE(core->SdkIsReady());
        EXPECT_TRUE(caseLog.Contains(c.logFragment));
        EXPECT_FALSE(std::filesystem::exists(profile / c.file)) << "the damaged file is set aside";
        bool keptAside = false;
        for (auto& e : std::filesystem::directory_iterator(profile))
            keptAside |= e.path().filename().string().starts_with(std::string(c.file) + ".corrupt-");
        EXPECT_TRUE(keptAside);
        if (std::string(c.file) != PangolinCore::kUserIdFile) {
            EXPECT_EQ(core->UserId(), "user-7");
        }
        Frame(1.1);
        ASSERT_TRUE(Settle());
        if (std::string(c.file) != PangolinCore::kQueueFile) {
            bool kept = false;
            for (const auto& r : server->Accepted(PangolinCore::kEventPath))
                kept |= r.data == "{\"type\":\"kept\"}";
            EXPECT_TRUE(kept) << "the saved queue survived a damaged neighbour";
        }
    }
}

TEST_F(DeliveryTest, TheSecretNeverReachesALogLineOrAFile) {
    StartReady();
    QueueEvents(3);
    server->SetFault(Fault::Status500);
    ASSERT_TRUE(Settle());
    core->OnApplicationQuit();
    std::set<std::string> authorizations;
    for (const auto& r : server->Accepted()) authorizations.insert(HmacSha256Hex(kSecret, r.body));
    for (const auto& r : server->Opens()) authorizations.insert(HmacSha256Hex(kSecret, r.body));
    ASSERT_FALSE(log.Lines().empty());
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find(kSecret), std::string::npos) << line.text;
        for (const auto& a : authorizations) EXPECT_EQ(line.text.find(a), std::string::npos) << line.text;
    }
    for (auto& e : std::filesystem::directory_iterator(profile)) {
        auto text = tu::files::Read(e.path(), 1 << 26).value_or("");
        EXPECT_EQ(text.find(kSecret), std::string::npos) << e.path();
        for (const auto& a : authorizations) EXPECT_EQ(text.find(a), std::string::npos) << e.path();
    }
}

}  // namespace
}  // namespace pangolin::testing
