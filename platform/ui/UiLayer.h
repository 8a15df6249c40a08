#pragma once

namespace tu {

// Every interface object lives on this layer, so 3D ray casts against game layers can ignore it.
inline constexpr int kUiLayer = 5;

}  // namespace tu
