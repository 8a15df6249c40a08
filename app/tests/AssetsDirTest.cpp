/*
 * Checks how the game picks its assets directory, against a throwaway install tree under the temp
 * directory, and that the running program can find its own path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/AssetsDir.h"

namespace {

namespace fs = std::filesystem;

TEST(AssetsDir, TheFlagThenTheInstalledDataThenTheSourceTree) {
    // The process id keeps test runs that overlap from sharing or deleting each other's tree.
    const fs::path root = fs::temp_directory_path() / ("twistup-assets-dir-" + std::to_string(::getpid()));
    fs::create_directories(root / "usr" / "share" / "twistup" / "levels");
    fs::create_directories(root / "opt" / "share" / "twistup");  // installed without levels: not the data
    const fs::path source = "/src/twistup/assets";
    struct Case {
        const char* what;
        std::string flag;
        fs::path executable;
        fs::path expected;
    };
    // Only the two share directories exist on disk; the flag and source paths are not created
    // here, yet are expected back unchanged. For usr/bin/twistup the match is ../share/twistup,
    // which holds levels.
    const Case cases[] = {
        {"installed in bin", "", root / "usr" / "bin" / "twistup", root / "usr" / "share" / "twistup"},
        {"installed in games", "", root / "usr" / "games" / "twistup", root / "usr" / "share" / "twistup"},
        {"the flag wins", "/elsewhere/assets", root / "usr" / "bin" / "twistup", "/elsewhere/assets"},
        {"a build tree", "", root / "build" / "app" / "twistup", source},
        {"data without levels", "", root / "opt" / "bin" / "twistup", source},
        {"executable unknown", "", "", source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tu::FindAssetsDir(c.flag, c.executable, source), c.expected);
    }
    fs::remove_all(root);
}

TEST(AssetsDir, TheRunningExecutableIsThisTest) {
    const fs::path exe = tu::RunningExecutable();
    // Tied to the test binary's file name, so renaming that binary breaks this.
    EXPECT_EQ(exe.filename(), "app_tests");
    EXPECT_TRUE(fs::exists(exe));
}

}  // namespace
