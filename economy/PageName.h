#pragma once
// The store's page types. The value names double as preference keys: the item in use on a page is
// stored under "ROPES", "ENVIRONMENTS" or "STICKS".
#include <cstdint>
#include <optional>
#include <string_view>

enum class PageName : std::int32_t { ROPES = 0, ENVIRONMENTS = 1, STICKS = 2 };

// The value's name, or empty for a value outside the enumeration.
std::string_view PageNameToString(PageName type);
// The value named `name` (exact spelling), or nothing.
std::optional<PageName> PageNameFromString(std::string_view name);
