#pragma once
// The stick skins the player owns, in the order they were added. Stored under "STICK_LIST" as compact JSON,
// e.g. {"stickList":[...]}.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SticksModel {
    std::vector<int> stickList;

    bool Contains(int itemID) const;
    std::string ToJson() const;
    // Nothing when the text is not an object whose "stickList" is a list; entries that are not 32-bit
    // integers are skipped (and counted in `skipped` when given).
    static std::optional<SticksModel> FromJson(std::string_view text, int* skipped = nullptr);
};
