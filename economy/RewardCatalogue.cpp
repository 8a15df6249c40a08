/*
 * Turns the JSON prize list into checked entries and finds them by either of their two ids. Load
 * reads the text and passes it to Parse, which fills the catalogue entry by entry and calls Find
 * on the half-built result to spot a repeated id. Bad input is logged and leaves the caller with a
 * shorter or empty list.
 */
#include "economy/RewardCatalogue.h"

#include <nlohmann/json.hpp>

#include "platform/fs/Files.h"
#include "platform/log/Log.h"

// The result points into RewardItems, so it goes stale once that vector grows or the catalogue is
// destroyed.
const RewardItem* RewardCatalogue::Find(int id) const {
    for (const RewardItem& r : RewardItems)
        if (r.Id == id) return &r;
    return nullptr;
}

// Parse does not require distinct store ids; if two entries share one, the earlier in the list is
// returned.
const RewardItem* RewardCatalogue::FindByStoreID(int storeID) const {
    for (const RewardItem& r : RewardItems)
        if (r.StoreID == storeID) return &r;
    return nullptr;
}

RewardCatalogue RewardCatalogue::Parse(std::string_view text, const std::string& source) {
    RewardCatalogue out;
    // With exceptions off, malformed text gives a discarded value, which the is_object test below
    // rejects along with wrong shapes.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("RewardItems") || !doc["RewardItems"].is_array()) {
        tu::Log::Error("Calendar prizes ", source,
                       ": not an object with a \"RewardItems\" list; no item prizes");
        return out;
    }
    size_t index = 0;
    for (const auto& e : doc["RewardItems"]) {
        const std::string where = source + " entry " + std::to_string(index++);
        auto intField = [&](const char* key, int& v) {
            if (!e.is_object() || !e.contains(key) || !e[key].is_number_integer()) return false;
            const auto n = e[key].get<std::int64_t>();
            if (n < INT32_MIN || n > INT32_MAX) return false;
            v = int(n);
            return true;
        };
        auto textField = [&](const char* key, std::string& v) {
            if (!e.is_object() || !e.contains(key) || !e[key].is_string()) return false;
            v = e[key].get<std::string>();
            return !v.empty();
        };
        RewardItem r;
        if (!intField("Id", r.Id) || !intField("StoreID", r.StoreID) || !textField("Name", r.Name) ||
            !textField("ItemImage", r.ItemImage)) {
            tu::Log::Error("Calendar prizes ", where,
                           ": needs an integer Id and StoreID and a non-empty Name and ItemImage; left out");
            continue;
        }
        // Only accepted entries count as taken, so an entry left out earlier does not reserve its
        // id.
        if (r.Id < 1 || out.Find(r.Id)) {
            tu::Log::Error("Calendar prizes ", where, ": id ", r.Id, r.Id < 1 ? " is below 1" : " is taken",
                           "; left out");
            continue;
        }
        out.RewardItems.push_back(std::move(r));
    }
    return out;
}

RewardCatalogue RewardCatalogue::Load(const std::filesystem::path& file) {
    const std::optional<std::string> text = tu::files::Read(file, 1 << 20);
    if (!text) {
        tu::Log::Error("Calendar prizes: cannot read ", file.string(), "; every gift day pays coins");
        return {};
    }
    return Parse(*text, file.string());
}
