// Runs the real executable the way a player or CI would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/Screenshot.h"

namespace {

namespace fs = std::filesystem;

int RunGame(const std::string& args, const std::string& env = "") {
    std::string cmd = env + " '" TWISTUP_EXE "' " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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

// A game started in the background (automation on a pipe that stays open) with a signal sent to it.
struct Child {
    pid_t pid = -1;
    int stdinWrite = -1;
    fs::path errFile;

    static Child Start(const std::vector<std::string>& args, const fs::path& errFile) {
        Child c;
        c.errFile = errFile;
        int in[2];
        if (::pipe(in) != 0) return c;
        c.pid = ::fork();
        if (c.pid == 0) {
            ::dup2(in[0], 0);
            int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, 2);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::close(in[1]);
            std::vector<char*> argv{const_cast<char*>(TWISTUP_EXE)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(TWISTUP_EXE, argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        c.stdinWrite = in[1];
        return c;
    }
    // The exit code, or -1 when it did not exit within `seconds` (it is then killed).
    int Wait(double seconds) {
        for (int i = 0; i < int(seconds * 100); ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ::close(stdinWrite);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(10000);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(stdinWrite);
        return -1;
    }
    void Send(const std::string& line) const { (void)!::write(stdinWrite, line.data(), line.size()); }
    std::string Err() const {
        std::ifstream in(errFile);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// In every mode a SIGTERM or SIGINT ends the game cleanly, through its normal quit (which saves),
// even while automation waits for a line that never comes.
TEST(AppSmoke, TermAndIntQuitCleanlyInEveryModeAndSave) {
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        int signal;
    } cases[] = {
        {"automation, SIGTERM", {"--headless", "--automation"}, SIGTERM},
        {"automation, SIGINT", {"--headless", "--automation"}, SIGINT},
        {"headless, SIGTERM", {"--headless"}, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path profile = TempDir("signal");
        std::vector<std::string> args = c.flags;
        args.insert(args.end(), {"--profile", profile.string()});
        Child game = Child::Start(args, profile / "stderr.txt");
        ASSERT_GT(game.pid, 0);
        if (c.flags.size() == 2) game.Send("{\"cmd\": \"advance\", \"seconds\": 1}\n");
        // Until the game has started and saved once (its first frames write the free skins).
        for (int i = 0; i < 500 && !fs::exists(profile / "preferences.json"); ++i) ::usleep(10000);
        ASSERT_TRUE(fs::exists(profile / "preferences.json"));
        ::kill(game.pid, c.signal);
        EXPECT_EQ(game.Wait(10), 0) << game.Err();
        // Offline, the reports wait in the queue file; the session record is made by the quit path.
        std::string queued =
            ReadAll(profile / "PANGOLIN_DATA_QUEUE_") + ReadAll(profile / "PANGOLIN_DATA_QUEUE_.journal");
        EXPECT_NE(queued.find("/v2/session"), std::string::npos) << "the quit path saved the analytics queue";
        fs::remove_all(profile);
    }
}

// Two instances on one profile would overwrite each other's progress: the second one says so and
// stops, before it has read or written anything.
TEST(AppSmoke, ASecondInstanceOnTheSameProfileIsRefused) {
    fs::path profile = TempDir("twice");
    Child first =
        Child::Start({"--headless", "--automation", "--profile", profile.string()}, profile / "first.txt");
    ASSERT_GT(first.pid, 0);
    first.Send("{\"cmd\": \"advance\", \"seconds\": 1}\n");
    for (int i = 0; i < 500 && !fs::exists(profile / "preferences.json"); ++i) ::usleep(10000);
    std::string before = ReadAll(profile / "preferences.json");
    Child second =
        Child::Start({"--headless", "--frames", "60", "--profile", profile.string()}, profile / "second.txt");
    EXPECT_EQ(second.Wait(10), 3);
    EXPECT_NE(second.Err().find("profile in use"), std::string::npos) << second.Err();
    EXPECT_EQ(ReadAll(profile / "preferences.json"), before);
    first.Send("{\"cmd\": \"quit\"}\n");
    EXPECT_EQ(first.Wait(10), 0);
    // Once the first has gone, the profile is free again.
    EXPECT_EQ(RunGame("--headless --frames 2 --profile '" + profile.string() + "'"), 0);
    fs::remove_all(profile);
}

// Without one playable level the game would play empty levels that "complete" at once and pay into the
// real save; it stops with a clear error instead, before the profile is touched.
TEST(AppSmoke, NoPlayableLevelIsAStartUpErrorThatLeavesTheSaveAlone) {
    fs::path root = TempDir("nolevels");
    fs::create_directories(root / "assets" / "levels");
    std::ofstream(root / "assets" / "levels" / "Level1.json") << "{not a level";
    fs::create_directories(root / "profile");
    const std::string save = R"({"format":1,"ints":{"LastLevel":2},"floats":{"COIN":115},"strings":{}})";
    std::ofstream(root / "profile" / "preferences.json") << save;
    std::string err = (root / "err.txt").string();
    std::string cmd = "'" TWISTUP_EXE "' --headless --frames 120 --assets '" + (root / "assets").string() +
                      "' --profile '" + (root / "profile").string() + "' >/dev/null 2>'" + err + "'";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadAll(err).find("no playable levels in"), std::string::npos) << ReadAll(err);
    EXPECT_EQ(ReadAll(root / "profile" / "preferences.json"), save);
    size_t files = 0;
    for (auto& e : fs::directory_iterator(root / "profile")) files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "nothing else was written to the profile";
    fs::remove_all(root);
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

// Plays the first level by pointer taps through the automation interface and saves its replay.
bool RecordFirstLevel(const fs::path& dir, const fs::path& out, const std::string& env) {
    const std::string script =
        "{\"cmd\":\"advance\",\"seconds\":1}\n{\"cmd\":\"tap_rod\",\"rod\":0}\n"
        "{\"cmd\":\"advance\",\"seconds\":0.6}\n{\"cmd\":\"tap_rod\",\"rod\":1}\n"
        "{\"cmd\":\"advance\",\"seconds\":5}\n{\"cmd\":\"save_replay\",\"path\":\"" +
        out.string() + "\"}\n{\"cmd\":\"quit\"}\n";
    std::ofstream(dir / "script.jsonl") << script;
    std::string args = "--automation --profile '" + (dir / "profile").string() + "' < '" +
                       (dir / "script.jsonl").string() + "'";
    return RunGame(env.empty() ? "--headless " + args : args, env) == 0 && fs::exists(out);
}

// A pass recorded headless plays back to the same state headless and in a window, and so does one
// recorded in a window; a replay whose frames were edited differs, and one of another level file is refused.
TEST(AppSmoke, ReplaysPlayBackBitForBitHeadlessAndWindowed) {
    fs::path dir = TempDir("replay");
    const fs::path headless = dir / "headless.json", windowed = dir / "windowed.json";
    ASSERT_TRUE(RecordFirstLevel(dir, headless, ""));
    fs::remove_all(dir / "profile");
    ASSERT_TRUE(RecordFirstLevel(dir, windowed, "SDL_VIDEODRIVER=offscreen"));
    EXPECT_FALSE(fs::is_empty(dir / "profile" / "replays"));
    EXPECT_EQ(RunGame("--headless --replay '" + headless.string() + "'"), 0);
    EXPECT_EQ(RunGame("--headless --replay '" + windowed.string() + "'"), 0);
    EXPECT_EQ(RunGame("--replay '" + headless.string() + "'", "SDL_VIDEODRIVER=offscreen"), 0);

    std::string text = ReadAll(headless);
    const std::string key = "\"frames\":\"";
    size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    std::string edited = text;
    char& c = edited[at + key.size() + 40];
    c = c == 'A' ? 'B' : 'A';
    std::ofstream(dir / "edited.json") << edited;
    EXPECT_EQ(RunGame("--headless --replay '" + (dir / "edited.json").string() + "'"), 1);
    std::string foreign = text;
    size_t sha = foreign.find("\"sha256\":\"");
    ASSERT_NE(sha, std::string::npos);
    foreign.replace(sha + 10, 8, "00000000");
    std::ofstream(dir / "foreign.json") << foreign;
    EXPECT_EQ(RunGame("--headless --replay '" + (dir / "foreign.json").string() + "'"), 1);
    fs::remove_all(dir);
}

}  // namespace
