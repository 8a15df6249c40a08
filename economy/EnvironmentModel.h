#pragma once
// The environment skins the player owns, in the order they were added. Stored under "ENVIRONMENT_LIST" as
// compact JSON, e.g. {"environmentList":[...]}.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct EnvironmentModel {
    std::vector<int> environmentList;

    bool Contains(int itemID) const;
    std::string ToJson() const;
    // Nothing when the text is not an object whose "environmentList" is a list; entries that are not 32-bit
    // integers are skipped (and counted in `skipped` when given).
    static std::optional<EnvironmentModel> FromJson(std::string_view text, int* skipped = nullptr);
};
