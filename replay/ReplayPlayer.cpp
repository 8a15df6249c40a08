/*
 * Runs the game scene through hooks on the engine's frame phases and checks the state each frame
 * leaves behind. Start verifies the level file, puts back the recorded state and installs the
 * hooks before loading the scene, because loading may already build the level being replayed. Step
 * runs one frame: BeforePointer queues input, AfterUpdate decides when to begin, FrameEnded
 * compares. The armed flag is the handshake between them: Start or Enter sets it, and OnCreating
 * turns it into started. Once over is set, Step returns false.
 */
#include "replay/ReplayPlayer.h"

#include <utility>

#include "analytics/RemoteConfig.h"
#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "game/StartState.h"
#include "game/TapToStartState.h"
#include "platform/core/GameObject.h"
#include "platform/input/Pointer.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/random/Random.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Screen.h"
#include "puzzle/InputManager.h"
#include "replay/AttemptState.h"
#include "replay/StateHash.h"
#include "scene/GameScene.h"

namespace replay {

namespace fs = std::filesystem;

std::string PlaybackResult::Describe(size_t recordedFrames) const {
    // An error hides everything else, and the last message is left for a playback its caller
    // stopped early.
    if (!error.empty()) return error;
    if (same) return "same state at every one of the " + std::to_string(frames) + " frames";
    if (firstDifferentFrame >= 0)
        return "the replay differs from frame " + std::to_string(firstDifferentFrame) + " of " +
               std::to_string(recordedFrames) + " on (" + what + ")";
    return "playback stopped after " + std::to_string(frames) + " of " + std::to_string(recordedFrames) +
           " frames";
}

struct ReplayPlayer::Impl {
    Replay replay;
    PlaybackOptions options;
    tu::PreferenceStore store;
    // Declared after the store and so destroyed before it, since the scene holds a pointer to that
    // store.
    std::unique_ptr<tu::Engine> engine;
    GameSceneRefs game;
    PlaybackResult result;
    bool armed = false;    // the next level built is the attempt
    bool started = false;  // the attempt is under way
    bool over = false;
    bool bootLevelSeen = false;
    bool enterBeforeFrame = false;  // the attempt begins between the next two frames
    int settle = 0;                 // frames since the start-up level was built
    int bootFrames = 0;             // frames before the attempt began
    size_t nextEvent = 0;
    // Frames matched so far, which is also the number of the frame under way: it indexes
    // replay.frames and selects the events to queue.
    uint32_t compared = 0;

    Impl(Replay r, PlaybackOptions o) : replay(std::move(r)), options(std::move(o)) {}

    void Fail(std::string why) {
        result.error = std::move(why);
        over = true;
    }

    // Called as a level starts being built. Unarmed calls are the start-up level or a rebuild
    // during the attempt, and neither may reseed or restore anything.
    void OnCreating(int id) {
        if (!armed) {
            bootLevelSeen = true;
            return;
        }
        armed = false;
        if (id != replay.levelId) {
            Fail("the game started level id " + std::to_string(id) + ", the replay is of " +
                 std::to_string(replay.levelId) + " (" + replay.levelName + ")");
            return;
        }
        // Seeded here, at the same hook where the recorder seeds, so random draws made while
        // booting cannot shift the attempt's sequence.
        tu::Random::Global().Seed(replay.seed);
        RestoreStart(replay.start, engine->clock(), store);
        started = true;
    }

    // Starts the attempt the way the recorded one started (the level's build is what arms it).
    void Enter() {
        GameManager* gm = GameManager::Instance;
        GameplayStateMachine* machine = gm ? gm->GameStateMachine.get() : nullptr;
        if (!gm || !machine || !gm->LevelManager) return Fail("the game scene has no controller");
        StartStates(replay.start, engine->scene());
        ShowScreens(replay.start);
        // Set before the calls below because the level is expected to be built inside them, and
        // OnCreating would otherwise take it for a start-up level.
        armed = true;
        if (replay.start.fromMenu && machine->TapToStartState) {
            tu::GameObject& menu = *machine->TapToStartState;
            // With the menu already current, it is switched off and on again rather than entered
            // through ChangeState.
            if (machine->currentState() == &menu) {
                menu.SetActive(false);
                menu.SetActive(true);
            } else {
                machine->ChangeState(menu);
            }
        } else {
            if (gm->IsTapToStartOpen && gm->StartState) gm->StartState->CreateLevel = true;
            gm->LevelManager->GameOver(true);
            gm->Restart(replay.levelId, false);
        }
        // OnCreating clears the flag, so finding it still set means none of the calls above began
        // building a level.
        if (armed) Fail("the level did not start where the recorded attempt did");
    }

    void BeforePointer() {
        if (!started || over) return;
        if (options.beforeFrame) options.beforeFrame(compared);
        // Relies on events being sorted by frame. With compared at 12 and events on frames 12, 12
        // and 15, two are taken and nextEvent waits at the third.
        while (nextEvent < replay.events.size() && replay.events[nextEvent].frame == compared) {
            const PointerEvent& e = replay.events[nextEvent++];
            // A replay shows no ads: what the finger did on one never reached the game.
            if (e.onAd) continue;
            tu::Pointer::Phase p = e.phase == 'd'   ? tu::Pointer::Phase::Down
                                   : e.phase == 'u' ? tu::Pointer::Phase::Up
                                                    : tu::Pointer::Phase::Move;
            tu::Pointer::Main().Queue(p, {e.x, e.y});
        }
    }

    void AfterUpdate() {
        // A start-up replay never gets past this line, as its attempt begins while the scene
        // loads.
        if (started || armed || over || enterBeforeFrame || replay.start.startUp) return;
        // The short circuit makes settle count only frames on which the level exists: the first
        // two return, the third goes on.
        if (!bootLevelSeen || !game.levelManager || !game.levelManager->LevelCreated() || ++settle <= 2)
            return;
        // Entering here makes the rest of this frame the attempt's frame 0, so its input pass is
        // already over and beforeFrame is first called with 1. Otherwise Step enters ahead of the
        // next frame, which then gets its input as frame 0.
        if (replay.start.inFrame)
            Enter();
        else
            enterBeforeFrame = true;
    }

    void FrameEnded() {
        store.EndFrame();
        if (!started || over) return;
        LevelDigest d = DigestLevel();
        FrameHash h = d.Short();
        // In range as long as the replay has at least one frame, because over is set as soon as
        // compared reaches the end.
        const FrameHash& want = replay.frames[compared];
        result.frames = compared + 1;
        if (!(h == want)) return Differ(compared, h, want);
        // Only a matching frame advances the count. With three recorded frames, the third match
        // brings it to 3 and falls through to the full comparison, which can catch a difference
        // the shortened hashes missed.
        if (++compared < replay.frames.size()) return;
        FinalHash f = d.Full();
        result.finished = true;
        if (f == replay.final) {
            result.same = true;
        } else {
            // The count has already moved past the last frame, hence the minus one. Only the first
            // differing part is named here, while Differ lists them all.
            result.firstDifferentFrame = compared - 1;
            result.what = f.slots != replay.final.slots       ? "slots"
                          : f.tangles != replay.final.tangles ? "tangles"
                                                              : "particles";
        }
        over = true;
    }

    void Differ(uint32_t frame, const FrameHash& h, const FrameHash& want) {
        result.firstDifferentFrame = frame;
        std::string what;
        auto add = [&what](const char* part) { what += what.empty() ? part : std::string(", ") + part; };
        if (h.slots != want.slots) add("slots");
        if (h.tangles != want.tangles) add("tangles");
        if (h.particles != want.particles) add("particles");
        result.what = what;
        over = true;
    }
};

ReplayPlayer::ReplayPlayer(Replay replay, PlaybackOptions options)
    : mImpl(std::make_unique<Impl>(std::move(replay), std::move(options))) {}

ReplayPlayer::~ReplayPlayer() {
    // This hook is static and holds a raw pointer to Impl, so it must go before Impl does.
    // Together with the other globals reset here, it means two players cannot be alive at once.
    LevelManager::OnCreatingLevel = nullptr;
    if (mImpl->engine) mImpl->engine.reset();
    PlayerPreferences::SetPreferenceStore(nullptr);
    pangolin::RemoteConfig::GetInstance().Clear();
}

bool ReplayPlayer::Start() {
    Impl& m = *mImpl;
    const Replay& r = m.replay;
    const fs::path levels = m.options.assetsDir / "levels";
    fs::path file = levels / (r.levelName + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) file = levels / "move_ab" / (r.levelName + ".json");
    if (!fs::is_regular_file(file, ec)) {
        m.Fail("the replay's level " + r.levelName + " is not among this game's levels");
        return false;
    }
    // Checked before any global state is touched, so a refused replay leaves the random source,
    // screen and pointer as they were.
    if (FileSha256(file) != r.levelSha256) {
        m.Fail("the replay was recorded on another version of level " + r.levelName + " (" + file.string() +
               " has changed)");
        return false;
    }
    RestoreRemote(r);
    tu::Screen::Set(r.screenWidth, r.screenHeight, tu::Screen::kDefaultDpi);
    tu::Pointer::Main().Reset();
    InputManager::ResetQueue();
    tu::Random::Global().Seed(r.seed);
    RestorePrefs(r.start, m.store);
    // For a start-up attempt the level built by LoadScene is the attempt itself, so it has to be
    // armed by then.
    m.armed = r.start.startUp;
    m.engine = std::make_unique<tu::Engine>();
    Impl* self = &m;
    // Before the pointer's own pass, so the frame's events are applied in it.
    m.engine->AddHook(tu::Engine::Phase::Input, [self] { self->BeforePointer(); });
    m.engine->AddHook(tu::Engine::Phase::Input, [] { tu::Pointer::Main().BeginFrame(); });
    m.engine->AddHook(tu::Engine::Phase::AfterUpdate, [self] { self->AfterUpdate(); });
    m.engine->AddHook(tu::Engine::Phase::EndFrame, [self] { self->FrameEnded(); });
    LevelManager::OnCreatingLevel = [self](LevelManager&, int id) { self->OnCreating(id); };
    m.engine->LoadScene([self](tu::Scene& scene) {
        GameSceneOptions o;
        o.levelsDir = self->options.assetsDir / "levels";
        o.localeDir = self->options.assetsDir / "locale";
        o.catalogueDir = self->options.assetsDir / "catalogue";
        o.promoDir = self->options.assetsDir / "promo";
        o.store = &self->store;
        self->game = BuildGameScene(scene, o);
    });
    return !m.over;
}

bool ReplayPlayer::Step() {
    Impl& m = *mImpl;
    if (m.over || !m.engine) return false;
    // The flag is cleared as it is read, so Enter runs once.
    if (std::exchange(m.enterBeforeFrame, false)) {
        m.Enter();
        if (m.over) return false;
    }
    m.engine->Frame(1.0 / 60);
    // With the default limit of 600, the 601st frame without a started attempt fails.
    if (!m.started && !m.over && ++m.bootFrames > m.options.maxBootFrames)
        m.Fail("the recorded level never started (" + std::to_string(m.options.maxBootFrames) + " frames)");
    return !m.over;
}

const PlaybackResult& ReplayPlayer::result() const {
    return mImpl->result;
}

// Valid only after Start has passed its level file checks; before that there is no engine.
tu::Engine& ReplayPlayer::engine() {
    return *mImpl->engine;
}

PlaybackResult PlayHeadless(const Replay& replay, const PlaybackOptions& options) {
    ReplayPlayer player(replay, options);
    if (player.Start())
        while (player.Step()) {
        }
    // Copied out before the player is destroyed. If Start failed, it carries the error.
    return player.result();
}

}  // namespace replay
