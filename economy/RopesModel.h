#pragma once
// The rope skins the player owns, in the order they were added. Stored under "ROPE_LIST" as compact JSON,
// e.g. {"ropeList":[...]}.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RopesModel {
    std::vector<int> ropeList;

    bool Contains(int itemID) const;
    std::string ToJson() const;
    // Nothing when the text is not an object whose "ropeList" is a list; entries that are not 32-bit
    // integers are skipped (and counted in `skipped` when given).
    static std::optional<RopesModel> FromJson(std::string_view text, int* skipped = nullptr);
};
