#pragma once
// Plays a replay back: the game scene as the app builds it, on virtual time, on a profile in memory
// holding the recorded saved values, with the recorded remote configuration and no network or ads.
// The attempt is started the way it was recorded, then every recorded pointer event is fed in on its
// frame and every frame's state is compared with the recorded one; playback stops at the first frame
// that differs.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "replay/ReplayFile.h"

namespace tu {
class Engine;
}

namespace replay {

struct PlaybackOptions {
    std::filesystem::path assetsDir;  // levels/, locale/ and catalogue/ under it
    // Before each frame of the attempt, with its number (tests change the physics here).
    std::function<void(uint32_t frame)> beforeFrame;
    int maxBootFrames = 600;  // frames the game may take to reach the recorded start
};

struct PlaybackResult {
    bool finished = false;  // every recorded frame was played
    bool same = false;      // ... and each matched, the last one in full
    int64_t firstDifferentFrame = -1;
    std::string what;   // which part differed: "slots", "tangles", "particles"
    std::string error;  // the replay could not be played at all
    uint32_t frames = 0;
    std::string Describe(size_t recordedFrames) const;
};

class ReplayPlayer {
public:
    ReplayPlayer(Replay replay, PlaybackOptions options);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Checks the level file against the replay and builds the game. False (with `result().error`)
    // when the replay cannot be played here.
    bool Start();
    // Runs one frame of 1/60 s; false once playback is over (finished, differed or failed).
    bool Step();
    const PlaybackResult& result() const;
    tu::Engine& engine();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

// Start, then Step until the end.
PlaybackResult PlayHeadless(const Replay& replay, const PlaybackOptions& options);

}  // namespace replay
