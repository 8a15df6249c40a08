#pragma once
// The primary pointer's state in the current frame.
#include <cstdint>

enum class KeyState : int32_t { None = 0, Down = 1, Pressed = 2, Up = 3 };
