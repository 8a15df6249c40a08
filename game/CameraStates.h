/*
 * Names the viewpoints that the camera rig can be sent to.
 */
#pragma once
#include <cstdint>

enum class CameraStates : int32_t { Gameplay = 0, StoreRope = 1, StoreEnvironment = 2, TapToStart = 3 };
