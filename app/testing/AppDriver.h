#pragma once
// The whole game, headless and in this process, driven through the automation commands exactly as a bot
// drives the executable. Every app-level scenario test uses this one driver, so a command's meaning and
// the helpers that read the state are the same in all of them.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameApp.h"

namespace tu {
class Automation;
}

namespace apptest {

// A fresh folder under the temporary directory for the running test, unique per process and test.
std::filesystem::path ScenarioRoot(const std::string& prefix);

// A profile file with these saved values ("ints", "floats", "strings" objects), written where the game
// reads its preferences.
void WritePreferences(const std::filesystem::path& profileDir, const nlohmann::json& ints,
                      const nlohmann::json& floats = nlohmann::json::object(),
                      const nlohmann::json& strings = nlohmann::json::object());

// A game whose folders all lie under `root` (profile/, assets/, config/), keeping its analytics reports
// for the "events" command; with `withRemote`, root/remote.json is its remote configuration.
GameAppOptions ScenarioOptions(const std::filesystem::path& root, bool withRemote = false);

class AppDriver {
public:
    AppDriver();
    ~AppDriver();
    AppDriver(const AppDriver&) = delete;
    AppDriver& operator=(const AppDriver&) = delete;

    // Starts the game (a running one quits first, so its save lands before anything the test writes
    // next) and registers "advance" on virtual time.
    void Boot(const GameAppOptions& options);
    void Shutdown();
    bool running() const { return mApp != nullptr; }
    GameApp& app() { return *mApp; }

    // One command; a failed answer is a test failure unless `expectOk` is false.
    nlohmann::json Do(const nlohmann::json& command, bool expectOk = true);
    // One raw line as a bot would send it, well formed or not; the answer as it came.
    nlohmann::json DoLine(const std::string& line);
    void Advance(double seconds);
    nlohmann::json State();
    void Click(const std::string& button);
    void TapRod(int rod);
    // A move from rod to rod: tap, wait for the lift, tap, wait for the flight.
    void Move(int from, int to, double lift = 0.7, double flight = 1.2);
    // Keeps the finger in the sky, away from the rods, before a menu tap (the menu's tap also picks the
    // rod under the finger).
    void PointerToSky(float x = 270.0f, float y = 150.0f);

    // The active UI element whose path ends in `name`, or null.
    nlohmann::json Ui(const std::string& name);
    // Whether an active UI element's path contains `fragment`.
    bool Shows(const std::string& fragment);
    bool Interactable(const std::string& button);

    // Advances in steps of `step` until `done` holds; false after `seconds` of game time.
    template <typename F>
    bool AdvanceUntil(F done, double seconds, double step = 0.25) {
        for (double t = 0; t < seconds; t += step) {
            if (done()) return true;
            Advance(step);
        }
        return done();
    }

    // The analytics requests of one type queued since the game started, in order; with `orSource` also
    // those whose source is `type` (level reports).
    std::vector<nlohmann::json> Events(const std::string& type, bool orSource = false);
    size_t Count(const std::string& type) { return Events(type).size(); }
    // The value of a report's named parameter (int, double or string slot), or null.
    static nlohmann::json Param(const nlohmann::json& record, const std::string& key);
    // The parameter names of a report in the order they were given.
    static std::vector<std::string> ParamOrder(const nlohmann::json& record);

private:
    std::unique_ptr<GameApp> mApp;
    std::unique_ptr<tu::Automation> mAutomation;
};

// Runs the real executable headless with these commands (a "quit" is added), its profile in
// `workDir`/player and its command and answer files beside it; returns the answers, one per command.
std::vector<nlohmann::json> RunExecutable(const std::filesystem::path& exe,
                                          const std::filesystem::path& assets,
                                          const std::filesystem::path& workDir,
                                          const std::vector<nlohmann::json>& commands);

}  // namespace apptest
