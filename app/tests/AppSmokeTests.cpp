// Runs the real executable the way a player or CI would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/render/Screenshot.h"

namespace {

namespace fs = std::filesystem;

int RunGame(const std::string& args, const std::string& env = "") {
    std::string cmd = env + " '" TWISTUP_EXE "' " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path TempDir(const char* name) {
    fs::path p =
        fs::temp_directory_path() / (std::string("twistup-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

TEST(AppSmoke, HeadlessRunsFramesAndExits) {
    fs::path profile = TempDir("headless");
    EXPECT_EQ(RunGame("--headless --frames 600 --profile '" + profile.string() + "'"), 0);
    fs::remove_all(profile);
}

TEST(AppSmoke, UnknownFlagExitsWithUsageError) {
    EXPECT_EQ(RunGame("--no-such-flag"), 2);
}

TEST(AppSmoke, OffscreenWindowWritesAScreenshotThatIsNotFlat) {
    fs::path dir = TempDir("shot");
    fs::path png = dir / "out.png";
    ASSERT_EQ(RunGame("--frames 2 --screenshot '" + png.string() + "' --profile '" + dir.string() + "'",
                      "SDL_VIDEODRIVER=offscreen"),
              0);
    tu::Picture img;
    ASSERT_TRUE(tu::ReadPng(png, img));
    EXPECT_EQ(img.width, 540);
    EXPECT_EQ(img.height, 960);
    EXPECT_FALSE(img.IsFlat());
    fs::create_directories(ARTIFACT_DIR);
    fs::copy_file(png, fs::path(ARTIFACT_DIR) / "first-frame.png", fs::copy_options::overwrite_existing);
    fs::remove_all(dir);
}

}  // namespace
