// A player's settings survive a restart: the real executable, headless, driven through automation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/testing/AppDriver.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs one session of the real executable on `profile` with these commands.
std::vector<json> Session(const fs::path& profile, const std::vector<json>& commands) {
    return apptest::RunExecutable(TWISTUP_EXE, TWISTUP_ASSETS_DIR, profile, commands);
}

}  // namespace

TEST(SettingsAutomation, MutedSoundAndGermanAreKeptAcrossARestart) {
    // The process id gives each test process running at the same time a profile of its own.
    fs::path profile = fs::temp_directory_path() / ("twistup-settings-" + std::to_string(::getpid()));
    // Ids get reused, and a failed ASSERT below returns before the final cleanup, so an old
    // profile may still be here.
    fs::remove_all(profile);
    fs::create_directories(profile);

    auto first = Session(profile, {
                                      {{"cmd", "advance"}, {"seconds", 0.5}},
                                      {{"cmd", "click"}, {"name", "SettingsButton"}},
                                      {{"cmd", "advance"}, {"seconds", 0.3}},
                                      {{"cmd", "click"}, {"name", "SoundToggle"}},
                                      {{"cmd", "advance"}, {"seconds", 0.5}},
                                      {{"cmd", "select"}, {"name", "LanguageDropDown"}, {"option", "de"}},
                                      {{"cmd", "advance"}, {"seconds", 0.3}},
                                      {{"cmd", "click"}, {"name", "SettingsCloseButton"}},
                                      {{"cmd", "state"}},
                                  });
    // Nine commands bring ten replies: 0 to 8 match the commands by index, and one more follows.
    // ASSERT stops here because the code below indexes into them.
    ASSERT_EQ(first.size(), 10u);
    // A reply without an "ok" field counts as a failure too.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(first[i].value("ok", false)) << i << first[i].dump();
    EXPECT_EQ(first[8]["settings"]["sound"], false);
    // The state reports the language by name, while the dropdown option and the stored preference
    // use the code "de".
    EXPECT_EQ(first[8]["settings"]["language"], "German");

    // This session changes no setting, so the muted sound and German must come from what the first
    // one left in the profile.
    auto second = Session(profile, {
                                       {{"cmd", "advance"}, {"seconds", 0.5}},
                                       {{"cmd", "state"}},
                                       {{"cmd", "prefs"}},
                                   });
    ASSERT_EQ(second.size(), 4u);
    const json& settings = second[1]["settings"];
    EXPECT_EQ(settings["sound"], false);
    // Haptics was not touched in either session, so it must still be on.
    EXPECT_EQ(settings["haptics"], true);
    EXPECT_EQ(settings["language"], "German");
    EXPECT_EQ(second[2]["prefs"]["LANGUAGE"], "de");
    // Sound is stored as an integer, though the state shows a boolean.
    EXPECT_EQ(second[2]["prefs"]["SOUND"], 0);
    fs::remove_all(profile);
}
