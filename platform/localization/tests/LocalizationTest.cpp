/*
 * Checks how Localization loads language tables, selects a language and resolves a phrase. Each
 * test fills its own Localization, from JSON files in a temporary folder or through AddLanguage,
 * then selects a language by name or culture code and compares what Translate returns. Where log
 * lines matter, a LogCapture is created before the calls under test, because it records only what
 * is written while it is alive.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/localization/Localization.h"
#include "platform/log/Log.h"

namespace {

// A folder that lives as long as the object. Its path holds the running test's name, so it must be
// created inside a test body: current_test_info() is null elsewhere.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        path = std::filesystem::temp_directory_path() /
               ("tu_locale_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by a run that ended before its destructor would be loaded with the new ones
        // and change the count.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // LoadFolder reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(path / name) << text; }
};

TEST(Localization, LoadsTablesSkipsBadFilesAndFallsBack) {
    TempFolder dir;
    dir.Write("en.json",
              R"({"name": "English", "code": "en", "phrases": {"so_close": "SO CLOSE", "level": "Level"}})");
    dir.Write("tr.json", R"({"name": "Turkce", "code": "tr", "phrases": {"level": "Seviye", "bad": 3}})");
    dir.Write("broken.json", R"({"name": "Broken", "code": )");
    dir.Write("noname.json", R"({"code": "xx", "phrases": {}})");
    tu::LogCapture log;
    tu::Localization loc;
    // Two of four files count: broken.json stops in the middle of its object and noname.json has
    // no name. One unusable phrase does not cost tr.json its place.
    EXPECT_EQ(loc.LoadFolder(dir.path), 2);
    ASSERT_EQ(loc.Languages().size(), 2u);
    EXPECT_TRUE(log.Contains("broken.json"));
    EXPECT_TRUE(log.Contains("noname.json"));

    struct Case {
        const char* language;
        const char* key;
        const char* expected;
    } cases[] = {
        {"English", "level", "Level"},
        {"tr", "level", "Seviye"},           // by culture code
        {"Turkce", "so_close", "SO CLOSE"},  // missing phrase falls back to English
        {"Turkce", "bad", "bad"},            // a non-string phrase was skipped: the key shows
        {"English", "unknown_key", "unknown_key"},
    };
    for (const auto& c : cases) {
        // Stops the test on a refused language, since the next check would otherwise run against
        // the language of the previous case.
        ASSERT_TRUE(loc.SetCurrentLanguage(c.language)) << c.language;
        EXPECT_EQ(loc.Translate(c.key), c.expected) << c.language << " " << c.key;
    }
}

TEST(Localization, UnknownLanguageKeepsTheCurrentOne) {
    tu::Localization loc;
    loc.AddLanguage({"English", "en"}, {{"a", "A"}});
    loc.AddLanguage({"Arabic", "ar"}, {{"a", "ا"}});
    ASSERT_TRUE(loc.SetCurrentLanguage("Arabic"));
    // A refused selection changes neither the name nor the culture code, so the two still belong
    // together.
    EXPECT_FALSE(loc.SetCurrentLanguage("Klingon"));
    EXPECT_EQ(loc.CurrentLanguage(), "Arabic");
    EXPECT_EQ(loc.CultureCode(), "ar");
}

TEST(Localization, MissingFolderLoadsNothing) {
    tu::Localization loc;
    EXPECT_EQ(loc.LoadFolder("/nonexistent/tu/locale"), 0);
    EXPECT_EQ(loc.Translate("x"), "x");
}

}  // namespace

// A phrase missing from a table shows the English one and says so once, however often it is drawn; a
// label finds its key from the English caption.
TEST(Localization, AMissingPhraseFallsBackToEnglishWithOneLogLine) {
    tu::Localization loc;
    loc.AddLanguage({"English", "en"}, {{"retry", "RETRY"}, {"done", "DONE"}});
    loc.AddLanguage({"German", "de"}, {{"retry", "NOCHMAL"}});
    ASSERT_TRUE(loc.SetCurrentLanguage("de"));
    // Starts after the setup, so only lines written from here on are counted. While it lives,
    // GetLevel answers Debug, so the environment's log level cannot hide the line.
    tu::LogCapture log;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(loc.Translate("done"), "DONE");
    EXPECT_EQ(loc.Translate("retry"), "NOCHMAL");
    // Count gives the number of matching lines; the quotes keep other words containing done out of
    // it.
    EXPECT_EQ(log.Count("\"done\""), 1u);
    EXPECT_EQ(loc.KeyOfEnglish("RETRY"), "retry");
    // The lookup goes by English captions only, so a German one gives an empty key.
    EXPECT_EQ(loc.KeyOfEnglish("NOCHMAL"), "");
    int before = loc.Revision();
    loc.SetCurrentLanguage("en");
    EXPECT_GT(loc.Revision(), before);
}
