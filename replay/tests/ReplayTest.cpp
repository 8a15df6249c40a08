// Replays of shipped levels played through the real game: recorded, played back to the same state
// bit for bit, told apart after a physics change, and refused when they are not ours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/core/Scene.h"
#include "platform/fs/Files.h"
#include "platform/input/Pointer.h"
#include "platform/physics/Solver.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/RopeSolver.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayRecorder.h"
#include "scene/testing/GameSession.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using replay::Replay;

const fs::path kAssets = TWISTUP_ASSETS_DIR;

std::vector<std::pair<int, int>> SolutionOf(const std::string& level) {
    std::ifstream in(kAssets / "levels" / (level + ".json"));
    json j = json::parse(in);
    std::vector<std::pair<int, int>> moves;
    for (const json& m : j.at("Solution")) moves.emplace_back(m[0].get<int>(), m[1].get<int>());
    return moves;
}

// The game from start-up on the shipped levels, every attempt recorded.
struct RecordedGame {
    std::unique_ptr<replay::ReplayRecorder> recorder;
    std::unique_ptr<scenetest::GameSession> session;

    explicit RecordedGame(int lastLevel) {
        scenetest::GameSessionOptions o;
        o.levelsDir = kAssets / "levels";
        o.localeDir = kAssets / "locale";
        o.catalogueDir = kAssets / "catalogue";
        o.prefs = {{"LastLevel", lastLevel}};
        o.beforeScene = [this](tu::Engine& engine, tu::PreferenceStore& store) {
            replay::ReplayRecorder::Settings s;
            s.gameVersion = "test";
            recorder = std::make_unique<replay::ReplayRecorder>(engine, store, s);
        };
        session = std::make_unique<scenetest::GameSession>(o);
    }
    ~RecordedGame() {
        session.reset();
        recorder.reset();
    }

    bool Created() {
        return session->AdvanceUntil([&] { return session->game.levelManager->LevelCreated(); }, 10);
    }
    // Taps the level's solution at a player's pace, dragging nothing; true once the level is won.
    bool Solve(const std::string& level) {
        session->engine->Advance(1.0);
        if (session->State() == "TapToStartState") {
            // The menu in front of every level after the first: a tap anywhere starts it.
            for (auto phase : {tu::Pointer::Phase::Move, tu::Pointer::Phase::Down, tu::Pointer::Phase::Up})
                tu::Pointer::Main().Queue(phase, {270, 700});
            session->engine->Advance(1.5);
        }
        for (auto [from, to] : SolutionOf(level)) {
            if (!session->Tap(from)) return false;
            session->engine->Advance(0.6);
            if (!session->Tap(to)) return false;
            session->engine->Advance(2.0);
        }
        return session->AdvanceUntil([&] { return !recorder->Recording(); }, 20);
    }
};

replay::PlaybackOptions Options() {
    replay::PlaybackOptions o;
    o.assetsDir = kAssets;
    return o;
}

Replay Reparsed(const Replay& r) {
    replay::ParseResult p = replay::Parse(r.ToJson(), "test");
    EXPECT_TRUE(p.replay) << p.error;
    return p.replay ? *p.replay : r;
}

// A finger's tap on the middle of a widget of the interface, found by name among the active ones.
bool TapWidget(scenetest::GameSession& session, const std::string& name) {
    for (tu::Button* b : session.engine->scene().FindComponents<tu::Button>()) {
        if (b->gameObject().name != name || !b->gameObject().activeInHierarchy()) continue;
        auto* rect = b->gameObject().GetComponent<tu::RectTransform>();
        if (!rect) return false;
        const glm::vec2 p = rect->ScreenRect().center();
        for (auto phase : {tu::Pointer::Phase::Move, tu::Pointer::Phase::Down, tu::Pointer::Phase::Up})
            tu::Pointer::Main().Queue(phase, p);
        return true;
    }
    return false;
}

// Level1 from start-up (the level is built as the scene is), Level2 after it in the same run (built
// from the level-end screen's next-level step, inside a frame, on a clock long past zero). Level1's
// end asks for a rating: answered before Level2 is built, or left open over Level2's menu and answered
// with taps in the attempt, where the prompt is what those taps hit.
TEST(Replay, PassesOfShippedLevelsReplayToTheSameFinalState) {
    const struct Case {
        const char* name;
        bool promptLeftOpen;
    } cases[] = {{"rating answered before", false}, {"rating prompt left open over the menu", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedGame game(0);
        ASSERT_TRUE(game.Created());
        ASSERT_TRUE(game.Solve("Level1"));
        std::optional<Replay> first = game.recorder->Current();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->levelName, "Level1");
        EXPECT_EQ(first->result, "passed");
        EXPECT_FALSE(first->start.inFrame);
        EXPECT_FALSE(first->events.empty());

        // On to the next level from inside a frame, as the level-end screen's claim button does it.
        GameManager* gm = GameManager::Instance;
        ASSERT_TRUE(gm);
        std::function<void()> inFrame;
        game.session->engine->AddHook(tu::Engine::Phase::AfterUpdate, [&] {
            if (inFrame) std::exchange(inFrame, nullptr)();
        });
        ASSERT_TRUE(game.session->AdvanceUntil(
            [&] { return gm->LevelCompletedPanel && gm->LevelCompletedPanel->activeInHierarchy(); }, 10));
        ASSERT_TRUE(gm->rateUsContent && gm->rateUsContent->activeSelf());
        if (!c.promptLeftOpen) gm->CloseRateUs();
        inFrame = [&] {
            for (tu::Button* b : game.session->engine->scene().FindComponents<tu::Button>())
                if (b->gameObject().name == "CoinButton" && b->gameObject().activeInHierarchy()) b->Click();
        };
        ASSERT_TRUE(game.session->AdvanceUntil(
            [&] { return game.recorder->Recording() && game.session->game.levelManager->LevelCreated(); },
            10));
        if (c.promptLeftOpen) {
            // Three stars and submit, each tap on the prompt once its card has popped in.
            game.session->engine->Advance(1.0);
            ASSERT_TRUE(TapWidget(*game.session, "Star3"));
            game.session->engine->Advance(0.5);
            ASSERT_TRUE(TapWidget(*game.session, "RateUsSubmit"));
            game.session->engine->Advance(0.5);
            ASSERT_FALSE(gm->rateUsContent->activeSelf());
        }
        ASSERT_TRUE(game.Solve("Level2"));
        std::optional<Replay> second = game.recorder->Current();
        ASSERT_TRUE(second);
        EXPECT_EQ(second->levelName, "Level2");
        EXPECT_EQ(second->result, "passed");
        EXPECT_TRUE(second->start.inFrame);
        EXPECT_GT(second->start.clock.time, 5.0);
        ASSERT_TRUE(second->start.shown);
        const std::vector<std::string>& shown = *second->start.shown;
        EXPECT_EQ(std::find(shown.begin(), shown.end(), "RateUsPanel") != shown.end(), c.promptLeftOpen);
        game.session.reset();

        for (const Replay& r : {*first, *second}) {
            SCOPED_TRACE(r.levelName);
            replay::PlaybackResult p = replay::PlayHeadless(Reparsed(r), Options());
            EXPECT_TRUE(p.same) << p.Describe(r.frames.size());
            EXPECT_EQ(p.frames, r.frames.size());
        }
    }
}

// Level2 restarted after a while of play: from a tapped restart button (inside a frame) and from an
// automation command's click (between two frames, which is not the start-up).
TEST(Replay, RestartsFromPlayReplayToTheSameFinalState) {
    const struct Case {
        const char* name;
        bool inFrame;
    } cases[] = {{"restart inside a frame", true}, {"restart between two frames", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedGame game(1);
        ASSERT_TRUE(game.Created());
        game.session->engine->Advance(1.0);
        for (auto phase : {tu::Pointer::Phase::Move, tu::Pointer::Phase::Down, tu::Pointer::Phase::Up})
            tu::Pointer::Main().Queue(phase, {270, 700});
        game.session->engine->Advance(2.0);
        const auto solution = SolutionOf("Level2");
        ASSERT_TRUE(game.session->Tap(solution[0].first));
        game.session->engine->Advance(1.0);
        GameManager* gm = GameManager::Instance;
        std::function<void()> inFrame;
        if (c.inFrame) {
            inFrame = [gm] { gm->Restart_OnClick(); };
            game.session->engine->AddHook(tu::Engine::Phase::AfterUpdate, [&inFrame] {
                if (inFrame) std::exchange(inFrame, nullptr)();
            });
            game.session->engine->Advance(scenetest::GameSession::kFrame);
        } else {
            gm->Restart_OnClick();
        }
        ASSERT_TRUE(game.recorder->Recording());
        ASSERT_TRUE(game.Solve("Level2"));
        Replay r = *game.recorder->Current();
        EXPECT_EQ(r.start.inFrame, c.inFrame);
        EXPECT_FALSE(r.start.startUp);
        EXPECT_FALSE(r.start.fromMenu);
        game.session.reset();
        replay::PlaybackResult p = replay::PlayHeadless(Reparsed(r), Options());
        EXPECT_TRUE(p.same) << p.Describe(r.frames.size());
    }
}

// A replay recorded before the gravity changed: playback runs the same until the first frame that
// steps the physics under the new gravity, and stops there.
TEST(Replay, PhysicsChangeIsReportedAtTheFirstFrameThatRunsUnderIt) {
    RecordedGame game(0);
    ASSERT_TRUE(game.Created());
    ASSERT_TRUE(game.Solve("Level1"));
    Replay r = *game.recorder->Current();
    game.session.reset();

    for (uint32_t changeAt : {0u, 7u, 100u}) {
        SCOPED_TRACE(changeAt);
        replay::PlaybackOptions o = Options();
        std::unique_ptr<replay::ReplayPlayer> player;
        uint64_t stepsAtChange = 0;
        o.beforeFrame = [&](uint32_t frame) {
            if (frame != changeAt) return;
            stepsAtChange = player->engine().clock().fixedStepCount();
            RopeSolver* solver = GameManager::Instance->Solver->GetComponent<RopeSolver>();
            tu::physics::SolverSettings s = solver->settings;
            s.gravity.y *= 1.5f;
            solver->ApplySettings(s);
        };
        std::map<uint32_t, uint64_t> stepsAt;  // physics steps run before each frame's own
        auto change = o.beforeFrame;
        o.beforeFrame = [&](uint32_t frame) {
            stepsAt[frame] = player->engine().clock().fixedStepCount();
            change(frame);
        };
        player = std::make_unique<replay::ReplayPlayer>(r, o);
        ASSERT_TRUE(player->Start());
        while (player->Step()) {
        }
        const replay::PlaybackResult& p = player->result();
        ASSERT_GE(p.firstDifferentFrame, int64_t(changeAt)) << p.Describe(r.frames.size());
        EXPECT_FALSE(p.same);
        EXPECT_EQ(p.what, "particles");
        // No physics step ran between the change and the frame reported, and that frame ran one.
        const uint32_t at = uint32_t(p.firstDifferentFrame);
        EXPECT_EQ(stepsAt[at], stepsAtChange);
        EXPECT_GT(player->engine().clock().fixedStepCount(), stepsAt[at]);
    }
}

}  // namespace

namespace {

// One recorded pass shared by the file tests below.
const Replay& RecordedPass() {
    static const Replay r = [] {
        RecordedGame game(0);
        EXPECT_TRUE(game.Created());
        EXPECT_TRUE(game.Solve("Level1"));
        return game.recorder->Current().value_or(Replay{});
    }();
    return r;
}

TEST(ReplayFile, RoundTripsEveryField) {
    const Replay& r = RecordedPass();
    ASSERT_FALSE(r.frames.empty());
    replay::ParseResult p = replay::Parse(r.ToJson(), "test");
    ASSERT_TRUE(p.replay) << p.error;
    EXPECT_EQ(p.replay->ToJson(), r.ToJson());
    EXPECT_EQ(p.replay->events, r.events);
    EXPECT_EQ(p.replay->frames, r.frames);
    EXPECT_EQ(p.replay->start.clock.accumulator, r.start.clock.accumulator);
}

// Files that are not a whole replay of this game, or whose level is not the one it was made on.
TEST(ReplayFile, RefusesForeignAndTamperedFiles) {
    const json good = json::parse(RecordedPass().ToJson());
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        const char* says;
    } cases[] = {
        {"other version of the game", [](json& j) { j["game"] = "0.9"; }, "recorded by version 0.9"},
        {"other format version", [](json& j) { j["version"] = 7; }, "format version"},
        {"not a replay", [](json& j) { j["format"] = "save"; }, "not a TwistUp replay"},
        {"level path", [](json& j) { j["level"]["name"] = "../prefs"; }, "names no level"},
        {"short digest", [](json& j) { j["level"]["sha256"] = "abc"; }, "SHA-256"},
        {"frames not base64", [](json& j) { j["frames"] = "!!!!"; }, "frame hashes"},
        {"no frames", [](json& j) { j["frames"] = ""; }, "no frames"},
        {"event past the end",
         [](json& j) {
             j["events"].push_back({1u << 30, "d", 1, 1});
         },
         "out of order"},
        {"event phase", [](json& j) { j["events"][0][1] = "x"; }, "phase"},
        {"event mark", [](json& j) { j["events"][0].push_back("menu"); }, "an event is not"},
        {"event position", [](json& j) { j["events"][0][2] = 1e300; }, "position"},
        {"missing clock", [](json& j) { j["start"].erase("clock"); }, "\"clock\" is missing"},
        {"negative time", [](json& j) { j["start"]["clock"]["time"] = -1; }, "out of range"},
        {"saved value kind", [](json& j) { j["start"]["prefs"]["ints"]["COIN"] = "many"; }, "COIN"},
        {"remote unpaired", [](json& j) { j["remote"]["data"]["keys"].push_back("x"); }, "pair up"},
        {"result", [](json& j) { j["result"] = "won"; }, "result"},
        {"screens missing", [](json& j) { j["start"].erase("shown"); }, "\"shown\" is missing"},
        {"screen name", [](json& j) { j["start"]["shown"].push_back(7); }, "not a text"},
        {"entry both ways",
         [](json& j) {
             j["start"]["entry"]["inFrame"] = true;
             j["start"]["entry"]["startUp"] = true;
         },
         "start-up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json j = good;
        c.change(j);
        replay::ParseResult p = replay::Parse(j.dump(), "test");
        EXPECT_FALSE(p.replay);
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
    }
    for (std::string text : {std::string("not json"), std::string("[]"), good.dump().substr(0, 200),
                             std::string(Replay::kMaxFileBytes + 1, ' ')}) {
        replay::ParseResult p = replay::Parse(text, "test");
        EXPECT_FALSE(p.replay);
        EXPECT_FALSE(p.error.empty());
    }

    // A replay of a level whose file has changed since cannot be played: refused before the game starts.
    Replay other = RecordedPass();
    other.levelSha256 = std::string(64, '0');
    replay::PlaybackResult p = replay::PlayHeadless(other, Options());
    EXPECT_NE(p.error.find("another version of level Level1"), std::string::npos) << p.error;
    other.levelName = "NoSuchLevel";
    p = replay::PlayHeadless(other, Options());
    EXPECT_NE(p.error.find("not among this game's levels"), std::string::npos) << p.error;
}

// Files of format version 1 knew nothing of the screens up at the start: still read, and played on
// the screens the game shows by itself (right for every attempt that began with none left open).
TEST(ReplayFile, ReadsFormatVersionOne) {
    json old = json::parse(RecordedPass().ToJson());
    ASSERT_EQ(old["version"], Replay::kFormatVersion);
    old["version"] = 1;
    old["start"].erase("shown");
    old["start"]["game"].erase("inputEnabled");
    old["start"]["entry"].erase("startUp");
    replay::ParseResult p = replay::Parse(old.dump(), "test");
    ASSERT_TRUE(p.replay) << p.error;
    EXPECT_FALSE(p.replay->start.shown);
    EXPECT_FALSE(p.replay->start.inputEnabled);
    EXPECT_TRUE(p.replay->start.startUp);
    EXPECT_EQ(json::parse(p.replay->ToJson()), old);
    replay::PlaybackResult played = replay::PlayHeadless(*p.replay, Options());
    EXPECT_TRUE(played.same) << played.Describe(p.replay->frames.size());
}

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("tu-replay-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Restarts in a row: every attempt lands in the folder, only the newest are kept; saving elsewhere
// takes a .json path and writes over a symlink without following it.
TEST(ReplayRecorder, KeepsTheNewestAttemptsAndSavesOnRequest) {
    TempDir dir;
    {
        scenetest::GameSessionOptions o;
        o.levelsDir = kAssets / "levels";
        std::unique_ptr<replay::ReplayRecorder> recorder;
        o.beforeScene = [&](tu::Engine& engine, tu::PreferenceStore& store) {
            replay::ReplayRecorder::Settings s;
            s.gameVersion = "test";
            s.replaysDir = dir.path / "replays";
            s.keep = 3;
            recorder = std::make_unique<replay::ReplayRecorder>(engine, store, s);
        };
        scenetest::GameSession session(o);
        for (int i = 0; i < 5; ++i) {
            session.engine->Advance(0.5);
            session.game.gameManager->Restart_OnClick();
        }
        session.engine->Advance(0.5);

        std::string error;
        EXPECT_FALSE(recorder->SaveCurrent(dir.path / "replay.txt", &error));
        EXPECT_NE(error.find(".json"), std::string::npos);
        EXPECT_FALSE(recorder->SaveCurrent(dir.path, &error));
        const fs::path target = dir.path / "elsewhere.json";
        std::ofstream(target) << "keep me";
        fs::create_symlink(target, dir.path / "link.json");
        EXPECT_TRUE(recorder->SaveCurrent(dir.path / "link.json", &error)) << error;
        EXPECT_FALSE(fs::is_symlink(dir.path / "link.json"));
        EXPECT_EQ(*tu::files::Read(target, 100), "keep me");
        replay::ParseResult saved = replay::Load(dir.path / "link.json", "test");
        ASSERT_TRUE(saved.replay) << saved.error;
        EXPECT_EQ(saved.replay->levelName, "Level1");
        recorder.reset();
    }
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir.path / "replays")) {
        ++files;
        replay::ParseResult p = replay::Load(e.path(), "test");
        EXPECT_TRUE(p.replay) << e.path() << ": " << p.error;
    }
    EXPECT_EQ(files, 3u);
}

}  // namespace
