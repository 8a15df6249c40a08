// twistup: the game executable. Windowed by default; --headless runs the same loop without a window.
#include <SDL2/SDL.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/AssetsDir.h"
#include "app/Automation.h"
#include "app/DesktopFrontEnd.h"
#include "app/GameApp.h"
#include "app/Options.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/fs/Files.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/runtime/Engine.h"
#include "replay/ReplayPlayer.h"

namespace {

volatile std::sig_atomic_t gQuitRequested = 0;
void OnSignal(int) {
    gQuitRequested = 1;
}

// Without SA_RESTART, so a blocking call returns at once; every loop then sees the request, quits
// cleanly and saves.
void InstallQuitSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int RunHeadless(tu::Engine& engine, const tu::Options& o) {
    const double frame = 1.0 / 60;
    for (long i = 0; !gQuitRequested && (!o.frames || i < *o.frames); ++i) engine.Frame(frame);
    return 0;
}

// The commands of a desktop run (the clock and the window); the game adds its own.
void RegisterPlatformCommands(tu::Automation& automation, tu::Engine& engine, DesktopFrontEnd* window) {
    using nlohmann::json;
    automation.Register("advance", [&engine, window](const json& c) {
        double seconds = tu::Automation::Number(c, "seconds", 0, 3600);
        if (window) {
            // With a window every frame is drawn and shown, as a player would see it.
            long frames = long(seconds * 60.0 + 0.01);
            for (long i = 0; i < frames && !gQuitRequested; ++i) {
                window->PumpEvents();
                engine.Frame(1.0 / 60);
                window->Present();
            }
        } else {
            engine.Advance(seconds);
        }
        return json{{"time", engine.clock().time()}, {"frame", engine.clock().frameCount()}};
    });
    automation.Register("screenshot", [window](const json& c) {
        if (!window) return tu::Automation::Error("screenshots need a window (run without --headless)");
        const std::string path = c.at("path").get<std::string>();
        if (path.empty()) return tu::Automation::Error("path is empty");
        if (!window->SaveScreenshot(path)) return tu::Automation::Error("could not write " + path);
        return json{{"path", path}};
    });
}

int RunAutomation(GameApp& app, DesktopFrontEnd* window) {
    tu::Automation automation;
    RegisterPlatformCommands(automation, app.engine(), window);
    app.RegisterAutomation(automation);
    automation.Run(STDIN_FILENO, std::cout, [] { return gQuitRequested != 0; });
    return 0;
}

// Frames of exactly 1/60 s, as many as the real time that passed asks for (a stall drops time rather
// than racing to catch up): the same frames a headless run makes, so a replay plays back bit for bit.
int RunWindowed(GameApp& app, DesktopFrontEnd& window, const tu::Options& o) {
    constexpr double kFrame = 1.0 / 60;
    constexpr int kMaxFramesPerPass = 4;
    const double freq = double(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    double owed = kFrame;  // the first frame at once
    for (long i = 0; !gQuitRequested && (!o.frames || i < *o.frames);) {
        if (!window.PumpEvents()) break;
        uint64_t now = SDL_GetPerformanceCounter();
        owed = std::min(owed + double(now - last) / freq, kMaxFramesPerPass * kFrame);
        last = now;
        if (owed < kFrame) {
            SDL_Delay(1);
            continue;
        }
        for (; owed >= kFrame && (!o.frames || i < *o.frames); owed -= kFrame, ++i)
            app.engine().Frame(kFrame);
        window.Present();
    }
    return 0;
}

// Plays a replay back and says how it ended: 0 when the last frame is the recorded state, 1 when a
// frame differs or the file cannot be played.
int RunReplay(const tu::Options& o, const std::filesystem::path& assets) {
    // The game's own lines (its reports going nowhere, say) would drown the verdict; TWISTUP_LOG asks
    // for them.
    if (!std::getenv("TWISTUP_LOG")) tu::Log::SetLevel(tu::LogLevel::Error);
    replay::ParseResult file = replay::Load(o.replayPath, GameApp::Version());
    if (!file.replay) {
        std::fprintf(stderr, "twistup: %s %s; not played\n", o.replayPath.c_str(), file.error.c_str());
        return 1;
    }
    const replay::Replay& r = *file.replay;
    replay::PlaybackOptions po;
    po.assetsDir = assets;
    replay::ReplayPlayer player(r, po);
    bool ok = player.Start();
    if (ok && o.headless) {
        while (!gQuitRequested && player.Step()) {
        }
    } else if (ok) {
        DesktopFrontEnd window;
        DesktopFrontEnd::Settings ws;
        ws.width = r.screenWidth;
        ws.height = r.screenHeight;
        ws.firstFrameShot = o.screenshotPath;
        ws.vsync = true;
        if (!window.Open(player.engine(), ws)) {
            std::fprintf(stderr, "twistup: no window for the replay\n");
            return 1;
        }
        // Paced by the display; every frame is a whole 1/60 s of game time whatever the display's rate.
        while (!gQuitRequested && window.PumpEvents() && player.Step()) window.Present();
    }
    const replay::PlaybackResult& result = player.result();
    std::string text = result.Describe(r.frames.size());
    std::fprintf(result.same ? stdout : stderr, "twistup: replay of %s: %s\n", r.levelName.c_str(),
                 text.c_str());
    return result.same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tu::ParseResult parsed = tu::ParseOptions(args);
    if (parsed.help) {
        std::fputs(tu::Usage(), stdout);
        return 0;
    }
    if (!parsed.ok) {
        std::fprintf(stderr, "twistup: %s\n%s", parsed.error.c_str(), tu::Usage());
        return 2;
    }
    const tu::Options& o = parsed.options;
    InstallQuitSignals();
    if (o.seed) tu::Random::Global().Seed(*o.seed);

    std::filesystem::path profile =
        o.profileDir.empty() ? tu::files::DefaultProfileDir() : std::filesystem::path(o.profileDir);
    const std::filesystem::path assets =
        tu::FindAssetsDir(o.assetsDir, tu::RunningExecutable(), TWISTUP_ASSETS_DIR);
    tu::Log::Info("Game data from ", assets.string());

    if (!o.replayPath.empty()) {
        // On a profile in memory: a replay never touches the player's save, the network or ads.
        int rc = RunReplay(o, assets);
        SDL_Quit();
        return rc;
    }

    // Before the profile is opened: without a level to play the game would run empty levels that
    // "complete" at once and pay out into the player's real save.
    if (std::string error = GameApp::CheckLevels(assets); !error.empty()) {
        std::fprintf(stderr, "twistup: %s\n", error.c_str());
        return 1;
    }
    // A second instance on the same profile stops here: both would save, and the older state would
    // overwrite the newer one (coins and levels going backwards).
    bool inUse = false;
    std::string lockError;
    tu::files::ProfileLock lock = tu::files::ProfileLock::Acquire(profile, &inUse, &lockError);
    if (!lock.Held()) {
        if (inUse) {
            std::fprintf(stderr, "twistup: profile in use: %s is open in another twistup; close it first\n",
                         profile.c_str());
            return 3;
        }
        tu::Log::Warning("Cannot lock the profile (", lockError, "); going on without the lock");
    }

    int rc = 0;
    {
        // Sound only with a window; headless runs keep the silent device that records what played.
        std::unique_ptr<tu::AudioMixer> audio;
        if (!o.headless) {
            audio = tu::OpenSdlAudioOrNull();
            tu::AudioMixer::SetMain(audio.get());
        }
        GameAppOptions appOptions;
        appOptions.profileDir = profile;
        appOptions.assetsDir = assets;
        appOptions.keepReadOut = o.automation;  // the "events" command reads every queued report
        appOptions.remoteConfigPath = o.remoteConfigPath;
        appOptions.screenWidth = o.width;
        appOptions.screenHeight = o.height;
        GameApp app(appOptions);
        if (o.headless) {
            rc = o.automation ? RunAutomation(app, nullptr) : RunHeadless(app.engine(), o);
        } else {
            DesktopFrontEnd window;
            DesktopFrontEnd::Settings ws;
            ws.width = o.width;
            ws.height = o.height;
            ws.screenshotDir = profile / "screenshots";
            ws.firstFrameShot = o.screenshotPath;
            ws.vsync = !o.automation;
            ws.onSaveReplay = [&app] { app.SaveReplayToProfile(); };
            if (!window.Open(app, ws)) {
                rc = 1;
            } else {
                rc = o.automation ? RunAutomation(app, &window) : RunWindowed(app, window, o);
            }
        }
        app.Quit();
        tu::AudioMixer::SetMain(nullptr);
    }
    SDL_Quit();
    return rc;
}
