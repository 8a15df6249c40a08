/*
 * Searches the rope list and converts it to and from JSON through owned_list_json; duplicates are
 * not filtered here, so AddOwned tests Contains before adding.
 */
#include "economy/RopesModel.h"

#include <algorithm>

#include "economy/OwnedListJson.h"

bool RopesModel::Contains(int itemID) const {
    return std::find(ropeList.begin(), ropeList.end(), itemID) != ropeList.end();
}

std::string RopesModel::ToJson() const {
    return owned_list_json::Write("ropeList", ropeList);
}

std::optional<RopesModel> RopesModel::FromJson(std::string_view text, int* skipped) {
    auto ids = owned_list_json::Read("ropeList", text, skipped);
    if (!ids) return std::nullopt;
    return RopesModel{std::move(*ids)};
}
