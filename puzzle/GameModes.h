#pragma once
// The kinds of limit a level can have. Stored as a plain int in level files and records.
#include <cstdint>

enum class GameModes : int32_t { DIFFICULTY = 0, MOVE = 1, TIME = 2 };
