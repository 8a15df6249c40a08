/*
 * Turns the owned stick ids into JSON and back through the owned_list_json helpers, and finds an
 * id by searching the list from its start.
 */
#include "economy/SticksModel.h"

#include <algorithm>

#include "economy/OwnedListJson.h"

bool SticksModel::Contains(int itemID) const {
    return std::find(stickList.begin(), stickList.end(), itemID) != stickList.end();
}

std::string SticksModel::ToJson() const {
    return owned_list_json::Write("stickList", stickList);
}

std::optional<SticksModel> SticksModel::FromJson(std::string_view text, int* skipped) {
    auto ids = owned_list_json::Read("stickList", text, skipped);
    if (!ids) return std::nullopt;
    return SticksModel{std::move(*ids)};
}
