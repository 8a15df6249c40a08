/*
 * Lists the looks the game can wear, with normal as the fallback.
 */
#pragma once
#include <cstdint>

enum class Theme : int32_t { normal = 0, christmast = 1 };
