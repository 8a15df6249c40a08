/*
 * Checks that level files can be stored compactly without changing what the game loads from them.
 * The first test works on text alone, comparing float bits after a round trip through the compact
 * form. The fixture tests work on real files in a scratch directory: one compacts an indented
 * level and loads it before and after, the other covers files that are refused and which files a
 * directory listing returns.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "game/LevelAssets.h"
#include "scene/testing/TestLevels.h"
#include "tools/levelgen/LevelFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace levelgen;
using nlohmann::json;

TEST(CompactText, EveryNumberReadsBackToTheSameFloatAtItsShortestText) {
    struct Case {
        double stored;     // as an indented file holds it: the float widened to a double
        const char* text;  // what the compact file holds
    };
    const Case cases[] = {
        {double(0.7f), "0.7"},
        {double(0.033f), "0.033"},
        {double(float(-4.76837147544984e-09)), "-4.7683715e-09"},
        {double(1.0f), "1.0"},
        {double(-0.0f), "-0.0"},
        {double(std::numeric_limits<float>::denorm_min()), "1e-45"},
        {double(std::numeric_limits<float>::max()), "3.4028235e+38"},
        {0.1, "0.1"},  // written by hand as a double: narrowed as the game reads it
    };
    // The input is the widened double, so 0.7f arrives as roughly 0.699999988 and must still come
    // out as 0.7, the shortest text that narrows to the same float.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = LevelAssets::CompactText(json::array({c.stored}));
        EXPECT_EQ(text, "[" + std::string(c.text) + "]\n");
        const json back = json::parse(text);
        // Bits are compared because == would accept 0.0 for -0.0 and so miss a lost sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(back[0].get<float>()), std::bit_cast<uint32_t>(float(c.stored)));
    }
    // Integers, texts and the shape of the document stay as they are, on one line.
    EXPECT_EQ(LevelAssets::CompactText(json::parse(R"({"a": [1, -2, "x"], "b": {"c": true}})")),
              "{\"a\":[1,-2,\"x\"],\"b\":{\"c\":true}}\n");
}

class CompactFiles : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("levelgen-compact-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir / "move_ab"); }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary, so the file is flushed and closed before the path is returned. A
    // subdirectory in the name must already exist, as move_ab does after SetUp.
    fs::path Put(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    static json Level() {
        return scenetest::SnapshotLevelJson(3, 0, 0, {{-0.7f, 0.1f, {0, 1, -1}}, {0.7f, 0.1f, {1, 0, -1}}});
    }
};

TEST_F(CompactFiles, AnIndentedLevelIsRewrittenSmallerAndReadsAsTheSameLevel) {
    const fs::path file = Put("Level3.json", Level().dump(1));
    const CompactedFile c = CompactLevelFile(file);
    ASSERT_EQ(c.error, "");
    EXPECT_TRUE(c.changed);
    EXPECT_LT(c.text.size(), c.oldBytes);
    // Must be loaded before the next line truncates the file, or there is no original left to
    // compare with.
    auto before = LevelAssets::ReadLoadedLevel(file);
    std::ofstream(file, std::ios::trunc) << c.text;
    auto after = LevelAssets::ReadLoadedLevel(file);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(LevelAssets::ToJson(*before), LevelAssets::ToJson(*after));
    // Once compact, a file stays as it is.
    const CompactedFile again = CompactLevelFile(file);
    EXPECT_EQ(again.error, "");
    EXPECT_FALSE(again.changed);
}

TEST_F(CompactFiles, FilesTheGameDoesNotReadAreRefusedAndTheToolsOwnFilesLeftOut) {
    json fractionalRod = Level();
    // Still valid JSON, so this gets past the parser and fails only when read as a level.
    fractionalRod["Rods"][0]["RodName"] = 0.5;
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"Broken.json", "{\"Rods\": [", "not JSON"},
        {"Fraction.json", fractionalRod.dump(1), "the game does not read it as a level"},
        {"Unknown.json", "{\"Other\": 1}", "the game does not read it as a level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompactLevelFile(Put(c.name, c.text)).error, c.error);
    }
    Put("recipes.json", R"({"levels": []})");
    Put("move_ab/Level3.json", Level().dump());
    // The files put by the loop above are still on disk: a listing includes even those that
    // compacting refuses, descends into subdirectories and leaves out recipes.json. Vector
    // equality makes the order count too.
    std::vector<fs::path> expected = {dir / "Broken.json", dir / "Fraction.json", dir / "Unknown.json",
                                      dir / "move_ab" / "Level3.json"};
    EXPECT_EQ(LevelFilesBelow(dir), expected);
}

}  // namespace
