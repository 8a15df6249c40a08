#include "app/GameApp.h"

#include <chrono>
#include <cstdlib>

#include "analytics/DeviceInfo.h"
#include "analytics/PangolinClock.h"
#include "analytics/PangolinCore.h"
#include "analytics/PangolinLoader.h"
#include "analytics/PangolinSetup.h"
#include "platform/audio/AudioMixer.h"
#include "platform/fs/Files.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Pointer.h"
#include "platform/log/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "platform/settings/MakerSettings.h"
#include "platform/ui/Screen.h"
#include "services/RemoteConfigFile.h"

namespace {

constexpr const char* kAppVersion = "1.0.0";
constexpr const char* kBuildNumber = "1";

// The client reads time through the runtime clock, so under automation every wait (the open request's
// 5 s, retry pauses) runs on virtual time. The wall clock is the start time plus real time for the
// same reason.
class EngineClock : public pangolin::PangolinClock {
public:
    explicit EngineClock(const tu::Clock& clock)
        : mClock(clock),
          mStartMs(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count()) {}
    double GameTime() const override { return mClock.time(); }
    double RealTime() const override { return mClock.realtimeSinceStartup(); }
    double UnscaledDeltaTime() const override { return mClock.unscaledDeltaTime(); }
    std::int64_t UnixTimeMs() const override {
        return mStartMs + std::int64_t(mClock.realtimeSinceStartup() * 1000.0);
    }

private:
    const tu::Clock& mClock;
    std::int64_t mStartMs;
};

}  // namespace

struct GameApp::Impl {
    tu::Engine engine;
    tu::PreferenceStore prefs;
    tu::net::HttpClient http;
    EngineClock clock{engine.clock()};
    std::unique_ptr<pangolin::PangolinCore> core;
    std::unique_ptr<pangolin::PangolinLoader> loader;

    explicit Impl(const std::filesystem::path& profile) : prefs(profile) {}
};

GameApp::GameApp(GameAppOptions options) : mOptions(std::move(options)) {
    std::error_code ec;
    std::filesystem::create_directories(mOptions.profileDir, ec);
    if (ec) tu::Log::Error("Cannot create the profile folder ", mOptions.profileDir.string(), ": ", ec.message());
    tu::Screen::Set(mOptions.screenWidth, mOptions.screenHeight, tu::Screen::kDefaultDpi);
    tu::Pointer::Main().Reset();
    mImpl = std::make_unique<Impl>(mOptions.profileDir);
    Impl& m = *mImpl;

    m.engine.AddHook(tu::Engine::Phase::Input, [] { tu::Pointer::Main().BeginFrame(); });
    m.engine.AddHook(tu::Engine::Phase::Delivery, [&m] {
        m.http.Deliver();
        if (m.core) m.core->Update();
    });
    m.engine.AddHook(tu::Engine::Phase::EndFrame, [&m] {
        tu::Haptics::Global().Update(m.engine.clock().unscaledDeltaTime());
        m.prefs.EndFrame();
    });

    tu::settings::MakerSettings maker = mOptions.configDir.empty()
                                            ? tu::settings::LoadMakerSettings()
                                            : tu::settings::LoadMakerSettings(mOptions.configDir,
                                                                              [](const char* k) { return std::getenv(k); });
    m.core = std::make_unique<pangolin::PangolinCore>(
        pangolin::CoreSettingsFrom(maker, mOptions.profileDir, pangolin::DeviceInfo::FromSystem(kAppVersion, kBuildNumber)),
        m.clock, m.http);

    // The loader decides between consent, a forced update and the game; the game scene is built once
    // the remote configuration is in place.
    pangolin::PangolinLoader::Callbacks callbacks;
    callbacks.loadGame = [this] { LoadGameScene(); };
    callbacks.showConsent = [this](const pangolin::OpenResponse&) {
        tu::Log::Warning("Consent is asked for; accepting on the player's behalf until the consent screen exists");
        mImpl->loader->AcceptConsent();
    };
    callbacks.showForceUpdate = [](const std::string& title, const std::string& text) {
        tu::Log::Error(title, ": ", text);
    };
    m.loader = std::make_unique<pangolin::PangolinLoader>(*m.core, callbacks);
    m.loader->Start();
}

GameApp::~GameApp() { Quit(); }

tu::Engine& GameApp::engine() { return mImpl->engine; }
tu::PreferenceStore& GameApp::prefs() { return mImpl->prefs; }

void GameApp::LoadGameScene() {
    if (!mOptions.remoteConfigPath.empty()) RemoteConfigFile::Load(mOptions.remoteConfigPath);
    mImpl->engine.LoadScene([this](tu::Scene& scene) {
        GameSceneOptions o;
        o.levelsDir = mOptions.assetsDir / "levels";
        o.localeDir = mOptions.assetsDir / "locale";
        o.store = &mImpl->prefs;
        mGame = BuildGameScene(scene, o);
    });
}

void GameApp::SetFocus(bool focused) {
    if (mImpl->core) mImpl->core->OnApplicationFocus(focused);
    if (!focused) mImpl->prefs.Flush();
}

void GameApp::Quit() {
    if (mQuit || !mImpl) return;
    mQuit = true;
    if (mImpl->core) mImpl->core->OnApplicationQuit();
    mImpl->prefs.Flush();
}
