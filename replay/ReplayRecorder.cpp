#include "replay/ReplayRecorder.h"

#include <algorithm>
#include <ctime>
#include <thread>
#include <vector>

#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "game/TapToStartState.h"
#include "platform/core/GameObject.h"
#include "platform/fs/Files.h"
#include "platform/input/Pointer.h"
#include "platform/log/Log.h"
#include "platform/mediation/MediationNetwork.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/random/Random.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Screen.h"
#include "replay/AttemptState.h"
#include "replay/StateHash.h"

namespace replay {

namespace fs = std::filesystem;

struct ReplayRecorder::Impl {
    tu::Engine& engine;
    tu::PreferenceStore& prefs;
    Settings settings;
    bool alive = true;
    bool inFrame = false;  // between the input pass and the end of a frame
    // The game controller of the scene at the last frame's end: a level built before the scene's
    // first frame is its start-up level, one built later between two frames is a restart from outside
    // a frame (an automation command's click).
    const GameManager* ranFrame = nullptr;
    bool recording = false;
    bool built = false;  // the level of the attempt has been on screen
    int wonFor = -1;     // frames since the level was won
    bool failed = false;
    Replay current;
    std::optional<Replay> last;
    std::thread writer;  // the last write to the replays folder
    uint64_t written = 0;

    Impl(tu::Engine& e, tu::PreferenceStore& p, Settings s) : engine(e), prefs(p), settings(std::move(s)) {}

    void Begin(LevelManager& levels, int id) {
        if (recording) End("left");
        const LoadedLevel* level = levels.GetLoadedLevel(id);
        if (!level) return;  // an animated level is scripted, not built from a file we can hash
        Replay r;
        r.gameVersion = settings.gameVersion;
        r.levelName = level->name;
        r.levelSha256 = FileSha256(level->source);
        r.levelId = id;
        if (r.levelSha256.empty()) {
            tu::Log::Warning("Replay: cannot read ", level->source.string(),
                             "; this attempt is not recorded");
            return;
        }
        // Each attempt gets a seed of its own, drawn from the game's random source, so it replays on its own.
        tu::Random& random = tu::Random::Global();
        r.seed = uint64_t(uint32_t(random.Range(0, INT32_MAX))) << 31 | uint32_t(random.Range(0, INT32_MAX));
        random.Seed(r.seed);
        CaptureRemote(r);
        // The layout's pixels as they are now (a window may have been resized since start-up): the
        // pointer positions recorded are in them.
        r.screenWidth = tu::Screen::Main().width;
        r.screenHeight = tu::Screen::Main().height;
        r.start = CaptureStart(engine.clock(), prefs);
        r.start.inFrame = inFrame;
        GameManager* gm = GameManager::Instance;
        r.start.startUp = !inFrame && (!gm || gm != ranFrame);
        r.start.fromMenu = gm && gm->TapToStartState && gm->TapToStartState->gameObject().activeInHierarchy();
        current = std::move(r);
        recording = true;
        built = false;
        wonFor = -1;
        failed = false;
    }

    void OnPointer(tu::Pointer::Phase phase, glm::vec2 p) {
        if (!recording) return;
        char c = phase == tu::Pointer::Phase::Down ? 'd' : phase == tu::Pointer::Phase::Up ? 'u' : 'm';
        // Frames are numbered by the hashes taken so far: the frame under way is the next one.
        const bool onAd = tu::mediation::MediationNetwork::Main().Showing().active;
        current.events.push_back({uint32_t(current.frames.size()), c, p.x, p.y, onAd});
    }

    void FrameBegun() { inFrame = true; }

    void FrameEnded() {
        inFrame = false;
        GameManager* gm = GameManager::Instance;
        ranFrame = gm;
        if (!recording) return;
        LevelManager* levels = gm ? gm->LevelManager.get() : nullptr;
        if (!levels) return End("left");
        if (levels->LevelCreated()) built = true;
        LevelDigest d = DigestLevel();
        current.frames.push_back(d.Short());
        current.final = d.Full();
        if (wonFor < 0 && built && LevelSolved()) wonFor = 0;
        if (gm->GameStateMachine && gm->GameStateMachine->currentState() &&
            gm->GameStateMachine->currentState()->name.find("Fail") != std::string::npos)
            failed = true;
        if (wonFor >= 0 && ++wonFor > settings.framesAfterWin) return End("passed");
        if (built && !levels->LevelCreated()) return End(failed ? "failed" : "left");
        if (current.frames.size() >= Replay::kMaxFrames) End("left");
    }

    void End(const char* result) {
        if (!recording) return;
        recording = false;
        if (current.frames.empty()) return;
        current.result = wonFor >= 0 ? "passed" : result;
        last = std::move(current);
        current = {};
        Write(*last);
    }

    void Write(const Replay& r) {
        if (settings.replaysDir.empty()) return;
        if (writer.joinable()) writer.join();
        // The text is made here; the disk work (fsync) goes to a thread so no frame waits for it.
        std::string text = r.ToJson();
        fs::path dir = settings.replaysDir;
        fs::path path = dir / (std::to_string(++written) + "-" + ReplayFileName(r));
        size_t keep = settings.keep;
        writer = std::thread([dir, path, text = std::move(text), keep] {
            std::string error;
            if (!tu::files::WriteAtomic(path, text, &error)) {
                tu::Log::Warning("Replay: cannot write ", path.string(), ": ", error);
                return;
            }
            std::vector<fs::directory_entry> files;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(dir, ec))
                if (e.is_regular_file(ec) && e.path().extension() == ".json") files.push_back(e);
            if (files.size() <= keep) return;
            std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
                std::error_code e1, e2;
                auto ta = a.last_write_time(e1), tb = b.last_write_time(e2);
                return ta != tb ? ta < tb : a.path() < b.path();
            });
            for (size_t i = 0; i + keep < files.size(); ++i) fs::remove(files[i].path(), ec);
        });
    }
};

ReplayRecorder::ReplayRecorder(tu::Engine& engine, tu::PreferenceStore& prefs, Settings settings)
    : mImpl(std::make_shared<Impl>(engine, prefs, std::move(settings))) {
    std::weak_ptr<Impl> weak = mImpl;
    engine.AddHook(tu::Engine::Phase::Input, [weak] {
        if (auto m = weak.lock()) m->FrameBegun();
    });
    engine.AddHook(tu::Engine::Phase::EndFrame, [weak] {
        if (auto m = weak.lock()) m->FrameEnded();
    });
    LevelManager::OnCreatingLevel = [weak](LevelManager& levels, int id) {
        if (auto m = weak.lock()) m->Begin(levels, id);
    };
    tu::Pointer::Main().onApplied = [weak](tu::Pointer::Phase phase, glm::vec2 p) {
        if (auto m = weak.lock()) m->OnPointer(phase, p);
    };
}

ReplayRecorder::~ReplayRecorder() {
    Finish();
    LevelManager::OnCreatingLevel = nullptr;
    tu::Pointer::Main().onApplied = nullptr;
    if (mImpl->writer.joinable()) mImpl->writer.join();
}

bool ReplayRecorder::Recording() const {
    return mImpl->recording;
}

std::optional<Replay> ReplayRecorder::Current() const {
    if (mImpl->recording && !mImpl->current.frames.empty()) {
        Replay r = mImpl->current;
        r.result = "left";
        return r;
    }
    return mImpl->last;
}

bool ReplayRecorder::SaveCurrent(const fs::path& path, std::string* error) const {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (path.empty() || path.extension() != ".json" || path.filename() == ".json")
        return fail("a replay is saved to a path ending in .json");
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec))) return fail(path.string() + " is a folder");
    std::optional<Replay> r = Current();
    if (!r) return fail("no level has been played yet");
    std::string why;
    if (!tu::files::WriteAtomic(path, r->ToJson(), &why))
        return fail("cannot write " + path.string() + ": " + why);
    return true;
}

void ReplayRecorder::Finish() {
    mImpl->End("left");
}

std::string ReplayFileName(const Replay& r) {
    char stamp[32];
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return std::string("replay-") + stamp + "-" + r.levelName + ".json";
}

}  // namespace replay
