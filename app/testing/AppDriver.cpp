/*
 * Runs a GameApp inside the test process and plays it through JSON commands. Boot builds the app
 * and its command table; the helpers then build a command and pass it through Do and DoLine to
 * Automation::HandleLine, so Boot has to come first. Ui, Shows and Interactable each ask for a
 * fresh state, so their answers are never left over from an earlier command. RunExecutable instead
 * starts the real program as a child process and exchanges the same kind of lines through files.
 */
#include "app/testing/AppDriver.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app/Automation.h"
#include "platform/input/Pointer.h"
#include "platform/runtime/Engine.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace apptest {

// The process id and test name keep parallel tests apart. A second call with the same prefix in
// one test yields the same folder and wipes it.
fs::path ScenarioRoot(const std::string& prefix) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "-" + std::to_string(::getpid());
    if (info) name += std::string("-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';  // parameterised tests carry a slash in their names
    const fs::path root = fs::temp_directory_path() / name;
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

void WritePreferences(const fs::path& profileDir, const json& ints, const json& floats, const json& strings) {
    fs::create_directories(profileDir);
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    std::ofstream(profileDir / "preferences.json")
        << json{{"format", 1}, {"ints", ints}, {"floats", floats}, {"strings", strings}}.dump();
}

GameAppOptions ScenarioOptions(const fs::path& root, bool withRemote) {
    GameAppOptions o;
    o.profileDir = root / "profile";
    o.assetsDir = root / "assets";
    o.configDir = root / "config";
    if (withRemote) o.remoteConfigPath = root / "remote.json";
    // Events asks from 0 on every call, so reports that were already read have to stay in the
    // queue.
    o.keepReadOut = true;
    return o;
}

AppDriver::AppDriver() = default;

AppDriver::~AppDriver() {
    Shutdown();
}

void AppDriver::Boot(const GameAppOptions& options) {
    // The old game is gone before the new one is constructed, so two never overlap, even on the
    // same profile folder.
    Shutdown();
    mApp = std::make_unique<GameApp>(options);
    mAutomation = std::make_unique<tu::Automation>();
    mAutomation->Register("advance", [this](const json& c) {
        mApp->engine().Advance(c.at("seconds").get<double>());
        return json::object();
    });
    mApp->RegisterAutomation(*mAutomation);
}

void AppDriver::Shutdown() {
    // Commands go first because their handlers refer to the app. Resetting an empty pointer does
    // nothing, so repeated calls are fine.
    mAutomation.reset();
    mApp.reset();
}

// A refused command is a non-fatal test failure and the answer still comes back; pass expectOk
// false when the refusal is what the test wants. An answer without "ok" counts as refused.
json AppDriver::Do(const json& command, bool expectOk) {
    json answer = DoLine(command.dump());
    if (expectOk) EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
    return answer;
}

// Takes raw text, so a test can also send a line that is not valid JSON.
json AppDriver::DoLine(const std::string& line) {
    if (!mAutomation) {
        ADD_FAILURE() << "no game running for " << line;
        return tu::Automation::Error("no game running");
    }
    return json::parse(mAutomation->HandleLine(line));
}

void AppDriver::Advance(double seconds) {
    Do({{"cmd", "advance"}, {"seconds", seconds}});
}

json AppDriver::State() {
    return Do({{"cmd", "state"}});
}

void AppDriver::Click(const std::string& button) {
    Do({{"cmd", "click"}, {"name", button}});
}

void AppDriver::TapRod(int rod) {
    Do({{"cmd", "tap_rod"}, {"rod", rod}});
}

// The second tap waits for lift seconds of game time after the first, and flight seconds run
// before returning.
void AppDriver::Move(int from, int to, double lift, double flight) {
    TapRod(from);
    Advance(lift);
    TapRod(to);
    Advance(flight);
}

void AppDriver::PointerToSky(float x, float y) {
    tu::Pointer::Main().Queue(tu::Pointer::Phase::Move, {x, y});
    // Gives the game time to take up the queued move: 0.05 s is three frames of 1/60 s.
    Advance(0.05);
}

// Returns the first element whose path ends with name, or null. "Button" also matches
// "HUD/PauseButton", so give enough of the path to be unambiguous.
json AppDriver::Ui(const std::string& name) {
    const json state = State();
    for (const json& e : state["ui"]) {
        const std::string path = e["path"];
        // The length test comes first because the unsigned subtraction would wrap for a path
        // shorter than name.
        if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
            return e;
    }
    return nullptr;
}

bool AppDriver::Shows(const std::string& fragment) {
    const json state = State();
    for (const json& e : state["ui"])
        if (e["path"].get<std::string>().find(fragment) != std::string::npos) return true;
    return false;
}

bool AppDriver::Interactable(const std::string& button) {
    const json e = Ui(button);
    // value() throws on null, so a missing button has to be ruled out first.
    return !e.is_null() && e.value("interactable", false);
}

std::vector<json> AppDriver::Events(const std::string& type, bool orSource) {
    std::vector<json> out;
    const json answer = Do({{"cmd", "events"}, {"since", 0}});
    for (const json& e : answer["events"])
        if (e["data"].value("type", "") == type || (orSource && e["data"].value("source", "") == type))
            out.push_back(e["data"]);
    return out;
}

// Names and values sit in numbered slots: if "key_int2" holds the key, "value_int2" is returned.
// The key must not be empty, since an absent slot also reads as "".
json AppDriver::Param(const json& record, const std::string& key) {
    for (const char* kind : {"int", "double", "string"})
        for (int i = 1; i <= 4; ++i)
            if (record.value(std::string("key_") + kind + std::to_string(i), "") == key)
                return record[std::string("value_") + kind + std::to_string(i)];
    return nullptr;
}

// Lists ints, then doubles, then strings, each by slot number, skipping empty slots.
std::vector<std::string> AppDriver::ParamOrder(const json& record) {
    std::vector<std::string> keys;
    for (const char* kind : {"int", "double", "string"})
        for (int i = 1; i <= 4; ++i) {
            const std::string key = record.value(std::string("key_") + kind + std::to_string(i), "");
            if (!key.empty()) keys.push_back(key);
        }
    return keys;
}

// workDir must already exist. The profile in its "player" folder is not cleared, so a second call
// with the same workDir continues from the first one's save.
std::vector<json> RunExecutable(const fs::path& exe, const fs::path& assets, const fs::path& workDir,
                                const std::vector<json>& commands) {
    const fs::path in = workDir / "commands.jsonl", out = workDir / "answers.jsonl";
    {
        // The inner block closes the file, so every command is on disk before the child reads it.
        std::ofstream f(in);
        for (const json& c : commands) f << c.dump() << "\n";
        f << R"({"cmd":"quit"})"
          << "\n";
    }
    const std::string cmd = "'" + exe.string() + "' --headless --automation --profile '" +
                            (workDir / "player").string() + "' --assets '" + assets.string() + "' < '" +
                            in.string() + "' > '" + out.string() + "' 2>/dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::vector<json> answers;
    std::ifstream f(out);
    for (std::string line; std::getline(f, line);) {
        // With exceptions off, a line that is not JSON gives a discarded value, which the object
        // test then skips.
        json j = json::parse(line, nullptr, false);
        if (j.is_object()) answers.push_back(j);
    }
    return answers;
}

}  // namespace apptest
