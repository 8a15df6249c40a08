/*
 * Checks that level files written by LevelAssets come back unchanged and that bad files are
 * refused with a useful log line. The helpers build one rich snapshot, which tests write, read
 * back and compare, or spoil as JSON before writing. Later tests cover the two-step load, in which
 * a folder read fetches heads and Complete adds ropes and rods, and require it to agree with a
 * whole read. Two tests without files check positions and counts computed from level records.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game/LevelAssets.h"
#include "platform/log/Log.h"

namespace {

// Gives a test an empty folder of its own. Process id and test name are part of the path, so tests
// running side by side do not share files.
struct Assets : ::testing::Test {
    std::filesystem::path dir;
    tu::LogCapture log;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("tu_levels_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an interrupted run with the same process id may have left, since a stray
        // file would change what a folder read finds.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next line reads it.
    void WriteText(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

// Fills the arrays with n entries each, as readers require equal lengths. Values vary with the
// index and the seed, so swapped, dropped or repeated elements show up in a comparison.
tu::physics::RopeSolverData Particles(int n, float seed) {
    tu::physics::RopeSolverData d;
    for (int i = 0; i < n; ++i) {
        float f = seed + float(i) * 0.1f;
        d.Positions.push_back({f, f * 2, -f});
        d.RestPositions.push_back({f * 0.3f, 0, 0, 1});
        d.Orientations.push_back(glm::normalize(glm::quat(1, f, 0, 0)));
        d.RestOrientations.push_back(glm::quat(1, 0, 0, 0));
        d.Velocities.push_back({0, -f, 0});
        d.AngularVelocities.push_back({f, 0, 0});
        // The first particle has zero inverse mass, so a zero must be accepted. One third has no
        // finite decimal form and comes back equal only if enough digits are written.
        d.InvMasses.push_back(i == 0 ? 0.0f : 1.0f / 3);
        d.InvRotationalMasses.push_back(0.5f);
        d.Phases.push_back(0x1000000 | i);
        d.PrincipalRadii.push_back({0.025f, 0.025f, 0.025f});
        d.Colors.push_back({0.9f, 0.1f, f, 1});
    }
    return d;
}

// A valid level with details that are easy to lose: rope indices 0 and 4 with a gap between them,
// ropes with different numbers of ends and particles, one locked rod, and free path slots marked
// with -1. The rods name just these two ropes; a test that changes one side must keep the other in
// step unless it wants the file refused.
LoadedLevel Snapshot() {
    LoadedLevel l;
    l.GameModeInfo = GameModeInfo(int32_t(GameModes::MOVE), 7, 12);
    l.RopeID = 3;
    l.EnvironmentID = 2;
    l.Icon = "level_13";
    RopeData a;
    a.RopeIndex = 0;
    a.RopeHandlePositions = {{-0.35f, 0.1f, 0}, {0.35f, 0.1f, 0}};
    a.RopeHandleRotations = {glm::quat(1, 0, 0, 0), glm::normalize(glm::quat(0.7f, 0, 0.7f, 0))};
    a.RopeSolverData = Particles(5, 0.123456789f);
    // Starts as a copy and gets a third end. Position and rotation are added together, because a
    // file whose two lists differ in length is rejected.
    RopeData b = a;
    b.RopeIndex = 4;
    b.RopeHandlePositions.push_back({0, 0.2f, 0.1f});
    b.RopeHandleRotations.push_back(glm::quat(1, 0, 0, 0));
    b.RopeSolverData = Particles(3, 1.0f / 3);
    l.Ropes = {a, b};
    l.Rods = {{{-0.35f, 0.033f, 0}, {{true, 0}, {true, 4}, {false, -1}}, true, 0},
              {{0.35f, 0.033f, 0}, {{true, 0}, {false, -1}}, false, 1}};
    return l;
}

// Compares with exact equality, not a tolerance, since a snapshot must restore the very same
// simulation state.
void ExpectSameParticles(const tu::physics::RopeSolverData& a, const tu::physics::RopeSolverData& b) {
    EXPECT_EQ(a.Positions, b.Positions);
    EXPECT_EQ(a.RestPositions, b.RestPositions);
    EXPECT_EQ(a.Orientations, b.Orientations);
    EXPECT_EQ(a.RestOrientations, b.RestOrientations);
    EXPECT_EQ(a.Velocities, b.Velocities);
    EXPECT_EQ(a.AngularVelocities, b.AngularVelocities);
    EXPECT_EQ(a.InvMasses, b.InvMasses);
    EXPECT_EQ(a.InvRotationalMasses, b.InvRotationalMasses);
    EXPECT_EQ(a.Phases, b.Phases);
    EXPECT_EQ(a.PrincipalRadii, b.PrincipalRadii);
    EXPECT_EQ(a.Colors, b.Colors);
}

TEST_F(Assets, ASnapshotSurvivesWritingAndReadingBitForBit) {
    LoadedLevel original = Snapshot();
    ASSERT_TRUE(LevelAssets::Write(original, dir / "Level_13.json"));
    auto read = LevelAssets::ReadLoadedLevel(dir / "Level_13.json");
    ASSERT_TRUE(read);
    // The name is not part of the snapshot built above; it comes from the file name without its
    // extension.
    EXPECT_EQ(read->name, "Level_13");
    EXPECT_EQ(read->GameModeInfo.Mode, 1);
    EXPECT_EQ(read->GameModeInfo.MaxValue, 7);
    EXPECT_EQ(read->GameModeInfo.LevelID_Index, 12);
    // The snapshot never sets a current value, and -1 is what the record must hold after reading.
    EXPECT_EQ(read->GameModeInfo.CurrentValue, -1);
    EXPECT_EQ(read->RopeID, 3);
    EXPECT_EQ(read->EnvironmentID, 2);
    EXPECT_EQ(read->Icon, "level_13");
    ASSERT_EQ(read->Ropes.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read->Ropes[i].RopeIndex, original.Ropes[i].RopeIndex);
        EXPECT_EQ(read->Ropes[i].RopeHandlePositions, original.Ropes[i].RopeHandlePositions);
        EXPECT_EQ(read->Ropes[i].RopeHandleRotations, original.Ropes[i].RopeHandleRotations);
        ExpectSameParticles(read->Ropes[i].RopeSolverData, original.Ropes[i].RopeSolverData);
    }
    ASSERT_EQ(read->Rods.size(), 2u);
    // Float vectors are compared exactly here too, so rounding in the text form would fail the
    // test.
    EXPECT_EQ(read->Rods[0].RodPosition, original.Rods[0].RodPosition);
    EXPECT_TRUE(read->Rods[0].IsLocked);
    EXPECT_EQ(read->Rods[1].RodName, 1);
    ASSERT_EQ(read->Rods[0].Paths.size(), 3u);
    EXPECT_TRUE(read->Rods[0].Paths[1].IsFull);
    EXPECT_EQ(read->Rods[0].Paths[1].RopeIndex, 4);
    EXPECT_EQ(read->Rods[0].Paths[2].RopeIndex, -1);
    // One locked rod is enough: the second rod is not locked.
    EXPECT_TRUE(read->IsLevelLocked());
}

TEST_F(Assets, AnAnimatedLevelSurvivesWritingAndReading) {
    // The first list holds the steps and the second the sticks. The second stick is locked, which
    // alone must make the level count as locked after reading.
    Level original({{0, 0, 1}, {0, 0, 1}, {0, 1, 1}, {1, 1, 2}}, {{0, 1, false}, {1, 1, true}});
    original.GameModeInfo = GameModeInfo(int32_t(GameModes::TIME), 60, 4);
    ASSERT_TRUE(LevelAssets::Write(original, dir / "Anim.json"));
    auto read = LevelAssets::ReadLevel(dir / "Anim.json");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->ActionDatas.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(read->ActionDatas[i].IsEqual(original.ActionDatas[i]));
    EXPECT_EQ(read->StickDatas[1].Y_Position, 1);
    EXPECT_TRUE(read->IsLevelLocked());
    EXPECT_EQ(read->GameModeInfo.MaxValue, 60);
}

// Every bad file is logged with its path and yields no level; nothing half-read gets through.
TEST_F(Assets, BadFilesAreLoggedWithTheirPathAndAbsent) {
    // Each case spoils its own copy of this valid level, so one defect at a time is present and
    // the logged reason can be tied to it.
    nlohmann::json good = LevelAssets::ToJson(Snapshot());
    // The reason is a fragment that the log must contain. Some cases sit right at a limit: ten
    // rods are one more than the 9 allowed, rope 9 is not among the snapshot's ropes 0 and 4, and
    // 1e300 is valid JSON and fits a double but overflows a float.
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> spoil;
        const char* reason;
    } cases[] = {
        {"missing_mode", [](auto& j) { j.erase("GameModeInfo"); }, "GameModeInfo"},
        {"text_id", [](auto& j) { j["GameModeInfo"]["LevelID_Index"] = "3"; }, "LevelID_Index"},
        {"negative_id", [](auto& j) { j["GameModeInfo"]["LevelID_Index"] = -2; }, "negative"},
        {"short_vector",
         [](auto& j) {
             // An array of two numbers where a position needs three.
             j["Rods"][0]["RodPosition"] = {1, 2};
         },
         "RodPosition"},
        {"null_number", [](auto& j) { j["Ropes"][0]["RopeSolverData"]["InvMasses"][1] = nullptr; },
         "InvMasses"},
        {"ragged_particles", [](auto& j) { j["Ropes"][1]["RopeSolverData"]["Colors"].erase(0); },
         "differ in length"},
        {"no_ends",
         [](auto& j) {
             // Both lists are emptied, so their lengths still agree and the file fails for having
             // no ends rather than for a mismatch.
             j["Ropes"][0]["RopeHandlePositions"] = nlohmann::json::array();
             j["Ropes"][0]["RopeHandleRotations"] = nlohmann::json::array();
         },
         "no rope ends"},
        {"ends_mismatch", [](auto& j) { j["Ropes"][0]["RopeHandleRotations"].erase(0); }, "differ in length"},
        {"unknown_rope", [](auto& j) { j["Rods"][1]["Paths"][0]["RopeIndex"] = 9; }, "rope 9"},
        {"ten_rods",
         [](auto& j) {
             while (j["Rods"].size() < 10) j["Rods"].push_back(j["Rods"][0]);
         },
         "9 rods"},
        {"shared_rope_index", [](auto& j) { j["Ropes"][1]["RopeIndex"] = 0; }, "share"},
        {"negative_mass", [](auto& j) { j["Ropes"][0]["RopeSolverData"]["InvMasses"][0] = -1; }, "negative"},
        {"huge_number", [](auto& j) { j["Rods"][0]["RodPosition"][0] = 1e300; }, "finite"},
    };
    for (const auto& c : cases) {
        nlohmann::json j = good;
        c.spoil(j);
        WriteText(std::string(c.name) + ".json", j.dump());
        // A new capture for each case keeps the message of an earlier one from satisfying this
        // check. Quiet is set because these errors are expected.
        tu::LogCapture caseLog;
        caseLog.quiet = true;
        EXPECT_FALSE(LevelAssets::ReadLoadedLevel(dir / (std::string(c.name) + ".json"))) << c.name;
        EXPECT_TRUE(caseLog.Contains((dir / (std::string(c.name) + ".json")).string())) << c.name;
        EXPECT_TRUE(caseLog.Contains(c.reason)) << c.name;
    }
    // Cutting the text after 200 characters leaves brackets open, so this fails in the parser and
    // not in a field check.
    WriteText("truncated.json", good.dump().substr(0, 200));
    EXPECT_FALSE(LevelAssets::ReadLoadedLevel(dir / "truncated.json"));
    EXPECT_FALSE(LevelAssets::ReadLoadedLevel(dir / "does_not_exist.json"));
    EXPECT_TRUE(log.Contains("does_not_exist.json"));
}

// The script has one stick, whose index is 0, while its step goes to 3. Accepting it would leave a
// step that points past the end of the stick list.
TEST_F(Assets, AScriptNamingAMissingRodIsRejected) {
    WriteText("bad.json", R"({"GameModeInfo": {"Mode": 0, "MaxValue": 0, "LevelID_Index": 0},
        "StickDatas": [{"X_Position": 0, "Y_Position": 0, "IsLocked": false}],
        "ActionDatas": [{"FromName": 0, "ToName": 3, "RopeIndex": 0}]})");
    EXPECT_FALSE(LevelAssets::ReadLevel(dir / "bad.json"));
    EXPECT_TRUE(log.Contains("names a rod"));
}

TEST_F(Assets, AFolderLoadsBothFormsSortedByIdAndSkipsBadFiles) {
    LoadedLevel a = Snapshot();
    a.GameModeInfo.LevelID_Index = 2;
    LoadedLevel b = Snapshot();
    b.GameModeInfo.LevelID_Index = 0;
    // Has the same id as A under another file name. A is kept, C is dropped, and the log names C
    // together with the repeated id.
    LoadedLevel dup = Snapshot();
    dup.GameModeInfo.LevelID_Index = 2;
    ASSERT_TRUE(LevelAssets::Write(a, dir / "A.json"));
    ASSERT_TRUE(LevelAssets::Write(b, dir / "B.json"));
    ASSERT_TRUE(LevelAssets::Write(dup, dir / "C.json"));
    // The animated form goes into its own list, so it does not add to the count of snapshots.
    ASSERT_TRUE(LevelAssets::Write(Level({{0, 0, 0}}, {{1, 1, false}}), dir / "Anim.json"));
    WriteText("broken.json", "{");
    WriteText("neither.json", "{}");
    WriteText("notes.txt", "not a level");
    auto c = LevelAssets::ReadFolder(dir);
    ASSERT_EQ(c.loadedLevels.size(), 2u);
    // B has id 0 and A has id 2, so the order follows the ids and not the file names.
    EXPECT_EQ(c.loadedLevels[0].name, "B");
    EXPECT_EQ(c.loadedLevels[1].name, "A");
    ASSERT_EQ(c.levels.size(), 1u);
    EXPECT_TRUE(log.Contains("broken.json"));
    EXPECT_TRUE(log.Contains("neither.json"));
    EXPECT_TRUE(log.Contains("C repeats level id 2"));
    // A folder that does not exist gives an empty catalogue instead of an exception.
    EXPECT_TRUE(LevelAssets::ReadFolder(dir / "missing").loadedLevels.empty());
}

// Cell 1 is the middle in both directions, so a coordinate is (index - 1) * 0.7: x index 4 gives
// 2.1 and index 0 gives -0.7. The y index runs along world z, while the height stays at 0.033.
TEST(LevelRecords, StickCellsAreSevenTenthsApartAroundTheOrigin) {
    struct Case {
        int x, y;
        glm::vec3 position;
    } cases[] = {{0, 0, {-0.7f, 0.033f, -0.7f}},
                 {1, 1, {0, 0.033f, 0}},
                 {2, 1, {0.7f, 0.033f, 0}},
                 {4, 0, {2.1f, 0.033f, -0.7f}}};
    for (const auto& c : cases) {
        glm::vec3 p = StickData{c.x, c.y, false}.Position();
        EXPECT_NEAR(p.x, c.position.x, 1e-6f);
        EXPECT_NEAR(p.y, c.position.y, 1e-6f);
        EXPECT_NEAR(p.z, c.position.z, 1e-6f);
    }
}

// A step whose two rod numbers are equal adds an end. Rope 1 has three such steps and one move,
// which does not count, giving 3. Rope 5 has two, plus its opening move, which also gives 3.
TEST(LevelRecords, RopeInfosCountOneEndPerAddStep) {
    // Rope 5 opens with a move: its first end still counts.
    Level level({{0, 0, 1}, {1, 1, 1}, {0, 2, 5}, {2, 2, 5}, {1, 1, 5}, {0, 1, 1}, {1, 1, 1}}, {});
    auto infos = level.RopeInfos();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].RopeIndex, 1);
    EXPECT_EQ(infos[0].HandleCount, 3);
    EXPECT_EQ(infos[1].RopeIndex, 5);
    EXPECT_EQ(infos[1].HandleCount, 3);
}

}  // namespace

namespace {

// The catalogue reads only each file's head at start-up and the rest when a level is built; the result
// must be the level the full read gives, and a file whose ropes are bad must stay absent.
TEST_F(Assets, HeadsFirstThenTheRestOnDemandGiveTheFullLevel) {
    LoadedLevel original = Snapshot();
    ASSERT_TRUE(LevelAssets::Write(original, dir / "Level_13.json"));
    nlohmann::json broken = LevelAssets::ToJson(Snapshot());
    // A different id from the good level's 12, so this file is not dropped as a duplicate and
    // sorts behind it.
    broken["GameModeInfo"]["LevelID_Index"] = 14;
    broken["Ropes"][0]["RopeSolverData"]["Positions"] = nlohmann::json::array();  // arrays of unequal length
    WriteText("Level_15.json", broken.dump());
    WriteText("recipes.json", R"({"levels": [{"id": 0}]})");

    LevelAssets::Catalogue heads = LevelAssets::ReadFolder(dir, LevelAssets::Depth::Heads);
    // The broken file is still listed, because its defect lies inside the ropes, which a head read
    // does not check.
    ASSERT_EQ(heads.loadedLevels.size(), 2u);
    EXPECT_FALSE(log.Contains("recipes.json")) << "the level tool's recipes are not a level";
    // A reference, not a copy, so Complete fills in the catalogue's own entry.
    LoadedLevel& good = heads.loadedLevels[0];
    // The partial mark tells that the ropes are still to come; it must be cleared by Complete, and
    // code that needs the ropes has to call that first.
    EXPECT_TRUE(good.partial);
    EXPECT_TRUE(good.Ropes.empty());
    EXPECT_EQ(good.GameModeInfo.MaxValue, 7);
    EXPECT_EQ(good.EnvironmentID, 2);
    good.EnvironmentID = 4;  // the map may rewrite it before the level is built

    ASSERT_TRUE(LevelAssets::Complete(good));
    EXPECT_FALSE(good.partial);
    EXPECT_EQ(good.EnvironmentID, 4) << "completing keeps what the game changed";
    ASSERT_EQ(good.Ropes.size(), 2u);
    ASSERT_EQ(good.Rods.size(), 2u);
    ExpectSameParticles(good.Ropes[1].RopeSolverData, original.Ropes[1].RopeSolverData);
    EXPECT_EQ(good.Rods[0].Paths[1].RopeIndex, 4);

    // Sorted second by its id of 14. Completing it reads the ropes for the first time and finds
    // arrays of unequal length.
    LoadedLevel& bad = heads.loadedLevels[1];
    EXPECT_FALSE(LevelAssets::Complete(bad));
    EXPECT_TRUE(log.Contains("Level_15.json"));
    // The second attempt must fail like the first, so a caller cannot get a half-filled level by
    // asking again.
    EXPECT_FALSE(LevelAssets::Complete(bad)) << "a file that did not read stays absent";
}

}  // namespace

namespace {

// The head read at start-up and the whole read agree on every file, whatever order it lists its keys
// in: the same levels kept with the same heads, the same files skipped with the same log line, and the
// level tool's files skipped quietly by both.
TEST_F(Assets, HeadAndWholeReadsAgreeOnKeyOrdersAndMissingKeys) {
    const nlohmann::json level = LevelAssets::ToJson(Snapshot());
    // Puts the text together by hand, because nlohmann::json sorts the keys of an object and
    // dump() could not write them in the order given. Keys left out of the list are missing from
    // the file.
    auto ordered = [&](std::vector<std::string> keys) {
        std::string text = "{";
        for (const std::string& k : keys) {
            // The text starts as a lone brace, so a length above 1 means that a key has been
            // written and a comma is due.
            if (text.size() > 1) text += ",\n";
            text += "\"" + k + "\": " + level.at(k).dump(1);
        }
        return text + "}";
    };
    // The cases move the head keys before, between and after the large arrays, then leave out
    // required keys, then break the syntax. Text that goes wrong behind complete ropes must be
    // refused by the head read as well, so that read cannot stop once it has passed the ropes.
    struct Case {
        const char* what;
        std::string text;
        const char* log;  // nullptr: the level is kept; "": skipped without a word
    } cases[] = {
        {"written order", level.dump(1), nullptr},
        {"ropes first", ordered({"Ropes", "Rods", "GameModeInfo", "RopeID", "EnvironmentID", "Icon"}),
         nullptr},
        {"head keys after the ropes",
         ordered({"Rods", "Ropes", "GameModeInfo", "Icon", "RopeID", "EnvironmentID"}), nullptr},
        {"ropes last", ordered({"GameModeInfo", "EnvironmentID", "Icon", "RopeID", "Rods", "Ropes"}),
         nullptr},
        {"extra keys beside the ropes",
         ordered({"Rods", "Ropes", "GameModeInfo"}).insert(1, "\"Solution\": [[0, 1]], "), nullptr},
        {"no ropes", ordered({"GameModeInfo", "Rods", "RopeID"}), "Ropes is missing"},
        {"no rods", ordered({"Ropes", "GameModeInfo"}), "Rods is missing"},
        {"no limit record", ordered({"Ropes", "Rods"}), "GameModeInfo is missing"},
        {"broken after the ropes", ordered({"Rods", "Ropes"}) + ", \"GameModeInfo\"", "not valid JSON"},
        {"ropes never closed", "{\"GameModeInfo\": {}, \"Ropes\": [[", "not valid JSON"},
        {"recipes", R"({"levels": [{"id": 0, "rods": [[0, 1]]}]})", ""},
        {"report", R"({"levels": [], "rejected": []})", ""},
        {"neither form", R"({"Icon": "x"})", "neither"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the folder so that one file at a time is read; the files share one name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        WriteText("Level_13.json", c.text);
        // Indexed by the numeric value of Depth, which therefore has to be 0 and 1 for the two
        // reads.
        std::vector<LoadedLevel> kept[2];
        for (auto depth : {LevelAssets::Depth::Heads, LevelAssets::Depth::Whole}) {
            // A separate capture for each depth, so both reads must log the reason themselves.
            tu::LogCapture read;
            kept[int(depth)] = LevelAssets::ReadFolder(dir, depth).loadedLevels;
            // Null and the empty string both demand silence; they differ further down, where null
            // expects one level and the empty string none. The streamed front() is evaluated only
            // when the check fails, and then there is a line to show.
            if (!c.log || !*c.log) {
                EXPECT_TRUE(read.Lines().empty()) << read.Lines().front().text;
            } else {
                EXPECT_TRUE(read.Contains(c.log) && read.Contains("Level_13.json"))
                    << "wanted: " << c.log
                    << (read.Lines().empty() ? "" : ", got: " + read.Lines().front().text);
            }
        }
        const auto& heads = kept[int(LevelAssets::Depth::Heads)];
        const auto& whole = kept[int(LevelAssets::Depth::Whole)];
        ASSERT_EQ(heads.size(), c.log ? 0u : 1u);
        ASSERT_EQ(whole.size(), heads.size());
        if (heads.empty()) continue;
        // A copy, because Complete fills the level in place and the list is const here.
        LoadedLevel head = heads[0];
        EXPECT_EQ(head.GameModeInfo.LevelID_Index, 12);
        EXPECT_EQ(head.GameModeInfo.MaxValue, whole[0].GameModeInfo.MaxValue);
        // In the case with extra keys the file has no RopeID, EnvironmentID or Icon, so this also
        // checks that both reads fall back to the same values.
        EXPECT_EQ(head.RopeID, whole[0].RopeID);
        EXPECT_EQ(head.EnvironmentID, whole[0].EnvironmentID);
        EXPECT_EQ(head.Icon, whole[0].Icon);
        // Goes back to the file on disk, which is still there because the folder is cleared at the
        // start of the next case.
        ASSERT_TRUE(LevelAssets::Complete(head));
        ASSERT_EQ(head.Ropes.size(), whole[0].Ropes.size());
        ASSERT_EQ(head.Rods.size(), whole[0].Rods.size());
        // The second rope is compared in full, as it comes after another rope's arrays and would
        // show a read that lost its place.
        ExpectSameParticles(head.Ropes[1].RopeSolverData, whole[0].Ropes[1].RopeSolverData);
    }
}

}  // namespace
