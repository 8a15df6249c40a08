#include "app/GameApp.h"

#include <cstdlib>

#include "analytics/DeviceInfo.h"
#include "analytics/PangolinClock.h"
#include "analytics/PangolinCore.h"
#include "analytics/PangolinSetup.h"
#include "analytics/RemoteConfig.h"
#include "analytics/loader/EnginePangolinClock.h"
#include "analytics/loader/LoaderScene.h"
#include "game/LevelAssets.h"
#include "platform/appanalytics/AppAnalytics.h"
#include "platform/attribution/Attribution.h"
#include "platform/audio/AudioMixer.h"
#include "platform/fs/Files.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Pointer.h"
#include "platform/log/Log.h"
#include "platform/mediation/MediationNetwork.h"
#include "platform/mediation/NetworkSettings.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "platform/settings/MakerSettings.h"
#include "platform/tracking/TrackingAuthorization.h"
#include "platform/ui/Screen.h"
#include "replay/ReplayRecorder.h"
#include "services/AdManager.h"
#include "services/RemoteConfigFile.h"

namespace {

constexpr const char* kAppVersion = "1.0.0";
constexpr const char* kBuildNumber = "1";

}  // namespace

struct GameApp::Impl {
    tu::Engine engine;
    tu::PreferenceStore prefs;
    tu::net::HttpClient http;
    // The client's real time and wall clock are the machine's, also when the runtime runs on virtual
    // time (headless, automation): a real server gets its real seconds, records their true dates.
    pangolin::loader::EnginePangolinClock clock{engine.clock(), -1,
                                                pangolin::loader::EnginePangolinClock::Source::Host};
    std::unique_ptr<pangolin::PangolinCore> core;

    explicit Impl(const std::filesystem::path& profile) : prefs(profile) {}
};

const char* GameApp::Version() {
    return kAppVersion;
}

std::string GameApp::CheckLevels(const std::filesystem::path& assetsDir) {
    const std::filesystem::path folder = assetsDir / "levels";
    LevelAssets::Catalogue c = LevelAssets::ReadFolder(folder, LevelAssets::Depth::Heads);
    if (!c.loadedLevels.empty() || !c.levels.empty()) return {};
    return "no playable levels in " + folder.string() +
           " (missing, empty or every file unreadable); nothing was started and the save is untouched";
}

GameApp::GameApp(GameAppOptions options) : mOptions(std::move(options)) {
    std::error_code ec;
    std::filesystem::create_directories(mOptions.profileDir, ec);
    if (ec)
        tu::Log::Error("Cannot create the profile folder ", mOptions.profileDir.string(), ": ", ec.message());
    tu::Screen::Set(mOptions.screenWidth, mOptions.screenHeight, tu::Screen::kDefaultDpi);
    tu::Pointer::Main().Reset();
    // The remote table is the process's: a run of the game starts from its own saved and answered
    // configuration, never from what an earlier run in this process was told.
    pangolin::RemoteConfig::GetInstance().Clear();
    mImpl = std::make_unique<Impl>(mOptions.profileDir);
    Impl& m = *mImpl;

    m.engine.AddHook(tu::Engine::Phase::Input, [] { tu::Pointer::Main().BeginFrame(); });
    m.engine.AddHook(tu::Engine::Phase::Delivery, [&m] {
        m.http.Deliver();
        if (m.core) m.core->Update();
        // The ad network's notifications arrive on the main thread, like the network's results.
        tu::mediation::MediationNetwork::Main().Update(m.engine.clock().realtimeSinceStartup());
        tu::appanalytics::AppAnalytics::Main().Update();
    });
    m.engine.AddHook(tu::Engine::Phase::EndFrame, [&m] {
        tu::Haptics::Global().Update(m.engine.clock().unscaledDeltaTime());
        m.prefs.EndFrame();
    });

    tu::settings::MakerSettings maker =
        mOptions.configDir.empty() ? tu::settings::LoadMakerSettings()
                                   : tu::settings::LoadMakerSettings(
                                         mOptions.configDir, [](const char* k) { return std::getenv(k); });
    // The local ad network starts afresh for every run of the game, and the SDK stand-ins keep their
    // files in the player's profile.
    tu::mediation::MediationNetwork::Main().Reset();
    tu::mediation::MediationNetwork::Main().Configure(
        mOptions.configDir.empty() ? tu::mediation::LoadNetworkSettings()
                                   : tu::mediation::LoadNetworkSettings(
                                         mOptions.configDir, [](const char* k) { return std::getenv(k); }));
    tu::attribution::Attribution::Main().Open(mOptions.profileDir);
    tu::appanalytics::AppAnalytics::Main().Open(mOptions.profileDir);
    mAdAppId = maker.adAppId;
    mTimeHost = maker.timeHost;
    mAdAppSignature = maker.adAppSignature;
    pangolin::PangolinCoreSettings coreSettings = pangolin::CoreSettingsFrom(
        maker, mOptions.profileDir, pangolin::DeviceInfo::FromSystem(kAppVersion, kBuildNumber));
    coreSettings.keepJournal = mOptions.keepReadOut;
    m.core = std::make_unique<pangolin::PangolinCore>(std::move(coreSettings), m.clock, m.http);
    // The platform's tracking answer goes on every analytics record, from the first one of the run.
    tu::tracking::TrackingAuthorization& tracking = tu::tracking::TrackingAuthorization::Main();
    tracking.Open(mOptions.profileDir);
    m.core->SetConsentStatus(tu::tracking::ToString(tracking.Status()));
    tracking.AddListener([core = m.core.get()](tu::tracking::TrackingStatus s) {
        core->SetConsentStatus(tu::tracking::ToString(s));
    });

    // Every level attempt is recorded; the newest stay in the profile for a bug report.
    replay::ReplayRecorder::Settings rs;
    rs.gameVersion = kAppVersion;
    rs.replaysDir = mOptions.profileDir / "replays";
    mRecorder = std::make_unique<replay::ReplayRecorder>(m.engine, m.prefs, rs);

    // The application opens in the loader scene: the client's open request, then consent, a forced
    // update or the game, which is built once the remote configuration is in place.
    pangolin::loader::LoaderSceneContext ctx;
    ctx.core = m.core.get();
    ctx.loadGame = [this] { LoadGameScene(); };
    ctx.setTargetFrameRate = [](int fps) { tu::Log::Debug("Target frame rate ", fps); };
    m.engine.LoadScene([ctx](tu::Scene& scene) { pangolin::loader::BuildLoaderScene(scene, ctx); });
}

GameApp::~GameApp() {
    Quit();
    mRecorder.reset();
}

bool GameApp::SaveReplay(const std::filesystem::path& path, std::string* error) {
    return mRecorder && mRecorder->SaveCurrent(path, error);
}

std::filesystem::path GameApp::SaveReplayToProfile() {
    std::optional<replay::Replay> r = mRecorder ? mRecorder->Current() : std::nullopt;
    if (!r) {
        tu::Log::Info("No replay to save yet: no level has been played");
        return {};
    }
    std::filesystem::path path = mOptions.profileDir / "saved-replays" / replay::ReplayFileName(*r);
    std::string error;
    if (!mRecorder->SaveCurrent(path, &error)) {
        tu::Log::Warning("Replay not saved: ", error);
        return {};
    }
    tu::Log::Info("Replay saved to ", path.string());
    return path;
}

tu::Engine& GameApp::engine() {
    return mImpl->engine;
}
tu::PreferenceStore& GameApp::prefs() {
    return mImpl->prefs;
}

void GameApp::LoadGameScene() {
    if (!mOptions.remoteConfigPath.empty()) RemoteConfigFile::Load(mOptions.remoteConfigPath);
    mImpl->engine.LoadScene([this](tu::Scene& scene) {
        GameSceneOptions o;
        o.levelsDir = mOptions.assetsDir / "levels";
        o.localeDir = mOptions.assetsDir / "locale";
        o.catalogueDir = mOptions.assetsDir / "catalogue";
        o.promoDir = mOptions.assetsDir / "promo";
        o.store = &mImpl->prefs;
        o.adAppId = mAdAppId;
        o.adAppSignature = mAdAppSignature;
        o.rewardsFile = mOptions.assetsDir / "rewards" / "calendar.json";
        o.http = &mImpl->http;
        o.timeHost = mTimeHost;
        mGame = BuildGameScene(scene, o);
    });
}

void GameApp::SetFocus(bool focused) {
    if (mGame.adManager) mGame.adManager->OnApplicationFocus(focused);
    if (mImpl->core) mImpl->core->OnApplicationFocus(focused);
    // Handed to the writer thread now rather than at the end of the frame; nothing waits for the disk.
    if (!focused) mImpl->prefs.EndFrame();
}

void GameApp::Quit() {
    if (mQuit || !mImpl) return;
    mQuit = true;
    // The scene goes before the client it reports to.
    if (mRecorder) mRecorder->Finish();
    mImpl->engine.LoadScene(nullptr);
    if (mImpl->core) mImpl->core->OnApplicationQuit();
    mImpl->prefs.Flush();
    tu::mediation::MediationNetwork::Main().Reset();
    tu::attribution::Attribution::Main().Close();
    tu::appanalytics::AppAnalytics::Main().Close();
    tu::tracking::TrackingAuthorization::Main().Close();
}
