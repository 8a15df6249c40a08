/*
 * Looks an id up with a linear search and leaves the JSON form to owned_list_json; ToJson and
 * FromJson must name the same field or saved lists stop loading.
 */
#include "economy/EnvironmentModel.h"

#include <algorithm>

#include "economy/OwnedListJson.h"

bool EnvironmentModel::Contains(int itemID) const {
    return std::find(environmentList.begin(), environmentList.end(), itemID) != environmentList.end();
}

std::string EnvironmentModel::ToJson() const {
    return owned_list_json::Write("environmentList", environmentList);
}

std::optional<EnvironmentModel> EnvironmentModel::FromJson(std::string_view text, int* skipped) {
    auto ids = owned_list_json::Read("environmentList", text, skipped);
    if (!ids) return std::nullopt;
    return EnvironmentModel{std::move(*ids)};
}
