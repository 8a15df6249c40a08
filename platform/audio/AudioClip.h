#pragma once
// A sound the game can play, named by id. The clip's samples are synthesised by the audio device that
// plays it (a later, SDL-backed device); headless, only the id and the length matter.
#include <string>

namespace tu {

struct AudioClip {
    std::string id;       // "chain_up", "confetti_bomb", ...; empty: no clip
    float length = 0.0f;  // seconds

    explicit operator bool() const { return !id.empty(); }
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

}  // namespace tu
