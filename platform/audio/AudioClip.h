#pragma once
// A sound the game can play, named by id. Its samples are synthesised by ClipBank for the device that
// plays it (ClipBank::Find gives the records); headless, only the id and the length matter.
#include <string>

namespace tu {

struct AudioClip {
    std::string id;       // "chain_up", "confetti_bomb", ...; empty: no clip
    float length = 0.0f;  // seconds

    explicit operator bool() const { return !id.empty(); }
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

}  // namespace tu
