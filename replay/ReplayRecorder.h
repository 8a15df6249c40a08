#pragma once
// Records every level attempt of the running game as a replay: the attempt begins as a level starts
// being built and ends a few seconds after it is won, when the level is taken down, or at quit. The
// newest attempts are kept in the profile's replays/ folder; the one in progress (or the last one)
// can be saved anywhere on request.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "replay/ReplayFile.h"

namespace tu {
class Engine;
class PreferenceStore;
}  // namespace tu

namespace replay {

class ReplayRecorder {
public:
    struct Settings {
        std::string gameVersion;
        std::filesystem::path replaysDir;  // empty: attempts are not written out
        size_t keep = 20;                  // newest replays kept in replaysDir
        int framesAfterWin = 180;          // the ropes' last shrink and the puff
    };

    ReplayRecorder(tu::Engine& engine, tu::PreferenceStore& prefs, Settings settings);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    bool Recording() const;
    // The attempt in progress as it stands, else the last one recorded.
    std::optional<Replay> Current() const;
    // Writes Current() to `path` atomically (a symlink there is replaced, never followed). The path
    // must end in ".json". False with a reason when there is nothing to save or it cannot be written.
    bool SaveCurrent(const std::filesystem::path& path, std::string* error) const;
    // Ends the attempt in progress (quit) and writes it out.
    void Finish();

private:
    struct Impl;
    std::shared_ptr<Impl> mImpl;
};

// The name a replay gets in a folder: time stamp and level.
std::string ReplayFileName(const Replay& r);

}  // namespace replay
