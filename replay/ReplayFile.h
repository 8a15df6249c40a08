#pragma once
// A replay: everything needed to play one level attempt again, bit for bit, and to tell where a
// replayed run first went another way. Written as JSON; read back only through Parse, which refuses
// anything that is not a whole, well-formed replay of this game's version (files come from players).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace replay {

// What one frame looked like, cut short: enough to find the first frame where two runs part.
struct FrameHash {
    uint8_t slots = 0, tangles = 0;
    uint16_t particles = 0;
    bool operator==(const FrameHash&) const = default;
};

// The whole state at the attempt's last frame, in full (SHA-256, hex).
struct FinalHash {
    std::string slots, tangles, particles;
    bool operator==(const FinalHash&) const = default;
};

struct PointerEvent {
    uint32_t frame = 0;  // frames since the attempt began (0: the frame it began in)
    char phase = 'm';    // 'd' down, 'm' move, 'u' up
    float x = 0, y = 0;  // screen pixels, top-left origin
    // A full-screen ad covered the game: the event went to the ad, which a replay does not show.
    bool onAd = false;
    bool operator==(const PointerEvent&) const = default;
};

// What a fresh start of the game lacks at the moment the attempt began.
struct StartState {
    struct Clock {
        double timeScale = 1, delta = 0, unscaledDelta = 0, time = 0, fixedTime = 0, realTime = 0,
               accumulator = 0;
        uint64_t frameCount = 0, fixedSteps = 0;
    } clock;
    std::map<std::string, int32_t> intPrefs;
    std::map<std::string, float> floatPrefs;
    std::map<std::string, std::string> stringPrefs;
    int32_t handleMove = 0, duplicateMove = 0, ropeTangled = 0;
    float levelStartRealTime = 0;
    int32_t tutorialStep = 0;
    bool tutorialCompleted = false, knotTutorialCompleted = false, lockTutorialCompleted = false;
    float pointerX = 0, pointerY = 0;
    bool pointerDown = false;
    bool inFrame = false;   // the level started inside a frame (else between two)
    bool startUp = true;    // ... as the game was being built (else on a screen already up: a restart)
    bool fromMenu = false;  // started behind the tap-to-start menu (else straight into play: a restart)
    // Screen states entered before in the recorded run: their start hooks have run, so they update
    // from the very frame they are entered in again.
    std::vector<std::string> started;
    // Which parts of the interface were up (the rating prompt left open over the menu, say), by name,
    // and whether the rods took taps: they decide what a tap hits. Unset in files of format version 1,
    // played on the screens the game shows by itself.
    std::optional<std::vector<std::string>> shown;
    std::optional<bool> inputEnabled;
};

struct Replay {
    // 2 added what was on screen at the start and restarts between two frames; 1 is still read.
    static constexpr int kFormatVersion = 2;
    static constexpr int kOldestFormatVersion = 1;
    static constexpr size_t kMaxFileBytes = 8u << 20;     // a two-hour attempt is well under this
    static constexpr size_t kMaxFrames = 60u * 60 * 120;  // two hours at 60 frames a second

    std::string gameVersion;
    std::string levelName;    // the level's asset name
    std::string levelSha256;  // of the level's file, hex
    int32_t levelId = 0;
    uint64_t seed = 0;
    std::string remoteTag;
    std::map<std::string, std::string> remote;  // the remote configuration in force
    int screenWidth = 540, screenHeight = 960;
    StartState start;
    std::vector<PointerEvent> events;
    std::vector<FrameHash> frames;  // one per frame of the attempt
    FinalHash final;
    std::string result;  // "passed", "failed", or "left" (the attempt ended otherwise)

    std::string ToJson() const;
};

// A replay text read back, or the reason it was refused.
struct ParseResult {
    std::optional<Replay> replay;
    std::string error;
};
// `gameVersion` empty accepts any version (the fuzzer; tools that only list replays).
ParseResult Parse(std::string_view text, const std::string& gameVersion);
// Reads and parses a file, refusing one larger than the cap before reading it.
ParseResult Load(const std::filesystem::path& path, const std::string& gameVersion);

// SHA-256 of a file's bytes in hex; empty when it cannot be read.
std::string FileSha256(const std::filesystem::path& path);
std::string HexSha256(const void* data, size_t size);

}  // namespace replay
